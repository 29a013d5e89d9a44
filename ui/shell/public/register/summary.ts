import { WORKSPACE_ADDRESS_PREFIX } from '@/shell/config';
import type { RegistrationValues } from '@/shell/public/validation';

const orDash = (text: string) => text.trim() || '—';

/** What the last step reviews, in the form and beside it. */
export function summaryRows(values: RegistrationValues) {
  return [
    { label: 'Workspace', value: orDash(values.organizationName) },
    {
      label: 'URL',
      value: values.organizationSlug.trim()
        ? `${WORKSPACE_ADDRESS_PREFIX}${values.organizationSlug.trim()}`
        : '—',
    },
    { label: 'Owner', value: orDash(`${values.firstName.trim()} ${values.lastName.trim()}`) },
    { label: 'Email', value: orDash(values.email) },
  ];
}
