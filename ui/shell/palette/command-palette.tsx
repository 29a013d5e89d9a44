// The command palette: Ctrl+K or the top bar's search. It searches the records the workspace
// holds (after a short pause, so a burst of keys is answered once), asks the service for
// records not held, and offers the screens the user may open.
import * as DialogPrimitive from '@radix-ui/react-dialog';
import { Command } from 'cmdk';
import { memo, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useLocation, useNavigate } from 'react-router-dom';
import { cn } from '@/components/lib/cn';
import { usePortalContainer } from '@/components/lib/portal-container';
import { useCoreStore } from '@/core/core-store';
import type { SearchRecord } from '@/core/ui-slice';
import { usePermissions } from '@/core/use-permissions';
import type { NavItem } from '@/core/workspace';
import {
  narrowingMatcher,
  navCommands,
  rankByFuzzy,
  searchAfterPause,
  type NavCommand,
  type RemoteGroup,
} from '@/shell/palette/search';
import { SEARCH_PLACEHOLDER } from '@/shell/workspace/top-bar';

export interface PaletteProps {
  navItems: readonly NavItem[];
  /** The held records, in the order they are listed; called for each query. */
  searchIndex: () => readonly SearchRecord[];
  /** The service's search; optional, so the palette works over held records alone. */
  remoteSearch?: (query: string) => Promise<RemoteGroup[]>;
}

/** How long typing must rest before the service is asked: longer than the local pause. */
export const REMOTE_SEARCH_PAUSE_MS = 250;

/**
 * Records drawn at once. The search keeps every match, but each drawn row costs its part of
 * the frame that shows an answer: a hundred rows alone took two frames, and thirty still put a
 * key past one on software compositing. Fifteen is two and a half times what the list shows;
 * past them the footer says how many more match.
 */
export const RECORDS_DRAWN = 15;

/** Longest a key's change of the field is taken to follow its key press. */
const KEY_TO_INPUT_MS = 50;

/** A query typed into the field, and when (`performance.now()`). */
interface Typed {
  query: string;
  at: number;
}

/**
 * The held records' answer to the query, once the keys rest for the pause: a burst of keys is
 * answered once, and typing on only re-tests the records that matched the query before.
 */
function useHeldSearch(
  searchIndex: PaletteProps['searchIndex'],
  typed: { current: Typed | undefined },
) {
  const open = useCoreStore((state) => state.isSearchOpen);
  const query = useCoreStore((state) => state.searchQuery);
  const showSearchResults = useCoreStore((state) => state.showSearchResults);
  const [match] = useState(narrowingMatcher);
  useEffect(() => {
    if (!open) return;
    // The key that made this query, once: an opening or a query set by other means waits it all.
    const typedAt = typed.current?.query === query ? typed.current.at : undefined;
    typed.current = undefined;
    const controller = new AbortController();
    void searchAfterPause(query, searchIndex, controller.signal, match, typedAt).then((results) => {
      if (results) showSearchResults(query, results);
    });
    return () => controller.abort();
  }, [open, query, searchIndex, showSearchResults, match, typed]);
}

/**
 * Closes the palette when the address changes by other means (a link, Back, a shortcut). Hands
 * back what the palette calls when it navigates itself: the router may draw that address only
 * once the screen has loaded, and by then the palette may be open again, which must stay open.
 */
function useCloseOnNavigation(close: () => void): (route: string) => void {
  const { pathname } = useLocation();
  const shown = useRef(pathname);
  useEffect(() => {
    if (shown.current === pathname) return;
    shown.current = pathname;
    close();
  }, [pathname, close]);
  return useCallback((route: string) => {
    shown.current = route.split(/[?#]/)[0] ?? route;
  }, []);
}

function useRemoteSearch(remoteSearch: PaletteProps['remoteSearch']): RemoteGroup[] {
  const open = useCoreStore((state) => state.isSearchOpen);
  const query = useCoreStore((state) => state.searchQuery);
  const [groups, setGroups] = useState<{ query: string; groups: RemoteGroup[] }>({
    query: '',
    groups: [],
  });
  const trimmed = query.trim();
  useEffect(() => {
    if (!open || !remoteSearch || trimmed === '') return;
    const controller = new AbortController();
    const timer = setTimeout(() => {
      remoteSearch(trimmed).then(
        (answer) => {
          if (!controller.signal.aborted) setGroups({ query: trimmed, groups: answer });
        },
        // The held records still answer; the service's extra records are a bonus.
        () => undefined,
      );
    }, REMOTE_SEARCH_PAUSE_MS);
    return () => {
      clearTimeout(timer);
      controller.abort();
    };
  }, [open, remoteSearch, trimmed]);
  return groups.query === trimmed && trimmed !== '' ? groups.groups : [];
}

/**
 * The highlighted entry, kept here rather than left to the command list: when several entries
 * leave in one go (the records shown until the pause ends), the list loses its highlight and
 * Enter chooses nothing. An entry no longer listed hands the highlight to the first one listed;
 * each opening starts from the first.
 */
function useHighlight(open: boolean, listed: readonly string[]) {
  const [chosen, setChosen] = useState('');
  useEffect(() => {
    if (!open) setChosen('');
  }, [open]);
  const value = listed.includes(chosen) ? chosen : (listed[0] ?? '');
  return { value, set: setChosen };
}

// Drawn again only when its record changes: typing on keeps most of the rows.
const RecordItem = memo(function RecordItem({
  record,
  onChoose,
}: {
  record: SearchRecord;
  onChoose(route: string): void;
}) {
  return (
    <Command.Item
      value={record.id}
      onSelect={() => onChoose(record.route)}
      // Rows scrolled out of the list's view are laid out and painted only once scrolled to.
      className="flex cursor-pointer items-center gap-3 rounded-md px-3 py-2 text-sm [contain-intrinsic-size:auto_3.25rem] [content-visibility:auto] data-[selected=true]:bg-soft"
    >
      <span className="shrink-0 rounded bg-subtle px-1.5 py-0.5 text-[0.625rem] font-semibold uppercase tracking-wide text-fg-secondary">
        {record.type}
      </span>
      <span className="flex min-w-0 flex-col">
        <span className="truncate font-medium text-fg-primary">{record.label}</span>
        <span className="truncate text-xs text-fg-secondary">{record.supportingText}</span>
      </span>
    </Command.Item>
  );
});

function NavCommandItem({
  command,
  onChoose,
}: {
  command: NavCommand;
  onChoose(route: string): void;
}) {
  const Icon = command.icon;
  return (
    <Command.Item
      value={command.id}
      onSelect={() => onChoose(command.route)}
      className="flex cursor-pointer items-center gap-3 rounded-md px-3 py-2 text-sm text-fg-primary data-[selected=true]:bg-soft"
    >
      <Icon aria-hidden className="size-4 text-fg-secondary" />
      {command.label}
    </Command.Item>
  );
}

const groupHeading =
  '[&_[cmdk-group-heading]]:px-3 [&_[cmdk-group-heading]]:py-1.5 [&_[cmdk-group-heading]]:text-xs [&_[cmdk-group-heading]]:font-semibold [&_[cmdk-group-heading]]:text-fg-secondary';

export function CommandPalette({ navItems, searchIndex, remoteSearch }: PaletteProps) {
  const navigate = useNavigate();
  // Inside the scheme's root, so the palette takes the dark tokens in the dark scheme.
  const container = usePortalContainer();
  const { can } = usePermissions();
  const open = useCoreStore((state) => state.isSearchOpen);
  const query = useCoreStore((state) => state.searchQuery);
  const results = useCoreStore((state) => state.searchResults);
  const searching = useCoreStore((state) => state.isSearching);
  const openSearch = useCoreStore((state) => state.openSearch);
  const closeSearch = useCoreStore((state) => state.closeSearch);

  const setSearchQuery = useCoreStore((state) => state.setSearchQuery);
  // When the field last changed: the pause runs from the key, not from after its render.
  const typed = useRef<Typed | undefined>(undefined);
  const keyAt = useRef<number | undefined>(undefined);
  const type = useCallback(
    (next: string) => {
      const now = performance.now();
      // The key's own time when this change comes from one just pressed (a paste has none).
      const at = keyAt.current !== undefined && now - keyAt.current < KEY_TO_INPUT_MS;
      typed.current = { query: next, at: at ? (keyAt.current ?? now) : now };
      keyAt.current = undefined;
      setSearchQuery(next);
    },
    [setSearchQuery],
  );
  useHeldSearch(searchIndex, typed);
  const navigatingTo = useCloseOnNavigation(closeSearch);
  const remoteGroups = useRemoteSearch(remoteSearch);

  const commands = useMemo(
    () => rankByFuzzy(navCommands(navItems, can), (command) => command.label, query),
    [navItems, can, query],
  );
  // The service's records the workspace already holds are listed once, among the held ones.
  const extra = useMemo(() => {
    const held = new Set(results.map((record) => record.id));
    return remoteGroups
      .map((group) => ({ ...group, records: group.records.filter((r) => !held.has(r.id)) }))
      .filter((group) => group.records.length > 0);
  }, [results, remoteGroups]);

  const choose = useCallback(
    (route: string) => {
      closeSearch();
      navigatingTo(route);
      navigate(route);
    },
    [closeSearch, navigate, navigatingTo],
  );
  const drawn = useMemo(() => results.slice(0, RECORDS_DRAWN), [results]);
  const highlight = useHighlight(open, [
    ...drawn.map((record) => record.id),
    ...extra.flatMap((group) => group.records.map((record) => record.id)),
    ...commands.map((command) => command.id),
  ]);
  const hasRecords = results.length > 0 || extra.length > 0;
  const noMatch = query.trim() !== '' && !searching && !hasRecords;

  return (
    <DialogPrimitive.Root
      open={open}
      onOpenChange={(next) => {
        if (next) openSearch();
        else closeSearch();
      }}
    >
      <DialogPrimitive.Portal container={container}>
        <DialogPrimitive.Overlay className="fixed inset-0 z-dialog bg-overlay backdrop-blur-sm animate-fade-in" />
        <DialogPrimitive.Content
          aria-describedby={undefined}
          className="fixed left-1/2 top-[12vh] z-dialog w-[calc(100vw-2rem)] max-w-[672px] -translate-x-1/2 overflow-hidden rounded-xl border border-line bg-raised text-fg shadow-overlay animate-pop-in focus:outline-none"
        >
          <DialogPrimitive.Title className="sr-only">Search and commands</DialogPrimitive.Title>
          {/* Records are already matched by the search; the dialog only ranks the commands. */}
          <Command
            shouldFilter={false}
            label="Search and commands"
            loop
            value={highlight.value}
            onValueChange={highlight.set}
          >
            <Command.Input
              value={query}
              onValueChange={type}
              onKeyDown={(event) => {
                keyAt.current = event.timeStamp;
              }}
              placeholder={SEARCH_PLACEHOLDER}
              className="h-12 w-full border-b border-line bg-transparent px-4 text-sm text-fg-primary outline-none placeholder:text-muted"
            />
            {/* Outside the list box: a list box holds options only. */}
            {noMatch ? (
              <p role="status" className="px-3 py-4 text-center text-sm text-fg-secondary">
                {`No records match "${query}"`}
              </p>
            ) : null}
            <Command.List
              label="Results"
              className={cn('scrollbar-thin max-h-[300px] overflow-y-auto p-2', groupHeading)}
            >
              {results.length > 0 ? (
                <Command.Group heading="Records">
                  {/* Keyed by place: a new answer rewrites the rows drawn before it instead of
                      removing them and adding new ones, which the list registers one by one. */}
                  {drawn.map((record, place) => (
                    <RecordItem key={place} record={record} onChoose={choose} />
                  ))}
                </Command.Group>
              ) : null}
              {extra.map((group) => (
                <Command.Group key={group.heading} heading={group.heading}>
                  {group.records.map((record) => (
                    <RecordItem key={record.id} record={record} onChoose={choose} />
                  ))}
                </Command.Group>
              ))}
              {hasRecords && commands.length > 0 ? (
                <Command.Separator className="my-1 h-px bg-line" />
              ) : null}
              {commands.length > 0 ? (
                <Command.Group heading="Navigate">
                  {commands.map((command) => (
                    <NavCommandItem key={command.id} command={command} onChoose={choose} />
                  ))}
                </Command.Group>
              ) : null}
            </Command.List>
            {results.length > RECORDS_DRAWN ? (
              <p className="border-t border-line px-4 py-2 text-xs text-fg-secondary">
                {`${results.length - RECORDS_DRAWN} more records match — type more to narrow them down`}
              </p>
            ) : null}
          </Command>
        </DialogPrimitive.Content>
      </DialogPrimitive.Portal>
    </DialogPrimitive.Root>
  );
}
