// The shell's own state: sidebar, notifications, search panel, the one toast, the offline
// mark of the cached list kinds.
import type { LiveState } from '@/core/live-events';
import { defineSlice } from '@/core/store-kit';

export type ToastTone = 'success' | 'error' | 'info';

export interface Toast {
  id: string;
  tone: ToastTone;
  title: string;
  body?: string;
}

export function createToast(tone: ToastTone, title: string, body?: string): Toast {
  return body === undefined
    ? { id: `toast-${Date.now()}`, tone, title }
    : { id: `toast-${Date.now()}`, tone, title, body };
}

export interface AppNotification {
  id: string;
  /** Short label shown above the title. */
  kind: string;
  title: string;
  body: string;
  /** Where a click leads. */
  route: string;
  read: boolean;
}

/** One hit of the global search. */
export interface SearchRecord {
  id: string;
  type: string;
  label: string;
  supportingText: string;
  route: string;
  keywords: string[];
}

export interface UiState {
  sidebarCollapsed: boolean;
  notifications: AppNotification[];
  isNotificationsOpen: boolean;
  isSearchOpen: boolean;
  searchQuery: string;
  searchResults: SearchRecord[];
  isSearching: boolean;
  /** The cached list kinds last shown from the offline copy (each domain names its own). */
  staleEntities: ReadonlySet<string>;
  isShowingCachedData: boolean;
  /** The live event stream's state, for the banner that says when updates have stopped. */
  liveUpdates: LiveState;
  toast: Toast | null;
}

export interface UiActions {
  showToast(tone: ToastTone, title: string, body?: string): void;
  clearToast(): void;
  toggleSidebar(): void;
  openSearch(): void;
  setSearchQuery(query: string): void;
  /** The palette's answer for a query; dropped when the query has changed since or it closed. */
  showSearchResults(query: string, results: SearchRecord[]): void;
  closeSearch(): void;
  toggleNotifications(): void;
  closeNotifications(): void;
  hydrateNotifications(): void;
  markNotificationRead(id: string): void;
  markAllNotificationsRead(): void;
  removeNotification(id: string): void;
  markEntityCacheState(entityType: string, isOffline: boolean): void;
  setLiveUpdates(state: LiveState): void;
}

export type UiSlice = UiState & UiActions;

export const initialUiState = (): UiState => ({
  sidebarCollapsed: false,
  notifications: [],
  isNotificationsOpen: false,
  isSearchOpen: false,
  searchQuery: '',
  searchResults: [],
  isSearching: false,
  staleEntities: new Set(),
  isShowingCachedData: false,
  liveUpdates: 'off',
  toast: null,
});

export const uiSlice = defineSlice<UiSlice>({
  name: 'ui',
  // The arrangement (sidebar, notifications, offline mark, the last toast) stays for the next
  // user of this window; what was open or typed does not.
  signedOut: () => ({
    isNotificationsOpen: false,
    isSearchOpen: false,
    searchQuery: '',
    searchResults: [],
    liveUpdates: 'off',
  }),
  create: (set) => ({
    ...initialUiState(),

    showToast: (tone, title, body) => set({ toast: createToast(tone, title, body) }),
    clearToast: () => set({ toast: null }),

    toggleSidebar: () => set((state) => ({ sidebarCollapsed: !state.sidebarCollapsed })),

    // The palette searches the held records itself and answers through `showSearchResults`.
    openSearch: () => set({ isSearchOpen: true, isNotificationsOpen: false, isSearching: true }),
    setSearchQuery: (searchQuery) => set({ searchQuery, isSearching: true }),
    showSearchResults: (query, searchResults) =>
      set((state) =>
        state.isSearchOpen && state.searchQuery === query
          ? { searchResults, isSearching: false }
          : state,
      ),
    closeSearch: () =>
      set({ isSearchOpen: false, searchQuery: '', searchResults: [], isSearching: false }),

    // The panel and the search palette never stand on top of each other.
    toggleNotifications: () =>
      set((state) => ({ isNotificationsOpen: !state.isNotificationsOpen, isSearchOpen: false })),
    closeNotifications: () => set({ isNotificationsOpen: false }),
    // There is no notification source yet, so the list starts and stays empty.
    hydrateNotifications: () => set({ notifications: [] }),
    markNotificationRead: (id) =>
      set((state) => ({
        notifications: state.notifications.map((n) => (n.id === id ? { ...n, read: true } : n)),
      })),
    markAllNotificationsRead: () =>
      set((state) => ({ notifications: state.notifications.map((n) => ({ ...n, read: true })) })),
    removeNotification: (id) =>
      set((state) => ({ notifications: state.notifications.filter((n) => n.id !== id) })),

    setLiveUpdates: (liveUpdates) => set({ liveUpdates }),

    markEntityCacheState: (entityType, isOffline) =>
      set((state) => {
        if (state.staleEntities.has(entityType) === isOffline) return state;
        const staleEntities = new Set(state.staleEntities);
        if (isOffline) staleEntities.add(entityType);
        else staleEntities.delete(entityType);
        return { staleEntities, isShowingCachedData: staleEntities.size > 0 };
      }),
  }),
});
