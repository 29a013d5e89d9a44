import { Slot } from '@radix-ui/react-slot';
import { cva } from 'class-variance-authority';
import { useId, type ReactElement, type ReactNode } from 'react';
import { cn } from './lib/cn';

export interface FormFieldProps {
  label: ReactNode;
  /** The single control; it receives the id, invalid state and description link. */
  children: ReactElement;
  required?: boolean;
  error?: string | null;
  hint?: ReactNode;
  /** Give when the control needs a known id (a test, a link from elsewhere). */
  id?: string;
  className?: string;
}

/** A labelled control with its error or hint, linked for assistive technology. */
export function FormField({
  label,
  children,
  required,
  error,
  hint,
  id,
  className,
}: FormFieldProps) {
  const generated = useId();
  const controlId = id ?? generated;
  const messageId = `${controlId}-message`;
  const showHint = !error && Boolean(hint);
  const describedBy = error || showHint ? messageId : undefined;
  return (
    <div className={cn('flex flex-col gap-1.5', className)}>
      <label htmlFor={controlId} className="text-sm font-medium text-fg-primary">
        {label}
        {required ? (
          <>
            <span aria-hidden className="ml-0.5 text-danger">
              *
            </span>
            <span className="sr-only"> (required)</span>
          </>
        ) : null}
      </label>
      <Slot
        id={controlId}
        aria-invalid={error ? true : undefined}
        aria-describedby={describedBy}
        aria-required={required || undefined}
      >
        {children}
      </Slot>
      {error ? (
        <p id={messageId} role="alert" className="text-[0.8125rem] text-danger">
          {error}
        </p>
      ) : showHint ? (
        <p id={messageId} className="text-[0.8125rem] text-fg-secondary">
          {hint}
        </p>
      ) : null}
    </div>
  );
}

export interface FormSectionProps {
  title: ReactNode;
  description?: ReactNode;
  className?: string;
  children: ReactNode;
}

export function FormSection({ title, description, className, children }: FormSectionProps) {
  return (
    <fieldset className={cn('min-w-0 border-0 p-0', className)}>
      <legend className="p-0 text-base font-semibold text-heading">{title}</legend>
      {description ? <p className="mt-1 text-sm text-fg-secondary">{description}</p> : null}
      <div className="mt-4 flex flex-col gap-[16px]">{children}</div>
    </fieldset>
  );
}

const actionsBar = cva('flex flex-wrap items-center gap-2 border-t border-line pt-4', {
  variants: {
    align: { right: 'justify-end', left: 'justify-start', spread: 'justify-between' },
  },
  defaultVariants: { align: 'right' },
});

export interface FormActionsProps {
  align?: 'right' | 'left' | 'spread';
  className?: string;
  children: ReactNode;
}

export function FormActions({ align = 'right', className, children }: FormActionsProps) {
  return <div className={cn(actionsBar({ align }), className)}>{children}</div>;
}
