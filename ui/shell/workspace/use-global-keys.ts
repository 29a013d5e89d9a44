// The workspace's keyboard shortcuts, listened to on the whole document while it is shown.
import { useEffect } from 'react';
import { useNavigate } from 'react-router-dom';
import { useCoreStore } from '@/core/core-store';

const shortcutRoutes: Record<string, string> = {
  '1': '/app/dashboard',
  '2': '/app/inbox',
  '3': '/app/customers',
  '4': '/app/orders',
  ',': '/app/settings',
};

/** True for keys typed into something that takes text: those keep their own meaning. */
export function isTextEntry(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  if (target.matches('input, textarea, select')) return true;
  return target.closest('[contenteditable]:not([contenteditable="false"])') !== null;
}

export function useGlobalKeys(): void {
  const navigate = useNavigate();
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const store = useCoreStore.getState();
      if (event.key === 'Escape') {
        // Escape closes the floating panels from anywhere, text fields included.
        store.closeSearch();
        store.closeNotifications();
        return;
      }
      if (!(event.ctrlKey || event.metaKey) || event.altKey || isTextEntry(event.target)) return;
      const key = event.key.toLowerCase();
      if (key === 'k') {
        event.preventDefault();
        store.openSearch();
        return;
      }
      const route = shortcutRoutes[key];
      if (route) {
        event.preventDefault();
        navigate(route);
      }
    };
    document.addEventListener('keydown', onKeyDown);
    return () => document.removeEventListener('keydown', onKeyDown);
  }, [navigate]);
}
