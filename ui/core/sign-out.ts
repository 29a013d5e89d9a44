// What signing out forgets: the session and everything the user loaded. Filters, the sidebar,
// notifications, the offline mark and the last toast stay, so the next user of this window
// finds the workspace arranged as it was but holding nothing of the previous user's data.
import type { AppState } from '@/core/store';
import { initialAnalyticsData } from '@/features/analytics/slice';
import { initialAuditData } from '@/features/audit/slice';
import { initialBroadcastsData } from '@/features/broadcasts/slice';
import { initialCataloguesData } from '@/features/catalogues/slice';
import { initialCustomersData } from '@/features/customers/slice';
import { initialConversationsData } from '@/features/inbox/slice';
import { initialOrdersData } from '@/features/orders/slice';
import { initialProductsData } from '@/features/products/slice';
import { initialRolesData } from '@/features/roles/slice';
import { initialSegmentsData } from '@/features/segments/slice';
import { initialSettingsData } from '@/features/settings/slice';
import { initialTeamData } from '@/features/team/slice';
import { initialTemplatesData } from '@/features/templates/slice';
import { initialTicketsData } from '@/features/tickets/slice';

export function signedOutState(): Partial<AppState> {
  return {
    session: null,
    isAuthenticating: false,
    isRestoringSession: false,
    authError: null,
    isNotificationsOpen: false,
    isSearchOpen: false,
    searchQuery: '',
    searchResults: [],
    ...initialConversationsData(),
    ...initialCustomersData(),
    ...initialOrdersData(),
    ...initialProductsData(),
    ...initialCataloguesData(),
    ...initialBroadcastsData(),
    ...initialTemplatesData(),
    ...initialSegmentsData(),
    ...initialTicketsData(),
    ...initialAnalyticsData(),
    ...initialTeamData(),
    ...initialRolesData(),
    ...initialSettingsData(),
    ...initialAuditData(),
  };
}
