// A still picture of the workspace sidebar, to see its tokens next to the components.
import {
  Inbox,
  LayoutDashboard,
  Package,
  Settings,
  ShoppingCart,
  SquareCheck,
  Users,
} from 'lucide-react';
import { cn } from '@/components/lib/cn';
import { AppIcon } from '@/components/theme/app-icon';

const navSections = [
  {
    group: 'Workspace',
    items: [
      { label: 'Dashboard', icon: LayoutDashboard, shortcut: 'Ctrl+1' },
      { label: 'Inbox', icon: Inbox, shortcut: 'Ctrl+2' },
      { label: 'Customers', icon: Users, shortcut: 'Ctrl+3', active: true },
      { label: 'Tasks', icon: SquareCheck },
    ],
  },
  {
    group: 'Commerce',
    items: [
      { label: 'Orders', icon: ShoppingCart, shortcut: 'Ctrl+4' },
      { label: 'Products', icon: Package },
    ],
  },
];

export function SidebarPreview() {
  return (
    <aside
      aria-label="Sidebar preview"
      className="hidden w-[var(--sidebar-expanded)] shrink-0 flex-col border-r border-sidebar-border bg-sidebar text-sidebar-text lg:flex"
    >
      <div className="flex h-topbar items-center gap-3 border-b border-sidebar-border px-4">
        <AppIcon />
        <div className="min-w-0 leading-tight">
          <p className="text-sm font-semibold">Corvel CRM</p>
          <p className="text-xs text-sidebar-muted">Customer operations</p>
        </div>
      </div>
      <nav aria-label="Preview navigation" className="flex-1 space-y-5 overflow-y-auto px-3 py-4">
        {navSections.map((section) => (
          <div key={section.group}>
            <p className="px-2 pb-1.5 text-[0.6875rem] font-semibold uppercase tracking-wider text-sidebar-muted">
              {section.group}
            </p>
            <ul className="space-y-0.5">
              {section.items.map(({ label, icon: Icon, shortcut, ...rest }) => {
                const active = 'active' in rest && rest.active;
                return (
                  <li key={label}>
                    <a
                      href="#/"
                      aria-current={active ? 'page' : undefined}
                      onClick={(event) => event.preventDefault()}
                      className={cn(
                        'focus-ring flex h-9 items-center gap-3 rounded-md px-2.5 text-sm transition-colors duration-fast',
                        'ring-offset-sidebar focus-visible:ring-offset-sidebar',
                        active
                          ? 'bg-sidebar-active font-medium text-sidebar-active-text'
                          : 'text-sidebar-text/85 hover:bg-sidebar-elevated hover:text-sidebar-text',
                      )}
                    >
                      <Icon aria-hidden className={cn('size-4', active && 'text-accent')} />
                      <span className="flex-1">{label}</span>
                      {shortcut ? (
                        <kbd className="rounded-xs border border-sidebar-border bg-sidebar-elevated px-1.5 py-px font-sans text-[0.625rem] text-sidebar-muted">
                          {shortcut}
                        </kbd>
                      ) : null}
                    </a>
                  </li>
                );
              })}
            </ul>
          </div>
        ))}
      </nav>
      <div className="border-t border-sidebar-border px-3 py-3">
        <a
          href="#/"
          onClick={(event) => event.preventDefault()}
          className="focus-ring flex h-9 items-center gap-3 rounded-md px-2.5 text-sm text-sidebar-text/85 transition-colors hover:bg-sidebar-elevated focus-visible:ring-offset-sidebar"
        >
          <Settings aria-hidden className="size-4" />
          Settings
        </a>
      </div>
    </aside>
  );
}
