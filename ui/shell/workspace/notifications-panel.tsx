// The notifications panel, top right under its bell. Opens with the focus inside it and gives
// the focus back to the bell when it closes; a press elsewhere closes it.
import { BellOff, CheckCheck, X } from 'lucide-react';
import { useEffect, useLayoutEffect, useRef } from 'react';
import { useNavigate } from 'react-router-dom';
import { Button } from '@/components/button';
import { cn } from '@/components/lib/cn';
import { useCoreStore } from '@/core/core-store';

export function NotificationsPanel() {
  const open = useCoreStore((state) => state.isNotificationsOpen);
  if (!open) return null;
  return <Panel />;
}

function Panel() {
  const navigate = useNavigate();
  const notifications = useCoreStore((state) => state.notifications);
  const closeNotifications = useCoreStore((state) => state.closeNotifications);
  const markNotificationRead = useCoreStore((state) => state.markNotificationRead);
  const markAllNotificationsRead = useCoreStore((state) => state.markAllNotificationsRead);
  const removeNotification = useCoreStore((state) => state.removeNotification);
  const panel = useRef<HTMLElement>(null);
  const unread = notifications.filter((n) => !n.read).length;

  useEffect(() => {
    const bell = document.getElementById('notifications-button');
    const node = panel.current;
    node?.focus();
    const onPointerDown = (event: PointerEvent) => {
      const target = event.target as Node | null;
      if (node?.contains(target) || bell?.contains(target)) return;
      useCoreStore.getState().closeNotifications();
    };
    document.addEventListener('pointerdown', onPointerDown);
    return () => document.removeEventListener('pointerdown', onPointerDown);
  }, []);

  // Before the panel leaves the page: closed with the focus inside it (Escape, the × button,
  // an entry), the focus goes back to the bell rather than to the page's start.
  useLayoutEffect(() => {
    const node = panel.current;
    return () => {
      if (node?.contains(document.activeElement)) {
        document.getElementById('notifications-button')?.focus();
      }
    };
  }, []);

  return (
    <section
      ref={panel}
      id="notifications-panel"
      role="dialog"
      aria-labelledby="notifications-title"
      tabIndex={-1}
      className="fixed right-4 top-[calc(var(--topbar-height)+8px)] z-popover flex max-h-[min(560px,calc(100vh-var(--topbar-height)-24px))] w-[calc(100vw-2rem)] max-w-[380px] flex-col overflow-hidden rounded-xl border border-line bg-raised shadow-lg outline-none animate-menu-in"
    >
      <header className="flex items-center gap-3 border-b border-line px-4 py-3">
        <div className="min-w-0 flex-1">
          <h2 id="notifications-title" className="text-sm font-semibold text-heading">
            Notifications
          </h2>
          <p className="text-xs text-fg-secondary">{unread} unread</p>
        </div>
        <Button
          variant="ghost"
          size="sm"
          onClick={markAllNotificationsRead}
          disabled={unread === 0}
        >
          <CheckCheck aria-hidden />
          Mark all as read
        </Button>
        <button
          type="button"
          aria-label="Close notifications"
          onClick={closeNotifications}
          className="focus-ring grid size-7 place-items-center rounded-md text-muted transition-colors hover:bg-soft hover:text-fg-primary"
        >
          <X aria-hidden className="size-4" />
        </button>
      </header>

      {notifications.length === 0 ? (
        <div className="flex flex-col items-center gap-2 px-6 py-10 text-center">
          <span className="grid size-10 place-items-center rounded-full bg-soft text-muted">
            <BellOff aria-hidden className="size-5" />
          </span>
          <p className="text-sm font-medium text-fg-primary">You're all caught up</p>
          <p className="text-xs text-fg-secondary">New activity for you will show up here.</p>
        </div>
      ) : null}
      <ul aria-label="Notifications" className="scrollbar-thin flex-1 overflow-y-auto">
        {notifications.map((notification) => (
          <li
            key={notification.id}
            className={cn(
              'group relative flex items-start border-b border-line last:border-b-0',
              !notification.read && 'bg-accent-soft/50',
            )}
          >
            <button
              type="button"
              onClick={() => {
                markNotificationRead(notification.id);
                closeNotifications();
                navigate(notification.route);
              }}
              className="focus-ring flex min-w-0 flex-1 flex-col items-start gap-0.5 px-4 py-3 text-left transition-colors hover:bg-soft"
            >
              <span className="flex items-center gap-1.5 text-[0.6875rem] font-semibold uppercase tracking-wide text-accent-strong dark:text-accent">
                {notification.read ? null : (
                  <span className="size-1.5 rounded-full bg-accent" aria-hidden />
                )}
                {notification.kind}
                {notification.read ? null : <span className="sr-only"> (unread)</span>}
              </span>
              <span className="text-sm font-medium text-fg-primary">{notification.title}</span>
              <span className="text-[0.8125rem] text-fg-secondary">{notification.body}</span>
            </button>
            <button
              type="button"
              aria-label={`Remove ${notification.title}`}
              onClick={() => removeNotification(notification.id)}
              className="focus-ring m-2 grid size-7 shrink-0 place-items-center rounded-md text-muted opacity-60 transition hover:bg-soft hover:text-fg-primary hover:opacity-100 focus-visible:opacity-100 group-hover:opacity-100"
            >
              <X aria-hidden className="size-3.5" />
            </button>
          </li>
        ))}
      </ul>
    </section>
  );
}
