import { cva } from 'class-variance-authority';
import type { HTMLAttributes, ReactNode } from 'react';
import { cn } from './lib/cn';

export type PageVariant = 'full' | 'table' | 'detail' | 'settings' | 'form' | 'split';

const pageFrame = cva('h-full min-h-0 w-full', {
  variants: {
    variant: {
      full: 'overflow-y-auto px-page-x py-page-y',
      table: 'overflow-y-auto px-page-x py-page-y',
      detail: 'overflow-y-auto px-page-x py-page-y',
      settings: 'overflow-y-auto px-page-x py-page-y',
      form: 'overflow-y-auto px-page-x py-page-y',
      // Split screens (the inbox, say) lay out and scroll their own panes.
      split: 'flex overflow-hidden',
    },
  },
});

const pageInner = cva('flex flex-col gap-5', {
  variants: {
    variant: {
      full: 'mx-auto w-full max-w-[1480px]',
      table: 'w-full',
      detail: 'w-full',
      settings: 'w-full',
      form: 'mx-auto w-full max-w-[880px]',
      split: '',
    },
  },
});

export interface PageLayoutProps {
  variant?: PageVariant;
  /** The accessible name of the page region. */
  label: string;
  className?: string;
  children: ReactNode;
}

/** The outer frame of a screen. */
export function PageLayout({ variant = 'full', label, className, children }: PageLayoutProps) {
  if (variant === 'split') {
    return (
      <section aria-label={label} className={cn(pageFrame({ variant }), className)}>
        {children}
      </section>
    );
  }
  return (
    <section aria-label={label} className={cn(pageFrame({ variant }), 'scrollbar-thin')}>
      <div className={cn(pageInner({ variant }), className)}>{children}</div>
    </section>
  );
}

export interface PageHeaderProps {
  title: ReactNode;
  description?: ReactNode;
  actions?: ReactNode;
  className?: string;
}

export function PageHeader({ title, description, actions, className }: PageHeaderProps) {
  return (
    <header className={cn('flex flex-wrap items-start justify-between gap-x-6 gap-y-3', className)}>
      <div className="min-w-0 flex-1">
        <h1 className="text-[1.375rem] font-semibold leading-tight tracking-[-0.01em] text-heading">
          {title}
        </h1>
        {description ? (
          <p className="mt-1 max-w-3xl text-sm leading-relaxed text-fg-secondary">{description}</p>
        ) : null}
      </div>
      {actions ? <div className="flex flex-wrap items-center gap-2">{actions}</div> : null}
    </header>
  );
}

export interface PageSectionProps {
  title?: ReactNode;
  subheading?: ReactNode;
  actions?: ReactNode;
  className?: string;
  children?: ReactNode;
}

export function PageSection({ title, subheading, actions, className, children }: PageSectionProps) {
  const hasHead = Boolean(title || subheading || actions);
  return (
    <section className={cn('flex flex-col gap-3', className)}>
      {hasHead ? (
        <div className="flex flex-wrap items-end justify-between gap-x-4 gap-y-2">
          <div className="min-w-0">
            {title ? <h2 className="text-base font-semibold text-heading">{title}</h2> : null}
            {subheading ? <p className="mt-0.5 text-sm text-fg-secondary">{subheading}</p> : null}
          </div>
          {actions ? <div className="flex flex-wrap items-center gap-2">{actions}</div> : null}
        </div>
      ) : null}
      {children}
    </section>
  );
}

/** The row above a list: search, filters and their buttons. */
export function PageToolbar({ className, ...props }: HTMLAttributes<HTMLDivElement>) {
  return <div className={cn('flex flex-wrap items-end gap-3', className)} {...props} />;
}

/** The toolbar's count at its right edge: "Loading…" while a load runs, else the text. */
export function ToolbarCount({ loading, text }: { loading: boolean; text: string }) {
  return (
    <p aria-live="polite" className="ml-auto self-center text-sm text-fg-secondary tabular-nums">
      {loading ? 'Loading…' : text}
    </p>
  );
}

/** The body of a screen below its header and toolbar. */
export function PageContent({ className, ...props }: HTMLAttributes<HTMLDivElement>) {
  return <div className={cn('flex min-w-0 flex-col gap-5', className)} {...props} />;
}
