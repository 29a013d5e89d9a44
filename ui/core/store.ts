// The one application store, combined from typed slices: the core slices here in core, each
// domain's slice beside its screens in features/<domain>/slice.ts.
import { create } from 'zustand';
import { createSessionSlice, type SessionSlice } from '@/core/session-slice';
import { createUiSlice, type UiSlice } from '@/core/ui-slice';
import { createAnalyticsSlice, type AnalyticsSlice } from '@/features/analytics/slice';
import { createAuditSlice, type AuditSlice } from '@/features/audit/slice';
import { createBroadcastsSlice, type BroadcastsSlice } from '@/features/broadcasts/slice';
import { createCataloguesSlice, type CataloguesSlice } from '@/features/catalogues/slice';
import { createCustomersSlice, type CustomersSlice } from '@/features/customers/slice';
import { createConversationsSlice, type ConversationsSlice } from '@/features/inbox/slice';
import { createOrdersSlice, type OrdersSlice } from '@/features/orders/slice';
import { createProductsSlice, type ProductsSlice } from '@/features/products/slice';
import { createRolesSlice, type RolesSlice } from '@/features/roles/slice';
import { createSegmentsSlice, type SegmentsSlice } from '@/features/segments/slice';
import { createSettingsSlice, type SettingsSlice } from '@/features/settings/slice';
import { createTeamSlice, type TeamSlice } from '@/features/team/slice';
import { createTemplatesSlice, type TemplatesSlice } from '@/features/templates/slice';
import { createTicketsSlice, type TicketsSlice } from '@/features/tickets/slice';

/** The load state of one collection. */
export type LoadState = 'idle' | 'loading' | 'success' | 'error';

export type AppStore = SessionSlice &
  UiSlice &
  ConversationsSlice &
  CustomersSlice &
  OrdersSlice &
  ProductsSlice &
  CataloguesSlice &
  BroadcastsSlice &
  TemplatesSlice &
  SegmentsSlice &
  TicketsSlice &
  AnalyticsSlice &
  TeamSlice &
  RolesSlice &
  SettingsSlice &
  AuditSlice;

type ValueKeys<T> = {
  [K in keyof T]: T[K] extends (...args: never[]) => unknown ? never : K;
}[keyof T];

/** The store's data fields, without its actions. */
export type AppState = Pick<AppStore, ValueKeys<AppStore>>;

export const useAppStore = create<AppStore>()((...a) => ({
  ...createSessionSlice(...a),
  ...createUiSlice(...a),
  ...createConversationsSlice(...a),
  ...createCustomersSlice(...a),
  ...createOrdersSlice(...a),
  ...createProductsSlice(...a),
  ...createCataloguesSlice(...a),
  ...createBroadcastsSlice(...a),
  ...createTemplatesSlice(...a),
  ...createSegmentsSlice(...a),
  ...createTicketsSlice(...a),
  ...createAnalyticsSlice(...a),
  ...createTeamSlice(...a),
  ...createRolesSlice(...a),
  ...createSettingsSlice(...a),
  ...createAuditSlice(...a),
}));

/** Puts the store back to how a fresh page creates it (tests run one after another on it). */
export function resetAppStore(): void {
  useAppStore.setState(useAppStore.getInitialState(), true);
}
