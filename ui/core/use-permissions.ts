import { useState } from 'react';
import { permissionChecks, type PermissionChecks } from '@/core/permissions';
import { useAppStore } from '@/core/store';

/**
 * The current user's permission checks. Evaluated when the component is first shown and kept
 * while it stays shown, so a screen in use does not turn into the restricted state under the
 * user's hands when the role list arrives; the next screen shown uses the loaded role.
 */
export function usePermissions(): PermissionChecks {
  const [checks] = useState(() => permissionChecks(useAppStore.getState().getCurrentUserRole()));
  return checks;
}
