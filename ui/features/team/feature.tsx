// What the team domain adds to the app: its workspace screens, its sidebar entry, and the
// public page an invitation link opens.
import { UserCog } from 'lucide-react';
import { lazy } from 'react';
import type { NavItem, WorkspaceScreen } from '@/core/workspace';

const MemberListScreen = lazy(() => import('@/features/team/member-list-screen'));
const MemberDetailScreen = lazy(() => import('@/features/team/member-detail-screen'));
const InvitationsScreen = lazy(() => import('@/features/team/invitations-screen'));
export const InvitationPage = lazy(() => import('@/features/team/invitation-page'));

/** Where an invitation link leads, outside the workspace: `/#/invite/<token>`. */
export const INVITATION_PATH = '/invite/:token';

export const teamScreens: WorkspaceScreen[] = [
  { path: 'team', viewKey: 'team.view', title: 'Team', screen: <MemberListScreen /> },
  // Before the member route, so "invitations" is never read as a member id.
  {
    path: 'team/invitations',
    viewKey: 'team.view',
    title: 'Invitations',
    screen: <InvitationsScreen />,
  },
  {
    path: 'team/:memberId',
    viewKey: 'team.view',
    title: 'Member detail',
    screen: <MemberDetailScreen />,
  },
];

export const teamNavItem: NavItem = {
  id: 'team',
  label: 'Team',
  route: '/app/team',
  group: 'Administration',
  permission: 'team.view',
  icon: UserCog,
  alsoActiveOn: ['/app/roles'],
};
