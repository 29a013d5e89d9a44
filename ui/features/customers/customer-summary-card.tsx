// The customer at a glance beside the detail: status, figures, the assigned agent and archiving.
import { useState } from 'react';
import { Button } from '@/components/button';
import { Card } from '@/components/card';
import { ConfirmDialog } from '@/components/confirm-dialog';
import { FactList } from '@/components/fact-list';
import { Select } from '@/components/input';
import { Money } from '@/components/money';
import { StatusBadge } from '@/components/status-badge';
import { RelativeTime } from '@/components/time';
import { minorToDecimal } from '@/core/money';
import { useCustomersStore } from '@/features/customers/slice';
import { usePermissions } from '@/core/use-permissions';
import { agentName, useAgentDirectory } from '@/features/team/public';
import { customerStatusLabel } from '@/features/customers/columns';
import type { Customer } from '@/features/customers/types';

export function CustomerSummaryCard({ customer, name }: { customer: Customer; name: string }) {
  const { can } = usePermissions();
  const agents = useAgentDirectory();
  const members = useCustomersStore((state) => state.members);
  const archiveCustomer = useCustomersStore((state) => state.archiveCustomer);
  const restoreCustomer = useCustomersStore((state) => state.restoreCustomer);
  const assignCustomerAgent = useCustomersStore((state) => state.assignCustomerAgent);
  const [confirming, setConfirming] = useState(false);
  const [busy, setBusy] = useState(false);

  const assignee = agentName(members, customer.assignedAgentId, '');
  const archived = customer.status === 'archived';

  const confirm = async () => {
    setBusy(true);
    try {
      if (archived) await restoreCustomer(customer.id);
      else await archiveCustomer(customer.id);
    } finally {
      setBusy(false);
      setConfirming(false);
    }
  };

  return (
    <Card className="flex flex-col gap-4">
      <div className="flex items-center gap-3">
        <span
          aria-hidden
          className="grid size-12 shrink-0 place-items-center rounded-full bg-accent-soft text-lg font-semibold text-accent-strong dark:text-accent"
        >
          {customer.firstName.charAt(0).toUpperCase() || '?'}
        </span>
        <div className="min-w-0">
          <p className="truncate font-semibold text-heading">{name}</p>
          <StatusBadge
            status={customer.status}
            label={customerStatusLabel(customer.status)}
            size="sm"
          />
        </div>
      </div>
      <FactList
        facts={[
          {
            key: 'spent',
            label: 'Total spent',
            value: <Money amount={minorToDecimal(customer.totalSpentMinor)} currency="KES" />,
          },
          { key: 'orders', label: 'Orders', value: customer.orderCount },
          { key: 'tickets', label: 'Open tickets', value: customer.openTicketCount },
          {
            key: 'interaction',
            label: 'Last interaction',
            value: <RelativeTime value={customer.lastInteractionAt} />,
          },
        ]}
      />
      <div className="flex flex-col gap-1.5">
        {can('customers.assign') ? (
          <>
            <label htmlFor="customer-agent" className="text-sm font-medium text-fg-primary">
              Assigned agent
            </label>
            <Select
              id="customer-agent"
              value={customer.assignedAgentId ?? ''}
              onChange={(event) =>
                void assignCustomerAgent(customer.id, event.target.value || null)
              }
            >
              <option value="">Unassigned</option>
              {agents.map((agent) => (
                <option key={agent.value} value={agent.value}>
                  {agent.label}
                </option>
              ))}
            </Select>
          </>
        ) : (
          <>
            <span className="text-sm font-medium text-fg-primary">Assigned agent</span>
            <span className="text-sm text-fg">{assignee || 'Unassigned'}</span>
          </>
        )}
      </div>
      {can('customers.archive') ? (
        <Button
          variant={archived ? 'secondary' : 'danger-outline'}
          onClick={() => setConfirming(true)}
        >
          {archived ? 'Restore customer' : 'Archive customer'}
        </Button>
      ) : null}

      <ConfirmDialog
        open={confirming}
        busy={busy}
        title={`${archived ? 'Restore' : 'Archive'} ${name}?`}
        description={
          archived
            ? 'Restoring this customer will make them visible in active lists again.'
            : 'Archived customers are hidden from active lists. You can restore them at any time.'
        }
        confirmLabel={archived ? 'Restore' : 'Archive'}
        destructive={!archived}
        onConfirm={() => void confirm()}
        onCancel={() => setConfirming(false)}
      />
    </Card>
  );
}
