// The sections of the ticket detail's main column: what the ticket says, who it is for, where
// it came from, the agents' notes and its history.
import {
  ArrowRightLeft,
  CheckCircle2,
  CircleDot,
  RotateCcw,
  StickyNote,
  UserPlus,
  XCircle,
  type LucideIcon,
} from 'lucide-react';
import { useState, type ReactNode } from 'react';
import { Link } from 'react-router-dom';
import { Button } from '@/components/button';
import { Card } from '@/components/card';
import { Textarea } from '@/components/input';
import { Money } from '@/components/money';
import { PageSection } from '@/components/page';
import { EmptyState } from '@/components/states';
import { StatusBadge } from '@/components/status-badge';
import { AbsoluteTime } from '@/components/time';
import { minorToDecimal } from '@/core/money';
import type { CustomerChoice } from '@/features/customers/public';
import type { Conversation } from '@/features/inbox/public';
import { useOrderById } from '@/features/orders/public';
import { activityKind, humanise, type ActivityKind } from '@/features/tickets/mappers';
import type { Ticket } from '@/features/tickets/types';

function Section({
  title,
  subheading,
  children,
}: {
  title: string;
  subheading?: string;
  children: ReactNode;
}) {
  return (
    <Card>
      <PageSection title={title} subheading={subheading}>
        {children}
      </PageSection>
    </Card>
  );
}

function Initial({ name }: { name: string }) {
  return (
    <span
      aria-hidden
      className="grid size-8 shrink-0 place-items-center rounded-full bg-accent-soft text-xs font-semibold text-accent-strong dark:text-accent"
    >
      {name.charAt(0).toUpperCase() || '?'}
    </span>
  );
}

export function OverviewSection({ ticket }: { ticket: Ticket }) {
  return (
    <Section title="Overview">
      <p className="whitespace-pre-wrap text-sm text-fg">
        {ticket.description || 'No description provided.'}
      </p>
    </Section>
  );
}

export function CustomerSection({ customer }: { customer: CustomerChoice | null }) {
  return (
    <Section title="Customer" subheading="Bounded customer context for this ticket.">
      {customer ? (
        <div className="flex flex-wrap items-center gap-3">
          <Initial name={customer.name} />
          <div className="min-w-0 flex-1 text-sm">
            <p className="font-medium text-fg-primary">{customer.name}</p>
            <p className="text-fg-secondary">
              {customer.phone}
              {customer.email ? ` · ${customer.email}` : ''}
            </p>
          </div>
          <Button asChild variant="secondary" size="sm">
            <Link to={`/app/customers/${encodeURIComponent(customer.id)}`}>Open customer</Link>
          </Button>
        </div>
      ) : (
        <EmptyState
          compact
          title="Customer unavailable"
          description="The linked customer summary could not be loaded."
        />
      )}
    </Section>
  );
}

export function ConversationSection({ conversation }: { conversation: Conversation | undefined }) {
  return (
    <Section title="Conversation">
      {conversation ? (
        <div className="flex flex-wrap items-center gap-3 text-sm">
          <StatusBadge status={conversation.status} size="sm" />
          <span className="text-fg-secondary">
            Unread <span className="font-medium text-fg-primary">{conversation.unreadCount}</span>
          </span>
          <Button asChild variant="secondary" size="sm" className="ml-auto">
            <Link to={`/app/inbox/${encodeURIComponent(conversation.id)}`}>Open conversation</Link>
          </Button>
        </div>
      ) : (
        <EmptyState
          compact
          title="No linked conversation"
          description="This ticket is not linked to a conversation."
        />
      )}
    </Section>
  );
}

function ReadOrder({ orderId }: { orderId: string }) {
  const { order, state } = useOrderById(orderId);
  if (!order) {
    return state === 'error' ? (
      <EmptyState
        compact
        title="Order unavailable"
        description="The linked order could not be loaded."
      />
    ) : (
      <p role="status" className="text-sm text-fg-secondary">
        Loading order…
      </p>
    );
  }
  return (
    <div className="flex flex-wrap items-center gap-4 text-sm">
      <span>
        <span className="text-fg-secondary">Order </span>
        <span className="font-mono font-medium text-fg-primary">{order.orderNumber}</span>
      </span>
      <span className="flex items-center gap-1.5">
        <span className="text-fg-secondary">Status</span>
        <StatusBadge status={order.status} size="sm" />
      </span>
      <span>
        <span className="text-fg-secondary">Total </span>
        <Money amount={minorToDecimal(order.totalMinor)} currency={order.currency} />
      </span>
      <Button asChild variant="secondary" size="sm" className="ml-auto">
        <Link to={`/app/orders/${encodeURIComponent(order.id)}`}>Open order</Link>
      </Button>
    </div>
  );
}

export function OrderSection({
  orderId,
  canViewOrders,
}: {
  orderId: string | undefined;
  canViewOrders: boolean;
}) {
  return (
    <Section title="Related order">
      {!orderId ? (
        <EmptyState
          compact
          title="No linked order"
          description="This ticket is not linked to an order."
        />
      ) : canViewOrders ? (
        <ReadOrder orderId={orderId} />
      ) : (
        <EmptyState
          compact
          title="Order linked"
          description="You don't have permission to view orders."
        />
      )}
    </Section>
  );
}

export function NotesSection({
  ticket,
  canEdit,
  authorName,
  onAdd,
}: {
  ticket: Ticket;
  canEdit: boolean;
  /** The writer's name, or empty when the directory does not know them. */
  authorName: (userId: string) => string;
  /** Resolves once saved; rejects when the service refused (the slice has said why). */
  onAdd: (text: string) => Promise<unknown>;
}) {
  const [text, setText] = useState('');
  const [saving, setSaving] = useState(false);

  const add = async () => {
    setSaving(true);
    try {
      await onAdd(text.trim());
      setText('');
    } catch {
      // The text stays, so nothing typed is lost.
    } finally {
      setSaving(false);
    }
  };

  return (
    <Section title="Internal notes">
      {canEdit ? (
        <div className="flex flex-col gap-2">
          <Textarea
            aria-label="Internal ticket note"
            placeholder="Add an internal note visible to agents only..."
            rows={3}
            value={text}
            onChange={(event) => setText(event.target.value)}
          />
          <Button
            className="self-end"
            variant="primary"
            size="sm"
            disabled={saving || text.trim() === ''}
            onClick={() => void add()}
          >
            Add note
          </Button>
        </div>
      ) : null}
      {ticket.internalNotes.length === 0 ? (
        <EmptyState
          compact
          title="No internal notes"
          description="No agent notes have been recorded for this ticket."
        />
      ) : (
        <ul className="flex flex-col divide-y divide-line">
          {ticket.internalNotes.map((note) => {
            const name = authorName(note.authorId);
            return (
              <li key={note.id} className="flex gap-3 py-3 text-sm">
                <span
                  aria-hidden
                  className="grid size-7 shrink-0 place-items-center rounded-full bg-soft text-xs font-semibold text-fg-secondary"
                >
                  {name ? name.charAt(0).toUpperCase() : 'A'}
                </span>
                <div className="min-w-0 flex-1">
                  <p className="text-xs text-fg-secondary">
                    <span className="font-medium text-fg-primary">{name || 'Agent'}</span> ·{' '}
                    <AbsoluteTime value={note.createdAt} />
                  </p>
                  <p className="mt-1 whitespace-pre-wrap text-fg">{note.body}</p>
                </div>
              </li>
            );
          })}
        </ul>
      )}
    </Section>
  );
}

export function SlaSection() {
  return (
    <Section title="SLA">
      <EmptyState
        compact
        title="SLA tracking is not configured"
        description="Response and resolution targets will appear here after an SLA policy exists."
      />
    </Section>
  );
}

const ACTIVITY_ICONS: Record<ActivityKind, LucideIcon> = {
  resolved: CheckCircle2,
  reopened: RotateCcw,
  assigned: UserPlus,
  note: StickyNote,
  failed: XCircle,
  status: ArrowRightLeft,
  other: CircleDot,
};

export function ActivitySection({ ticket }: { ticket: Ticket }) {
  return (
    <Section title="Activity" subheading="Timeline entries come from persisted ticket events.">
      {ticket.timeline.length === 0 ? (
        <EmptyState
          compact
          title="No activity recorded"
          description="No timeline events are available for this ticket."
        />
      ) : (
        <ol className="flex flex-col gap-3">
          {ticket.timeline.map((entry) => {
            const Icon = ACTIVITY_ICONS[activityKind(entry.event)];
            return (
              <li key={entry.id} className="flex gap-3 text-sm">
                <Icon aria-hidden className="mt-0.5 size-4 shrink-0 text-fg-secondary" />
                <div className="min-w-0 flex-1">
                  <p className="font-medium text-fg-primary">{humanise(entry.event)}</p>
                  {entry.detail ? <p className="text-fg-secondary">{entry.detail}</p> : null}
                  <AbsoluteTime value={entry.createdAt} className="text-xs text-muted" />
                </div>
              </li>
            );
          })}
        </ol>
      )}
    </Section>
  );
}
