// What a feature declares to the workspace: its screens (with the key a user needs to see
// each) and its sidebar entry. `ui/app` lists the declarations; the shell draws them.
import type { LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';
import type { PermissionKey } from '@/core/permissions';

export interface WorkspaceScreen {
  /** Relative to `/app`. */
  path: string;
  /** The key a user needs to see the screen; without it the access-restricted state shows. */
  viewKey: PermissionKey;
  /** The top bar's title while the screen is shown. */
  title: string;
  screen: ReactNode;
}

export type NavGroup = 'Workspace' | 'Commerce' | 'Engagement' | 'Intelligence' | 'Administration';

export interface NavItem {
  id: string;
  label: string;
  route: string;
  group: NavGroup;
  /** Shown in a key cap; the global keys that go there live in the workspace layout. */
  shortcut?: string;
  permission: PermissionKey;
  icon: LucideIcon;
  /** Screens without an item of their own that light this one up (`/app/roles` for Team). */
  alsoActiveOn?: readonly string[];
}

/** What a workspace route carries for the frame: the top bar's title. */
export interface ScreenHandle {
  title: string;
}

/** Shown before every workspace address: the service's public domain and a slash. */
export const WORKSPACE_ADDRESS_PREFIX = 'app.corvelcrm.com/';
