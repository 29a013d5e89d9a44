// What the conversation domain adds to the workspace: the inbox and its sidebar entry.
import { Inbox } from 'lucide-react';
import { lazy } from 'react';
import type { NavItem, WorkspaceScreen } from '@/core/workspace';

const InboxScreen = lazy(() => import('@/features/inbox/inbox-screen'));

// One route with the thread optional: entering the inbox names its first thread in the address,
// and two routes would mount the screen afresh at that moment, throwing away the list the
// person has started to scroll.
export const inboxScreens: WorkspaceScreen[] = [
  {
    path: 'inbox/:conversationId?',
    viewKey: 'inbox.view',
    title: 'Inbox',
    screen: <InboxScreen />,
  },
];

export const inboxNavItem: NavItem = {
  id: 'inbox',
  label: 'Inbox',
  route: '/app/inbox',
  group: 'Workspace',
  shortcut: 'Ctrl+2',
  permission: 'inbox.view',
  icon: Inbox,
};
