// Permission keys, as the service grants them. The UI only uses them to shape what it shows:
// hidden navigation, the access-restricted state, hidden or disabled controls. The service
// enforces them on every call.
import type { Session } from '@/core/session';

export const PERMISSION_GROUPS = [
  { label: 'Dashboard', keys: ['dashboard.view', 'dashboard.view_team_metrics'] },
  {
    label: 'Inbox',
    keys: ['inbox.view', 'inbox.reply', 'inbox.assign', 'inbox.resolve', 'inbox.create_ticket'],
  },
  {
    label: 'Customers',
    keys: [
      'customers.view',
      'customers.create',
      'customers.edit',
      'customers.delete',
      'customers.archive',
      'customers.assign',
      'customers.export',
    ],
  },
  {
    label: 'Orders',
    keys: [
      'orders.view',
      'orders.create',
      'orders.edit',
      'orders.cancel',
      'orders.update_payment',
      'orders.update_fulfillment',
      'orders.assign',
      'orders.delete',
      'orders.export',
    ],
  },
  {
    label: 'Tasks',
    keys: [
      'tasks.read',
      'tasks.create',
      'tasks.update',
      'tasks.assign',
      'tasks.complete',
      'tasks.delete',
    ],
  },
  {
    label: 'Products',
    keys: [
      'products.view',
      'products.create',
      'products.edit',
      'products.update_stock',
      'products.archive',
      'products.delete',
    ],
  },
  {
    label: 'Catalogues',
    keys: [
      'catalogues.view',
      'catalogues.create',
      'catalogues.edit',
      'catalogues.archive',
      'catalogues.delete',
    ],
  },
  {
    label: 'Broadcasts',
    keys: [
      'broadcasts.view',
      'broadcasts.create',
      'broadcasts.edit',
      'broadcasts.send',
      'broadcasts.schedule',
      'broadcasts.pause',
      'broadcasts.cancel',
      'broadcasts.delete',
    ],
  },
  {
    label: 'Templates',
    keys: [
      'templates.view',
      'templates.create',
      'templates.edit',
      'templates.archive',
      'templates.delete',
    ],
  },
  {
    label: 'Segments',
    keys: ['segments.view', 'segments.create', 'segments.edit', 'segments.delete'],
  },
  {
    label: 'Tickets',
    keys: [
      'tickets.view',
      'tickets.create',
      'tickets.edit',
      'tickets.assign',
      'tickets.resolve',
      'tickets.close',
      'tickets.reopen',
      'tickets.delete',
    ],
  },
  {
    label: 'Automations',
    keys: [
      'automations.read',
      'automations.create',
      'automations.update',
      'automations.enable',
      'automations.execute',
      'automations.view_history',
    ],
  },
  { label: 'AI Copilot', keys: ['copilot.use', 'copilot.manage'] },
  { label: 'Analytics', keys: ['analytics.view', 'analytics.export'] },
  {
    label: 'Team',
    keys: [
      'team.view',
      'team.invite',
      'team.edit',
      'team.change_role',
      'team.suspend',
      'team.deactivate',
      'team.transfer_assignments',
      'team.manage',
    ],
  },
  {
    label: 'Roles',
    keys: [
      'roles.view',
      'roles.create',
      'roles.edit',
      'roles.delete',
      'roles.manage_permissions',
      'roles.manage',
    ],
  },
  {
    label: 'Settings',
    keys: [
      'settings.view',
      'settings.manage_general',
      'settings.manage_workflows',
      'settings.manage_notifications',
      'settings.manage_appearance',
      'settings.manage_security',
      'settings.manage_whatsapp',
      'settings.manage',
    ],
  },
  { label: 'Audit', keys: ['audit.view'] },
  { label: 'Integrations', keys: ['integrations.read_health'] },
] as const;

export type PermissionGroup = (typeof PERMISSION_GROUPS)[number];
export type PermissionKey = PermissionGroup['keys'][number];

export const PERMISSION_KEYS: readonly PermissionKey[] = PERMISSION_GROUPS.flatMap(
  (group) => group.keys,
);

export const HIGH_RISK_PERMISSIONS: ReadonlySet<PermissionKey> = new Set<PermissionKey>([
  'team.manage',
  'team.deactivate',
  'team.change_role',
  'roles.manage',
  'roles.manage_permissions',
  'roles.delete',
  'settings.manage',
  'audit.view',
  'broadcasts.send',
  'tasks.delete',
  'automations.enable',
  'automations.execute',
  'copilot.manage',
  'customers.delete',
  'orders.delete',
  'products.delete',
]);

export function isHighRiskPermission(key: string): boolean {
  return (HIGH_RISK_PERMISSIONS as ReadonlySet<string>).has(key);
}

/** `inbox.create_ticket` → "Create ticket"; a key without a dot is shown as it is. */
export function permissionLabel(key: string): string {
  const parts = key.split('.');
  if (parts.length < 2) return key;
  const words = parts.slice(1).join(' ').replaceAll('_', ' ');
  return words.charAt(0).toUpperCase() + words.slice(1);
}

export type BuiltInRoleType = 'owner' | 'administrator' | 'manager' | 'agent' | 'viewer';
export type RoleType = BuiltInRoleType | 'custom';

/** A named set of permission keys; the service's role list resolves the user's effective set. */
export interface Role {
  id: string;
  name: string;
  description: string;
  type: RoleType;
  permissions: string[];
  memberCount: number;
  isDefault: boolean;
  isSystem: boolean;
  createdAt: string;
  updatedAt: string;
  /** The service's change counter, sent back with a change so a stale edit is refused. */
  version?: number;
}

const builtInRoleTypes: readonly string[] = [
  'owner',
  'administrator',
  'manager',
  'agent',
  'viewer',
];

/**
 * The role the checks judge the user by: the loaded role the membership holds (by its id, else
 * by the session's role type) once the role list is in, the session's own key list until then,
 * none without a session.
 */
export function resolveEffectiveRole(session: Session | null, roles: readonly Role[]): Role | null {
  if (!session) return null;
  // A custom role has no type of its own to look up by; its id is the only sure way to it.
  const held = session.roleId ? roles.find((role) => role.id === session.roleId) : undefined;
  if (held) return held;
  const label = session.user.role;
  const lowered = label.toLowerCase();
  if (builtInRoleTypes.includes(lowered)) {
    const loaded = roles.find((role) => role.type === lowered);
    if (loaded) return loaded;
  }
  if (session.permissions.length === 0) return null;
  const type: BuiltInRoleType =
    lowered === 'administrator' ||
    lowered === 'manager' ||
    lowered === 'agent' ||
    lowered === 'viewer'
      ? lowered
      : 'owner';
  return {
    id: `session-${lowered}`,
    name: label,
    description: 'Backend session permissions',
    type,
    permissions: session.permissions,
    memberCount: 0,
    isDefault: false,
    isSystem: true,
    createdAt: session.authenticatedAt,
    updatedAt: session.authenticatedAt,
  };
}

export interface PermissionChecks {
  can(key: string): boolean;
  cannot(key: string): boolean;
  canAny(keys: readonly string[]): boolean;
  canAll(keys: readonly string[]): boolean;
  role: Role | null;
  permissions: readonly string[];
}

export function permissionChecks(role: Role | null): PermissionChecks {
  const granted = new Set(role?.permissions ?? []);
  const can = (key: string) => granted.has(key);
  return {
    can,
    cannot: (key) => !can(key),
    canAny: (keys) => keys.some(can),
    canAll: (keys) => keys.every(can),
    role,
    permissions: role?.permissions ?? [],
  };
}
