import { Lock, Settings, TriangleAlert } from 'lucide-react';
import type { LucideIcon } from 'lucide-react';
import { createElement, isValidElement, type ElementType, type ReactNode } from 'react';
import { cn } from './lib/cn';

/** An icon element (`<Inbox />`) or an icon component (`Inbox`). */
export type StateIcon = ReactNode | LucideIcon;

function renderIcon(icon: StateIcon): ReactNode {
  if (isValidElement(icon)) return icon;
  const isComponent =
    typeof icon === 'function' || (typeof icon === 'object' && icon !== null && 'render' in icon);
  return isComponent ? createElement(icon as ElementType) : (icon as ReactNode);
}

type Tone = 'neutral' | 'danger' | 'warning' | 'accent';

const toneClasses: Record<Tone, string> = {
  neutral: 'bg-soft text-fg-secondary ring-line',
  danger: 'bg-danger-soft text-danger ring-danger/20',
  warning: 'bg-status-warning/[.12] text-status-warning ring-status-warning/20',
  accent: 'bg-accent-soft text-accent-strong ring-accent/20 dark:text-accent',
};

interface StateFrameProps {
  icon?: StateIcon;
  tone?: Tone;
  title: ReactNode;
  description?: ReactNode;
  action?: ReactNode;
  compact?: boolean;
  className?: string;
  role?: 'alert';
}

function StateFrame({
  icon,
  tone = 'neutral',
  title,
  description,
  action,
  compact = false,
  className,
  role,
}: StateFrameProps) {
  return (
    <div
      role={role}
      className={cn(
        'flex flex-col items-center justify-center text-center',
        compact ? 'gap-2 px-4 py-6' : 'gap-3 px-6 py-12',
        className,
      )}
    >
      {icon ? (
        <div
          aria-hidden
          className={cn(
            'grid place-items-center rounded-full ring-1 ring-inset [&_svg]:shrink-0',
            compact ? 'size-9 [&_svg]:size-4' : 'size-12 [&_svg]:size-5',
            toneClasses[tone],
          )}
        >
          {renderIcon(icon)}
        </div>
      ) : null}
      <div className="max-w-md">
        <h3 className={cn('font-semibold text-heading', compact ? 'text-sm' : 'text-base')}>
          {title}
        </h3>
        {description ? (
          <p className="mt-1 text-sm leading-relaxed text-fg-secondary">{description}</p>
        ) : null}
      </div>
      {action ? (
        <div className={cn('flex flex-wrap justify-center gap-2', !compact && 'mt-1')}>
          {action}
        </div>
      ) : null}
    </div>
  );
}

export interface EmptyStateProps {
  icon?: StateIcon;
  title: ReactNode;
  description?: ReactNode;
  action?: ReactNode;
  /** Less spacing, for panels and table bodies. */
  compact?: boolean;
  className?: string;
}

export function EmptyState(props: EmptyStateProps) {
  return <StateFrame {...props} />;
}

export interface ErrorStateProps {
  title?: ReactNode;
  description?: ReactNode;
  action?: ReactNode;
  className?: string;
}

export function ErrorState({
  title = 'Corvel CRM could not load this data',
  ...rest
}: ErrorStateProps) {
  return <StateFrame role="alert" tone="danger" icon={<TriangleAlert />} title={title} {...rest} />;
}

export interface AccessRestrictedStateProps {
  /** The permission the user lacks; named in the explanation when given. */
  permissionKey?: string;
  /** Shown under the explanation, e.g. a way back to the dashboard. */
  action?: ReactNode;
  className?: string;
}

export function AccessRestrictedState({
  permissionKey,
  action,
  className,
}: AccessRestrictedStateProps) {
  // One plain sentence, so that it reads (and is found) as a whole.
  const description = permissionKey
    ? `You need the "${permissionKey}" permission to view this section.`
    : "You don't have permission to view this section.";
  return (
    <StateFrame
      tone="warning"
      icon={<Lock />}
      title="Access restricted"
      description={description}
      action={action}
      className={className}
    />
  );
}

export interface ConfigurationStateProps {
  title?: ReactNode;
  description?: ReactNode;
  action?: ReactNode;
  className?: string;
}

export function ConfigurationState({
  title = 'Configuration required',
  ...rest
}: ConfigurationStateProps) {
  return <StateFrame tone="accent" icon={<Settings />} title={title} {...rest} />;
}
