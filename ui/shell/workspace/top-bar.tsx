// The bar above every screen: where you are, and the tools that are always at hand.
import { Bell, Laptop, LogOut, Moon, Search, Settings, Sun, User } from 'lucide-react';
import { forwardRef, useState, type ButtonHTMLAttributes } from 'react';
import { useNavigate } from 'react-router-dom';
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuRadioGroup,
  DropdownMenuRadioItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from '@/components/dropdown-menu';
import { Kbd } from '@/components/kbd';
import { cn } from '@/components/lib/cn';
import { TooltipContent, TooltipRoot, TooltipTrigger } from '@/components/tooltip';
import type { Session } from '@/core/session';
import { useCoreStore } from '@/core/core-store';
import { SIGN_IN_PATH } from '@/shell/guards';
import { isColorScheme, type ColorScheme } from '@/components/theme/scheme';
import { useColorScheme } from '@/components/theme/scheme-provider';

/** The palette's placeholder, and the search button's name: it begins with the word shown. */
export const SEARCH_PLACEHOLDER = 'Search customers, conversations, orders, products...';

const schemes: { value: ColorScheme; label: string; icon: typeof Sun }[] = [
  { value: 'light', label: 'Light', icon: Sun },
  { value: 'dark', label: 'Dark', icon: Moon },
  { value: 'system', label: 'System', icon: Laptop },
];

const IconButton = forwardRef<HTMLButtonElement, ButtonHTMLAttributes<HTMLButtonElement>>(
  ({ className, ...props }, ref) => (
    <button
      ref={ref}
      type="button"
      className={cn(
        'focus-ring relative grid size-9 shrink-0 place-items-center rounded-md text-fg-secondary transition-colors duration-fast',
        'hover:bg-soft hover:text-fg-primary data-[state=open]:bg-soft data-[state=open]:text-fg-primary',
        className,
      )}
      {...props}
    />
  ),
);
IconButton.displayName = 'IconButton';

function ThemeMenu() {
  const { scheme, setScheme } = useColorScheme();
  const current = schemes.find((entry) => entry.value === scheme) ?? schemes[2]!;
  return (
    <DropdownMenu>
      <TooltipRoot>
        <TooltipTrigger asChild>
          <DropdownMenuTrigger asChild>
            <IconButton aria-label={`Theme: ${current.label}`}>
              <current.icon aria-hidden className="size-[18px]" />
            </IconButton>
          </DropdownMenuTrigger>
        </TooltipTrigger>
        <TooltipContent side="bottom">Color theme</TooltipContent>
      </TooltipRoot>
      <DropdownMenuContent align="end" className="w-44">
        <DropdownMenuLabel>Color theme</DropdownMenuLabel>
        <DropdownMenuRadioGroup
          value={scheme}
          onValueChange={(value) => {
            if (isColorScheme(value)) setScheme(value);
          }}
        >
          {schemes.map((entry) => (
            <DropdownMenuRadioItem key={entry.value} value={entry.value}>
              <entry.icon aria-hidden className="text-fg-secondary" />
              {entry.label}
            </DropdownMenuRadioItem>
          ))}
        </DropdownMenuRadioGroup>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

function NotificationsButton() {
  const unread = useCoreStore((state) => state.notifications.filter((n) => !n.read).length);
  const open = useCoreStore((state) => state.isNotificationsOpen);
  const toggleNotifications = useCoreStore((state) => state.toggleNotifications);
  return (
    <TooltipRoot>
      <TooltipTrigger asChild>
        <IconButton
          id="notifications-button"
          aria-label={unread > 0 ? `Notifications, ${unread} unread` : 'Notifications'}
          aria-expanded={open}
          aria-controls={open ? 'notifications-panel' : undefined}
          data-state={open ? 'open' : 'closed'}
          onClick={toggleNotifications}
        >
          <Bell aria-hidden className="size-[18px]" />
          {unread > 0 ? (
            <span
              aria-hidden
              className="absolute right-1 top-1 grid h-4 min-w-4 place-items-center rounded-full bg-danger px-1 text-[0.625rem] font-bold leading-none text-white ring-2 ring-main"
            >
              {unread > 99 ? '99+' : unread}
            </span>
          ) : null}
        </IconButton>
      </TooltipTrigger>
      <TooltipContent side="bottom">
        {unread > 0 ? `${unread} unread notifications` : 'Notifications'}
      </TooltipContent>
    </TooltipRoot>
  );
}

function UserMenu({ session }: { session: Session }) {
  const navigate = useNavigate();
  const logout = useCoreStore((state) => state.logout);
  const [signingOut, setSigningOut] = useState(false);
  const { user, organization } = session;

  const signOut = async () => {
    setSigningOut(true);
    await logout();
    navigate(SIGN_IN_PATH, { replace: true });
  };

  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <button
          type="button"
          // The name and role shown are read out too, so a spoken label finds the button.
          aria-label={`User menu for ${user.name}, ${user.role}`}
          className="focus-ring flex h-10 min-w-0 items-center gap-2.5 rounded-md py-1 pl-1 pr-2.5 text-left transition-colors duration-fast hover:bg-soft data-[state=open]:bg-soft"
        >
          {/* The initials are drawn, not written: a picture of the person, not words of the
              button's label, which a spoken command would otherwise have to include. */}
          <span
            aria-hidden
            data-initials={user.avatarInitials || undefined}
            className="grid size-8 shrink-0 place-items-center rounded-full bg-accent-strong text-xs font-semibold text-accent-contrast before:content-[attr(data-initials)]"
          >
            {user.avatarInitials ? null : <User className="size-4" />}
          </span>
          <span className="hidden min-w-0 flex-col leading-tight lg:flex">
            <span className="truncate text-sm font-medium text-fg-primary">{user.name}</span>{' '}
            <span className="truncate text-xs text-fg-secondary">{user.role}</span>
          </span>
        </button>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end" className="w-60">
        <div className="px-2.5 pb-2 pt-1.5">
          <p className="truncate text-sm font-semibold text-fg-primary">{user.name}</p>
          <p className="truncate text-xs text-fg-secondary">{organization.name}</p>
        </div>
        <DropdownMenuSeparator />
        <DropdownMenuItem>
          <User aria-hidden className="text-fg-secondary" />
          Profile
        </DropdownMenuItem>
        <DropdownMenuItem onSelect={() => navigate('/app/settings')}>
          <Settings aria-hidden className="text-fg-secondary" />
          Settings
        </DropdownMenuItem>
        <DropdownMenuSeparator />
        <DropdownMenuItem
          destructive
          disabled={signingOut}
          onSelect={() => {
            void signOut();
          }}
        >
          <LogOut aria-hidden />
          Log out
        </DropdownMenuItem>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

export function TopBar({ session, title }: { session: Session; title: string }) {
  const openSearch = useCoreStore((state) => state.openSearch);
  return (
    <header className="flex h-topbar shrink-0 items-center gap-4 border-b border-line bg-main px-5">
      <div className="flex min-w-0 flex-1 items-center gap-4">
        <div className="hidden min-w-0 max-w-[14rem] flex-col items-start gap-0.5 md:flex">
          <span className="w-full truncate text-xs font-medium text-fg-secondary">
            {session.organization.name}
          </span>
          <span className="inline-flex items-center gap-1 rounded-full bg-accent-soft px-1.5 py-px text-[0.625rem] font-semibold uppercase tracking-wide text-accent-strong dark:text-accent">
            <span aria-hidden className="size-1.5 rounded-full bg-accent" />
            Live
          </span>
        </div>
        <span aria-hidden className="hidden h-7 w-px bg-line md:block" />
        <h1 className="truncate text-lg font-semibold tracking-[-0.01em] text-heading">{title}</h1>
      </div>

      {/* The key cap sits beside the button, not in it: the button's name is the word it shows. */}
      <div className="relative shrink-0">
        <TooltipRoot>
          <TooltipTrigger asChild>
            <button
              type="button"
              aria-label={SEARCH_PLACEHOLDER}
              aria-keyshortcuts="Control+K"
              onClick={openSearch}
              className="focus-ring flex h-9 w-9 shrink-0 items-center justify-center gap-2 rounded-md border border-line bg-subtle text-sm text-muted transition-colors duration-fast hover:border-line-strong hover:text-fg-secondary xl:w-64 xl:justify-start xl:px-3"
            >
              <Search aria-hidden className="size-4 shrink-0" />
              {/* Narrow windows keep the magnifier only; the tooltip still names the keys. */}
              <span className="hidden flex-1 text-left xl:inline">Search</span>
            </button>
          </TooltipTrigger>
          <TooltipContent side="bottom">Search (Ctrl+K)</TooltipContent>
        </TooltipRoot>
        <Kbd
          aria-hidden
          className="pointer-events-none absolute right-3 top-1/2 hidden -translate-y-1/2 xl:inline-flex"
        >
          Ctrl+K
        </Kbd>
      </div>

      <div className="flex items-center gap-1">
        <ThemeMenu />
        <NotificationsButton />
      </div>
      <span aria-hidden className="h-7 w-px bg-line" />
      <UserMenu session={session} />
    </header>
  );
}
