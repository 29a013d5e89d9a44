// The workspace's navigation: brand, the permitted items in their sections, settings at the
// foot. Collapses to icons, each then explained by a tooltip.
import { PanelLeftClose, PanelLeftOpen } from 'lucide-react';
import type { ReactNode } from 'react';
import { Link, useLocation } from 'react-router-dom';
import { cn } from '@/components/lib/cn';
import { TooltipContent, TooltipRoot, TooltipTrigger } from '@/components/tooltip';
import { useCoreStore } from '@/core/core-store';
import { usePermissions } from '@/core/use-permissions';
import type { NavItem } from '@/core/workspace';
import { isNavItemActive, navSections } from '@/shell/navigation';
import { AppIcon } from '@/components/theme/app-icon';

/** "Ctrl+1" as the platform names keys for assistive technology. */
const ariaShortcut = (shortcut: string) => shortcut.replace('Ctrl', 'Control');

function WithTooltip({
  label,
  show,
  children,
}: {
  label: string;
  show: boolean;
  children: ReactNode;
}) {
  if (!show) return children;
  return (
    <TooltipRoot>
      <TooltipTrigger asChild>{children}</TooltipTrigger>
      <TooltipContent side="right">{label}</TooltipContent>
    </TooltipRoot>
  );
}

function NavLink({
  item,
  active,
  collapsed,
}: {
  item: NavItem;
  active: boolean;
  collapsed: boolean;
}) {
  const Icon = item.icon;
  return (
    <WithTooltip label={item.label} show={collapsed}>
      <Link
        to={item.route}
        aria-current={active ? 'page' : undefined}
        aria-keyshortcuts={item.shortcut ? ariaShortcut(item.shortcut) : undefined}
        className={cn(
          'group relative flex h-9 items-center gap-3 rounded-md text-sm font-medium outline-none transition-colors duration-fast',
          'text-sidebar-muted hover:bg-sidebar-active hover:text-sidebar-active-text',
          'focus-visible:ring-2 focus-visible:ring-focus',
          'aria-[current=page]:bg-sidebar-active aria-[current=page]:text-sidebar-active-text',
          collapsed ? 'justify-center px-0' : 'px-2.5',
        )}
      >
        {active ? (
          <span
            aria-hidden
            className="absolute -left-3 top-1.5 h-6 w-[3px] rounded-r-full bg-accent"
          />
        ) : null}
        <Icon
          aria-hidden
          className={cn('size-4 shrink-0', active && 'text-accent')}
          strokeWidth={2}
        />
        <span className={cn('min-w-0 flex-1 truncate', collapsed && 'sr-only')}>{item.label}</span>
        {item.shortcut && !collapsed ? (
          <kbd
            aria-hidden
            className="rounded-xs border border-sidebar-border bg-sidebar-elevated px-1.5 py-px font-sans text-[0.625rem] font-medium text-sidebar-muted"
          >
            {item.shortcut}
          </kbd>
        ) : null}
      </Link>
    </WithTooltip>
  );
}

export function Sidebar({ items }: { items: readonly NavItem[] }) {
  const collapsed = useCoreStore((state) => state.sidebarCollapsed);
  const toggleSidebar = useCoreStore((state) => state.toggleSidebar);
  const { can } = usePermissions();
  const { pathname } = useLocation();

  const permitted = items.filter((item) => can(item.permission));
  const sections = navSections(permitted.filter((item) => item.id !== 'settings'));
  const settings = permitted.find((item) => item.id === 'settings');
  const toggleLabel = collapsed ? 'Expand sidebar' : 'Collapse sidebar';
  const ToggleIcon = collapsed ? PanelLeftOpen : PanelLeftClose;

  return (
    <nav
      aria-label="Authenticated CRM navigation"
      data-collapsed={collapsed || undefined}
      style={{ width: collapsed ? 'var(--sidebar-collapsed)' : 'var(--sidebar-expanded)' }}
      className="flex h-full shrink-0 flex-col overflow-hidden border-r border-sidebar-border bg-sidebar text-sidebar-text transition-[width] duration-layout"
    >
      <div
        className={cn(
          'flex shrink-0 gap-2 px-3 pb-3 pt-4',
          collapsed ? 'flex-col items-center' : 'items-center',
        )}
      >
        <AppIcon size={28} />
        {collapsed ? null : (
          <div className="min-w-0 flex-1">
            <p className="truncate text-sm font-semibold leading-tight">Corvel CRM</p>
            <p className="truncate text-[0.6875rem] text-sidebar-muted">Customer operations</p>
          </div>
        )}
        <TooltipRoot>
          <TooltipTrigger asChild>
            <button
              type="button"
              aria-label={toggleLabel}
              onClick={toggleSidebar}
              className="grid size-8 shrink-0 place-items-center rounded-md text-sidebar-muted outline-none transition-colors hover:bg-sidebar-active hover:text-sidebar-active-text focus-visible:ring-2 focus-visible:ring-focus"
            >
              <ToggleIcon aria-hidden className="size-4" />
            </button>
          </TooltipTrigger>
          <TooltipContent side="right">{toggleLabel}</TooltipContent>
        </TooltipRoot>
      </div>

      <div className="scrollbar-thin flex min-h-0 flex-1 flex-col gap-4 overflow-y-auto overflow-x-hidden px-3 py-2">
        {sections.map((section) => {
          const headingId = `nav-section-${section.group.toLowerCase()}`;
          return (
            <div key={section.group} role="group" aria-labelledby={headingId}>
              <p
                id={headingId}
                className={cn(
                  'px-2.5 pb-1.5 text-[0.6875rem] font-semibold uppercase tracking-[0.08em] text-sidebar-muted/80',
                  collapsed && 'sr-only',
                )}
              >
                {section.group}
              </p>
              {collapsed ? <hr aria-hidden className="mx-2 mb-2 border-sidebar-border" /> : null}
              <ul className="flex flex-col gap-0.5">
                {section.items.map((item) => (
                  <li key={item.id}>
                    <NavLink
                      item={item}
                      active={isNavItemActive(item, pathname)}
                      collapsed={collapsed}
                    />
                  </li>
                ))}
              </ul>
            </div>
          );
        })}
      </div>

      {settings ? (
        <nav aria-label="Settings" className="shrink-0 border-t border-sidebar-border px-3 py-3">
          <NavLink
            item={settings}
            active={isNavItemActive(settings, pathname)}
            collapsed={collapsed}
          />
        </nav>
      ) : null}
    </nav>
  );
}
