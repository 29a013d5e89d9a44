import { describe, expect, it, vi } from 'vitest';
import { useAppStore } from '@/app/store';
import type { AppNotification } from '@/core/ui-slice';

const store = useAppStore.getState;

describe('toast', () => {
  it('holds one toast at a time; a new one replaces it and clearToast removes it', () => {
    vi.useFakeTimers({ now: 1_700_000_000_000 });
    store().showToast('success', 'Order saved');
    vi.advanceTimersByTime(3_000);
    store().showToast('error', 'Order not saved', 'Try again.');

    expect(store().toast).toEqual({
      id: 'toast-1700000003000',
      tone: 'error',
      title: 'Order not saved',
      body: 'Try again.',
    });
    store().clearToast();
    expect(store().toast).toBeNull();
  });
});

describe('notifications', () => {
  const note = (id: string): AppNotification => ({
    id,
    kind: 'Order',
    title: `Order ${id}`,
    body: 'Paid',
    route: `/app/orders/${id}`,
    read: false,
  });

  it('opening the search closes the panel; closing it forgets the query', () => {
    useAppStore.setState({ isNotificationsOpen: true });
    store().openSearch();
    expect(store()).toMatchObject({ isSearchOpen: true, isNotificationsOpen: false });
    useAppStore.setState({ searchQuery: 'wanjiru', isSearching: true });
    store().closeSearch();
    expect(store()).toMatchObject({ isSearchOpen: false, searchQuery: '', isSearching: false });
  });

  it('opening the panel closes the search', () => {
    useAppStore.setState({ isSearchOpen: true });
    store().toggleNotifications();
    expect(store()).toMatchObject({ isNotificationsOpen: true, isSearchOpen: false });
    store().toggleNotifications();
    expect(store().isNotificationsOpen).toBe(false);
  });

  it('marks read, marks all read and removes', () => {
    useAppStore.setState({ notifications: [note('a'), note('b'), note('c')] });
    store().markNotificationRead('b');
    expect(store().notifications.map((n) => n.read)).toEqual([false, true, false]);
    store().removeNotification('a');
    store().markAllNotificationsRead();
    expect(store().notifications).toEqual([
      { ...note('b'), read: true },
      { ...note('c'), read: true },
    ]);
    store().hydrateNotifications();
    expect(store().notifications).toEqual([]);
  });

  it('toggles the sidebar', () => {
    store().toggleSidebar();
    expect(store().sidebarCollapsed).toBe(true);
  });
});
