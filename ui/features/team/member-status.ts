// How member statuses read in filters and badges. Badges always show the raw status as their
// label; only the tone comes from the badge key.
import type { MemberStatus } from '@/features/team/types';

export interface MemberStatusOption {
  value: MemberStatus;
  label: string;
  /** The status-badge key that gives the tone. */
  badgeKey: string;
}

export const MEMBER_STATUSES: readonly MemberStatusOption[] = [
  { value: 'active', label: 'Active', badgeKey: 'active' },
  { value: 'invited', label: 'Invited', badgeKey: 'pending' },
  { value: 'suspended', label: 'Suspended', badgeKey: 'paused' },
  { value: 'deactivated', label: 'Deactivated', badgeKey: 'disabled' },
];

/**
 * The badge key of a member status. A status the UI does not know reads neutral in the member
 * table and as pending on the member page, where it deserves a second look.
 */
export function memberStatusBadgeKey(status: string, where: 'table' | 'page'): string {
  const known = MEMBER_STATUSES.find((option) => option.value === status);
  if (known) return known.badgeKey;
  return where === 'table' ? 'neutral' : 'pending';
}
