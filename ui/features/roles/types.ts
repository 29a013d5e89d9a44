// What the role screens work with beside the `Role` record itself, which lives in core because
// every permission check reads it.
export type { Role } from '@/core/permissions';

/** The list's classification filter; empty shows every role. */
export type RoleClassification = '' | 'system' | 'custom' | 'default';

export interface RoleFilters {
  search: string;
  classification: RoleClassification;
}

/** What the role editor hands over. */
export interface RoleInput {
  name: string;
  description: string;
  permissions: string[];
  isDefault: boolean;
}
