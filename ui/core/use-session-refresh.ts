// Keeps what the signed-in person may do in step with their membership while the workspace is
// open: a role given or changed, a role's keys edited, by them or by someone else, reach the
// sidebar and every screen without signing out.
import { useEffect } from 'react';
import { useCoreStore } from '@/core/core-store';
import { useLiveEvent } from '@/core/use-live-events';

/** Events of the live stream after which the membership is read again. */
export const MEMBERSHIP_EVENTS = ['membership.updated', 'role.updated'] as const;

const sameKeys = (a: readonly string[], b: readonly string[]) =>
  a.length === b.length && a.every((key) => b.includes(key));

/**
 * Reads the session again and, when the keys it grants differ from those of the role held in
 * the role list, the role list too: the checks judge by the loaded role, which may be the copy
 * from before someone edited it.
 */
export async function followMembership(): Promise<void> {
  const { refreshSession } = useCoreStore.getState();
  await refreshSession();
  const { session, getCurrentUserRole, loadRoles, roles } = useCoreStore.getState();
  if (!session || roles.length === 0) return;
  const role = getCurrentUserRole();
  if (!role || !sameKeys(role.permissions, session.permissions)) await loadRoles();
}

/** Mounted once in the workspace: on coming back to the window, and on the live events. */
export function useSessionRefresh(): void {
  const signedIn = useCoreStore((state) => state.session !== null);
  useEffect(() => {
    if (!signedIn) return;
    const onFocus = () => void followMembership();
    const onVisible = () => {
      if (document.visibilityState === 'visible') void followMembership();
    };
    window.addEventListener('focus', onFocus);
    document.addEventListener('visibilitychange', onVisible);
    return () => {
      window.removeEventListener('focus', onFocus);
      document.removeEventListener('visibilitychange', onVisible);
    };
  }, [signedIn]);
  useLiveEvent(MEMBERSHIP_EVENTS[0], () => void followMembership());
  useLiveEvent(MEMBERSHIP_EVENTS[1], () => void followMembership());
}
