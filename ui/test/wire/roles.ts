// Roles as the service sends them, for tests: a whole valid record, changed by what the test is
// about.
import type { RoleWire } from '@/core/roles';

export const systemRoleWire = (
  type: string,
  permissions: string[],
  extra: Partial<RoleWire> = {},
): RoleWire => ({
  id: `role-${type}`,
  name: type.charAt(0).toUpperCase() + type.slice(1),
  description: `Built-in ${type} role`,
  role_type: type,
  permissions,
  member_count: 1,
  is_default: false,
  is_system: true,
  created_at: '2025-10-01T06:00:00Z',
  updated_at: '2025-10-01T06:00:00Z',
  version: 1,
  ...extra,
});

export const customRoleWire = (
  id: string,
  name: string,
  permissions: string[],
  extra: Partial<RoleWire> = {},
): RoleWire => ({
  id,
  name,
  description: '',
  role_type: 'custom',
  permissions,
  member_count: 0,
  is_default: false,
  is_system: false,
  created_at: '2026-01-05T06:00:00Z',
  updated_at: '2026-01-05T06:00:00Z',
  version: 1,
  ...extra,
});
