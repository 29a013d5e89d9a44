// One audit event in full. Looked up among the loaded events, so an entry this window added
// itself opens too; every value passes the display boundary that masks sensitive keys.
import { ArrowLeft, FileSearch, ListChecks, Lock, ShieldCheck } from 'lucide-react';
import { useEffect, type ReactNode } from 'react';
import { Link, useNavigate, useParams } from 'react-router-dom';
import { Button } from '@/components/button';
import { Card } from '@/components/card';
import { cn } from '@/components/lib/cn';
import { PageHeader, PageLayout, PageSection } from '@/components/page';
import { Skeleton } from '@/components/skeleton';
import { EmptyState } from '@/components/states';
import { AbsoluteTime } from '@/components/time';
import { useAuditStore } from '@/features/audit/slice';
import { ActionChip, SeverityBadge } from '@/features/audit/columns';
import {
  displayAuditValue,
  entityTypeLabel,
  isSensitiveKey,
  MASKED,
  safeMetadataEntries,
} from '@/features/audit/mappers';
import type { AuditEvent } from '@/features/audit/types';

function BackLink() {
  return (
    <Link
      to="/app/audit"
      className="focus-ring inline-flex w-fit items-center gap-1.5 rounded-sm text-sm font-medium text-fg-secondary transition-colors hover:text-fg-primary"
    >
      <ArrowLeft aria-hidden className="size-4" />
      Audit log
    </Link>
  );
}

function Mono({ children, block = false }: { children: ReactNode; block?: boolean }) {
  return (
    <code
      className={cn(
        'break-all font-mono text-xs text-fg-primary',
        block && 'block rounded-md bg-soft px-2.5 py-1.5 ring-1 ring-inset ring-line',
      )}
    >
      {children}
    </code>
  );
}

/** A value through the display boundary; a masked one reads as withheld, not as data. */
function AuditValue({ field, value }: { field: string; value: unknown }) {
  if (isSensitiveKey(field)) {
    return (
      <span className="inline-flex items-center gap-1.5 italic text-muted">
        <Lock aria-hidden className="size-3.5" />
        {MASKED}
      </span>
    );
  }
  return displayAuditValue(field, value);
}

function Facts({ items }: { items: [string, ReactNode][] }) {
  return (
    <dl className="grid gap-x-6 gap-y-3 sm:grid-cols-[max-content_minmax(0,1fr)]">
      {items.map(([term, detail]) => (
        <div key={term} className="contents">
          <dt className="text-sm text-fg-secondary sm:py-0.5">{term}</dt>
          <dd className="min-w-0 text-sm text-fg-primary">{detail}</dd>
        </div>
      ))}
    </dl>
  );
}

interface ValueTableProps {
  label: string;
  columns: { header: string; width: string }[];
  rows: { id: string; cells: ReactNode[] }[];
}

function ValueTable({ label, columns, rows }: ValueTableProps) {
  return (
    <div className="overflow-hidden rounded-lg border border-line bg-main shadow-sm">
      <div className="scrollbar-thin overflow-x-auto">
        <table aria-label={label} className="w-full table-fixed border-collapse text-sm">
          <colgroup>
            {columns.map((column) => (
              <col key={column.header} style={{ width: column.width }} />
            ))}
          </colgroup>
          <thead className="bg-subtle">
            <tr className="border-b border-line">
              {columns.map((column) => (
                <th
                  key={column.header}
                  scope="col"
                  className="h-10 px-4 text-left text-xs font-semibold uppercase tracking-wide text-fg-secondary"
                >
                  {column.header}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {rows.map((row) => (
              <tr key={row.id} className="border-b border-line align-top last:border-b-0">
                {row.cells.map((cell, index) => (
                  <td key={index} className="break-words px-4 py-2.5 text-fg">
                    {cell}
                  </td>
                ))}
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </div>
  );
}

function FieldChanges({ event }: { event: AuditEvent }) {
  if (event.changes.length === 0) {
    return (
      <Card className="p-0">
        <EmptyState
          compact
          icon={ListChecks}
          title="No field changes"
          description="This event has no structured before/after changes."
        />
      </Card>
    );
  }
  return (
    <ValueTable
      label="Audit event field changes"
      columns={[
        { header: 'Field', width: '28%' },
        { header: 'Before', width: '36%' },
        { header: 'After', width: '36%' },
      ]}
      rows={event.changes.map((change, index) => ({
        id: `${index}-${change.field}`,
        cells: [
          <Mono key="field">{change.field}</Mono>,
          <AuditValue key="before" field={change.field} value={change.before} />,
          <AuditValue key="after" field={change.field} value={change.after} />,
        ],
      }))}
    />
  );
}

function SafeMetadata({ event }: { event: AuditEvent }) {
  const entries = safeMetadataEntries(event.metadata);
  if (entries.length === 0) {
    return (
      <Card className="p-0">
        <EmptyState
          compact
          icon={ShieldCheck}
          title="No safe metadata"
          description="No allow-listed metadata is available for display."
        />
      </Card>
    );
  }
  return (
    <ValueTable
      label="Audit event metadata"
      columns={[
        { header: 'Key', width: '32%' },
        { header: 'Value', width: '68%' },
      ]}
      rows={entries.map(({ key, value }) => ({
        id: key,
        cells: [<Mono key="key">{key}</Mono>, value],
      }))}
    />
  );
}

function EventDetail({ event }: { event: AuditEvent }) {
  return (
    <>
      <BackLink />
      <PageHeader
        title={event.summary}
        description="Read-only immutable audit event."
        actions={<SeverityBadge event={event} dot />}
      />
      <div className="grid gap-5 lg:grid-cols-[minmax(0,3fr)_minmax(0,2fr)]">
        <Card>
          <h2 className="mb-4 text-base font-semibold text-heading">Event reference</h2>
          <Facts
            items={[
              ['Event ID', <Mono block>{event.id}</Mono>],
              ['Timestamp', <AbsoluteTime value={event.createdAt} />],
              ['Actor', event.actorDisplayName],
              ['Actor ID', <Mono block>{event.actorId}</Mono>],
            ]}
          />
        </Card>
        <Card className="flex flex-col gap-3">
          <h2 className="flex items-center gap-2 text-base font-semibold text-heading">
            <ShieldCheck aria-hidden className="size-4 text-status-success" />
            Integrity
          </h2>
          <p className="text-sm leading-relaxed text-fg-secondary">
            Audit events cannot be edited or deleted through ordinary UI. Sensitive metadata keys
            are masked or omitted.
          </p>
        </Card>
      </div>
      <PageSection title="Event summary">
        <Card>
          <Facts
            items={[
              ['Action', <ActionChip action={event.action} />],
              ['Entity type', entityTypeLabel(event.entityType)],
              ['Entity label', event.entityLabel || '—'],
              ['Entity reference', <Mono>{event.entityId}</Mono>],
            ]}
          />
        </Card>
      </PageSection>
      <PageSection
        title="Field changes"
        subheading="Values are stringified through a safe display boundary."
      >
        <FieldChanges event={event} />
      </PageSection>
      <PageSection
        title="Safe metadata"
        subheading="Sensitive keys such as tokens, credentials, raw payloads, and stack traces are not rendered."
      >
        <SafeMetadata event={event} />
      </PageSection>
    </>
  );
}

export default function AuditEventScreen() {
  const { eventId = '' } = useParams();
  const navigate = useNavigate();
  const event = useAuditStore((state) => state.auditEvents.find((e) => e.id === eventId));
  const nothingLoaded = useAuditStore((state) => state.auditEvents.length === 0);
  const auditState = useAuditStore((state) => state.auditState);
  const loadAuditEvents = useAuditStore((state) => state.loadAuditEvents);

  // Only when nothing is loaded at all: a reload would drop this window's own entries.
  useEffect(() => {
    if (useAuditStore.getState().auditEvents.length === 0) void loadAuditEvents();
  }, [loadAuditEvents]);

  if (event) {
    return (
      <PageLayout variant="detail" label="Audit event">
        <EventDetail event={event} />
      </PageLayout>
    );
  }

  const waiting = nothingLoaded && (auditState === 'idle' || auditState === 'loading');
  return (
    <PageLayout variant="detail" label="Audit event">
      <BackLink />
      <h1 className="sr-only">Audit event</h1>
      {waiting ? (
        <div role="status" aria-label="Loading audit event" className="flex flex-col gap-4">
          <Skeleton className="h-7 w-2/3" />
          <Skeleton className="h-40 w-full" />
        </div>
      ) : (
        <Card className="p-0">
          <EmptyState
            icon={FileSearch}
            title="Event not found"
            description="This audit event does not exist or is not currently loaded."
            action={
              <Button variant="secondary" onClick={() => navigate('/app/audit')}>
                Back to audit log
              </Button>
            }
          />
        </Card>
      )}
    </PageLayout>
  );
}
