// The building blocks every settings section is made of: the section frame, status tiles,
// cards, policy rows, link cards, notices and the audit note.
import { ArrowRight, Info } from 'lucide-react';
import type { ReactNode } from 'react';
import { Link } from 'react-router-dom';
import { Card } from '@/components/card';
import { cn } from '@/components/lib/cn';
import { StatusBadge, type StatusTone } from '@/components/status-badge';

export type Tone = 'neutral' | 'success' | 'warning' | 'danger';

const badgeTone: Record<Tone, StatusTone> = {
  neutral: 'neutral',
  success: 'success',
  warning: 'warning',
  danger: 'error',
};

const stripe: Record<Tone, string> = {
  neutral: 'border-l-status-neutral',
  success: 'border-l-status-success',
  warning: 'border-l-status-warning',
  danger: 'border-l-status-error',
};

export function SectionFrame({
  title,
  hint,
  children,
}: {
  title: string;
  hint?: string;
  children: ReactNode;
}) {
  return (
    <section aria-label={title} className="flex min-w-0 flex-col gap-5">
      <div>
        <h2 className="text-lg font-semibold text-heading">{title}</h2>
        {hint ? <p className="mt-1 text-sm text-fg-secondary">{hint}</p> : null}
      </div>
      {children}
    </section>
  );
}

export function StatusTile({
  label,
  value,
  detail,
  tone = 'neutral',
}: {
  label: string;
  value: ReactNode;
  detail?: ReactNode;
  tone?: Tone;
}) {
  return (
    <div
      data-tone={tone}
      className={cn('rounded-lg border border-l-4 border-line bg-main px-4 py-3', stripe[tone])}
    >
      <p className="text-xs font-medium uppercase tracking-wide text-fg-secondary">{label}</p>
      <p className="mt-1 font-bold text-heading">{value}</p>
      {detail ? <p className="mt-0.5 text-sm text-fg-secondary">{detail}</p> : null}
    </div>
  );
}

export function TileGrid({ children }: { children: ReactNode }) {
  return <div className="grid gap-3 sm:grid-cols-2 xl:grid-cols-3">{children}</div>;
}

export function SettingsCard({
  title,
  description,
  children,
}: {
  title: ReactNode;
  description?: ReactNode;
  children?: ReactNode;
}) {
  return (
    <Card className="flex flex-col gap-4">
      <div>
        <h3 className="text-base font-semibold text-heading">{title}</h3>
        {description ? <p className="mt-1 text-sm text-fg-secondary">{description}</p> : null}
      </div>
      {children}
    </Card>
  );
}

export function PolicyRow({
  label,
  detail,
  status = 'Planned',
  tone = 'warning',
}: {
  label: string;
  detail: string;
  status?: string;
  tone?: Tone;
}) {
  return (
    <li className="flex flex-wrap items-start justify-between gap-x-4 gap-y-1 border-t border-line pt-3 first:border-t-0 first:pt-0">
      <div className="min-w-0 flex-1">
        <p className="text-sm font-medium text-fg-primary">{label}</p>
        <p className="text-sm text-fg-secondary">{detail}</p>
      </div>
      <StatusBadge status={status} label={status} keepCase tone={badgeTone[tone]} />
    </li>
  );
}

export function PolicyList({ children }: { children: ReactNode }) {
  return <ul className="flex flex-col gap-3">{children}</ul>;
}

export function LinkCard({
  title,
  description,
  to,
}: {
  title: string;
  description: string;
  to: string;
}) {
  return (
    <Link
      to={to}
      className="focus-ring group flex items-center justify-between gap-3 rounded-lg border border-line bg-main px-4 py-3 transition-colors hover:bg-soft"
    >
      <span className="min-w-0">
        <span className="block text-sm font-semibold text-heading">{title}</span>
        <span className="block text-sm text-fg-secondary">{description}</span>
      </span>
      <ArrowRight
        aria-hidden
        className="size-4 shrink-0 text-muted transition-transform group-hover:translate-x-0.5"
      />
    </Link>
  );
}

export function LinkCards({ children }: { children: ReactNode }) {
  return <div className="grid gap-3 md:grid-cols-2 xl:grid-cols-3">{children}</div>;
}

export function Notice({ children }: { children: ReactNode }) {
  return (
    <p className="flex items-start gap-2 rounded-lg border border-line bg-soft px-4 py-3 text-sm text-fg">
      <Info aria-hidden className="mt-0.5 size-4 shrink-0 text-status-info" />
      <span>{children}</span>
    </p>
  );
}

export function AuditNote({ label, permission }: { label: string; permission: string }) {
  return (
    <div className="flex flex-wrap items-center gap-x-3 gap-y-1 text-sm text-fg-secondary">
      <p>{label} changes are covered by audit history when the backend emits the matching event.</p>
      <Link
        to="/app/audit"
        className="focus-ring rounded-sm font-medium text-accent-strong underline-offset-4 hover:underline dark:text-accent"
      >
        Open audit
      </Link>
      <p>
        Requires <code className="font-mono text-xs text-fg-primary">{permission}</code>
      </p>
    </div>
  );
}
