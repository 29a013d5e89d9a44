import { describe, expect, it } from 'vitest';
import {
  HIGH_RISK_PERMISSIONS,
  PERMISSION_KEYS,
  permissionChecks,
  permissionLabel,
  resolveEffectiveRole,
  type Role,
} from '@/core/permissions';
import type { RoleLabel, Session } from '@/core/session';

const session = (role: string, permissions: string[]): Session => ({
  id: 'u1',
  user: {
    id: 'u1',
    name: 'Kiprono Kibet',
    email: 'k@s.co',
    role: role as RoleLabel,
    avatarInitials: 'KK',
  },
  membershipId: 'm1',
  organization: {
    id: 'o1',
    name: 'Savanna',
    businessEmail: 'k@s.co',
    phone: '',
    currency: 'KES',
    timezone: 'Africa/Nairobi',
  },
  authenticatedAt: '2026-03-07T08:00:00.000Z',
  method: 'email',
  permissions,
});

const loadedRole = (type: Role['type'], permissions: string[]): Role => ({
  id: `role-${type}`,
  name: type,
  description: '',
  type,
  permissions,
  memberCount: 3,
  isDefault: false,
  isSystem: true,
  createdAt: '2026-01-01T00:00:00Z',
  updatedAt: '2026-01-01T00:00:00Z',
});

describe('catalogue', () => {
  it('lists each key once, and marks only keys of its own as high-risk', () => {
    // Which keys exist is checked against the real service in the browser suite.
    expect(new Set(PERMISSION_KEYS).size).toBe(PERMISSION_KEYS.length);
    for (const key of HIGH_RISK_PERMISSIONS) expect(PERMISSION_KEYS).toContain(key);
  });

  it.each([
    ['inbox.create_ticket', 'Create ticket'],
    ['settings.manage_whatsapp', 'Manage whatsapp'],
    ['a.b.c_d', 'B c d'],
    ['nodot', 'nodot'],
  ])('%s is labelled %s', (key, label) => {
    expect(permissionLabel(key)).toBe(label);
  });
});

describe('effective role', () => {
  it('has no role and fails every check without a session', () => {
    const checks = permissionChecks(
      resolveEffectiveRole(null, [loadedRole('agent', ['orders.view'])]),
    );
    expect(checks).toMatchObject({ role: null, permissions: [] });
    expect(checks.can('orders.view')).toBe(false);
    expect(checks.cannot('orders.view')).toBe(true);
  });

  it("uses the session's own keys until the roles are loaded", () => {
    const role = resolveEffectiveRole(session('Manager', ['orders.view']), []);
    expect(role).toEqual({
      id: 'session-manager',
      name: 'Manager',
      description: 'Backend session permissions',
      type: 'manager',
      permissions: ['orders.view'],
      memberCount: 0,
      isDefault: false,
      isSystem: true,
      createdAt: '2026-03-07T08:00:00.000Z',
      updatedAt: '2026-03-07T08:00:00.000Z',
    });
    const checks = permissionChecks(role);
    expect(checks.can('orders.view')).toBe(true);
    expect(checks.can('customers.view')).toBe(false);
  });

  it('judges by the loaded role of the user type once roles are in, whatever the session says', () => {
    const roles = [loadedRole('viewer', ['audit.view']), loadedRole('agent', ['inbox.view'])];
    const checks = permissionChecks(resolveEffectiveRole(session('Agent', ['orders.view']), roles));
    expect(checks.role?.id).toBe('role-agent');
    expect(checks.can('inbox.view')).toBe(true);
    expect(checks.can('orders.view')).toBe(false);
  });

  it('judges a member holding a custom role by that role, not by a built-in one', () => {
    // The service reads a custom role's type as nothing built in; the label falls back.
    const supervisor = { ...loadedRole('custom', ['tickets.view']), id: 'role-supervisor' };
    const roles = [loadedRole('viewer', ['audit.view']), supervisor];
    const held = { ...session('Viewer', ['tickets.view']), roleId: 'role-supervisor' };
    expect(resolveEffectiveRole(held, roles)).toBe(supervisor);
    // A role id the list no longer holds: back to the type, as for a session without one.
    expect(resolveEffectiveRole({ ...held, roleId: 'role-gone' }, roles)?.id).toBe('role-viewer');
  });

  it.each([
    ['Owner with no loaded owner role', 'Owner', [], 'owner'],
    ['a label outside the built-in types', 'Supervisor', [loadedRole('custom', [])], 'owner'],
  ])('builds a session role for %s', (_, label, roles, type) => {
    expect(resolveEffectiveRole(session(label, ['x.y']), roles)?.type).toBe(type);
  });

  it('has no role without session keys and without a loaded role', () => {
    expect(resolveEffectiveRole(session('Agent', []), [loadedRole('viewer', ['a.b'])])).toBeNull();
  });

  it('checks lists of keys, and a key outside the catalogue only when the role lists it', () => {
    const checks = permissionChecks(
      resolveEffectiveRole(session('Agent', ['orders.view', 'beta.feature']), []),
    );
    expect(checks.canAny(['customers.view', 'orders.view'])).toBe(true);
    expect(checks.canAll(['customers.view', 'orders.view'])).toBe(false);
    expect(checks.can('beta.feature')).toBe(true);
    expect(checks.can('other.feature')).toBe(false);
  });
});
