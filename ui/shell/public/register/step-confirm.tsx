import { useWatch } from 'react-hook-form';
import { summaryRows } from '@/shell/public/register/summary';
import type { RegistrationValues } from '@/shell/public/validation';

export function StepConfirm() {
  const values = useWatch<RegistrationValues>() as RegistrationValues;
  return (
    <dl className="divide-y divide-line rounded-lg border border-line bg-subtle">
      {summaryRows(values).map((row) => (
        <div key={row.label} className="flex items-baseline gap-4 px-4 py-3 text-sm">
          <dt className="w-24 shrink-0 text-fg-secondary">{row.label}</dt>
          <dd className="min-w-0 break-words font-medium text-fg-primary">{row.value}</dd>
        </div>
      ))}
    </dl>
  );
}
