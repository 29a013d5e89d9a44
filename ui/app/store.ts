// The one application store: core's slices, then one line per feature.
import { coreSlices } from '@/core/core-store';
import { createAppStore, type StoreOf } from '@/core/store-kit';
import { analyticsSlice } from '@/features/analytics/slice';
import { auditSlice } from '@/features/audit/slice';
import { productLookupSlice } from '@/features/catalogues/held-products';
import { cataloguesSlice } from '@/features/catalogues/slice';
import { customersSlice } from '@/features/customers/slice';
import { conversationsSlice } from '@/features/inbox/slice';
import { ordersSlice } from '@/features/orders/slice';
import { productsSlice } from '@/features/products/slice';
import { segmentsSlice } from '@/features/segments/slice';
import { preferencesSlice } from '@/features/settings/preferences-slice';
import { settingsSlice } from '@/features/settings/slice';
import { rolesSlice } from '@/features/roles/slice';
import { teamSlice } from '@/features/team/slice';
import { templatesSlice } from '@/features/templates/slice';
import { ticketsSlice } from '@/features/tickets/slice';

const slices = [
  ...coreSlices,
  conversationsSlice,
  customersSlice,
  teamSlice,
  auditSlice,
  ticketsSlice,
  ordersSlice,
  productsSlice,
  cataloguesSlice,
  // The catalogue screens' product choices: the whole organization's, not the list's page.
  productLookupSlice,
  templatesSlice,
  segmentsSlice,
  settingsSlice,
  preferencesSlice,
  rolesSlice,
  analyticsSlice,
] as const;

export type AppStore = StoreOf<typeof slices>;

export const useAppStore = createAppStore(slices);
