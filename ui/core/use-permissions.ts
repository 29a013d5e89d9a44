import { useMemo } from 'react';
import { permissionChecks, resolveEffectiveRole, type PermissionChecks } from '@/core/permissions';
import { useCoreStore } from '@/core/core-store';

/**
 * The current user's permission checks, judged by the loaded role once the role list is in and
 * by the session's own keys until then. A changed role list reaches every check at once.
 */
export function usePermissions(): PermissionChecks {
  const session = useCoreStore((state) => state.session);
  const roles = useCoreStore((state) => state.roles);
  return useMemo(() => permissionChecks(resolveEffectiveRole(session, roles)), [session, roles]);
}
