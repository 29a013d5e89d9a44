import { describe, expect, it } from 'vitest';
import { mapRole } from '@/core/roles';

describe('mapRole', () => {
  it.each([
    ['owner', 'owner'],
    ['viewer', 'viewer'],
    ['supervisor', 'custom'],
    [null, 'custom'],
  ])('role_type %s reads as %s', (roleType, type) => {
    expect(mapRole({ id: 'r', role_type: roleType }).type).toBe(type);
  });

  it('keeps the permission order and reads the change time and counter', () => {
    const role = mapRole({
      id: 'role-manager',
      name: 'Manager',
      description: 'Runs the floor',
      role_type: 'manager',
      permissions: ['tickets.view', 'audit.view', 'inbox.view'],
      member_count: 2,
      is_default: false,
      is_system: true,
      created_at: '2025-10-01T06:00:00Z',
      updated_at: '2025-12-01T09:30:00Z',
      version: 4,
    });
    expect(role).toEqual({
      id: 'role-manager',
      name: 'Manager',
      description: 'Runs the floor',
      type: 'manager',
      permissions: ['tickets.view', 'audit.view', 'inbox.view'],
      memberCount: 2,
      isDefault: false,
      isSystem: true,
      createdAt: '2025-10-01T06:00:00Z',
      updatedAt: '2025-12-01T09:30:00Z',
      version: 4,
    });
    // A role that never changed is dated by its creation.
    expect(mapRole({ id: 'r', created_at: '2025-10-01T06:00:00Z' }).updatedAt).toBe(
      '2025-10-01T06:00:00Z',
    );
  });
});
