// What the ticket domain adds to the workspace: its screens and its sidebar entry.
import { Ticket } from 'lucide-react';
import { lazy } from 'react';
import type { NavItem, WorkspaceScreen } from '@/core/workspace';

const TicketListScreen = lazy(() => import('@/features/tickets/ticket-list-screen'));
const TicketDetailScreen = lazy(() => import('@/features/tickets/ticket-detail-screen'));

export const ticketScreens: WorkspaceScreen[] = [
  { path: 'tickets', viewKey: 'tickets.view', title: 'Tickets', screen: <TicketListScreen /> },
  {
    path: 'tickets/:ticketId',
    viewKey: 'tickets.view',
    title: 'Ticket detail',
    screen: <TicketDetailScreen />,
  },
];

export const ticketsNavItem: NavItem = {
  id: 'tickets',
  label: 'Tickets',
  route: '/app/tickets',
  group: 'Engagement',
  permission: 'tickets.view',
  icon: Ticket,
};
