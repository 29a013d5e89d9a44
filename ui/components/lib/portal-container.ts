import { createContext, useContext } from 'react';

/**
 * Where floating layers (dialogs, menus, tooltips) are portalled. The scheme provider offers
 * its theme root, so a dialog opened in the dark workspace carries the dark tokens; outside a
 * provider the layers go to the document body and take the page root's (light) tokens.
 */
export const PortalContainerContext = createContext<HTMLElement | null>(null);

export function usePortalContainer(): HTMLElement | undefined {
  return useContext(PortalContainerContext) ?? undefined;
}
