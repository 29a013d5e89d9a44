import type { ReactNode } from 'react';
import { AccessRestrictedState } from '@/components/states';
import type { PermissionKey } from '@/core/permissions';
import { usePermissions } from '@/core/use-permissions';

/** Shows a workspace screen only to users holding its view key; the address stays. */
export function ViewGate({
  permission,
  children,
}: {
  permission: PermissionKey;
  children: ReactNode;
}) {
  const { can } = usePermissions();
  if (!can(permission)) return <AccessRestrictedState permissionKey={permission} />;
  return children;
}
