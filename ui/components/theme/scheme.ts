import type { Appearance } from './tokens';

export type ColorScheme = 'light' | 'dark' | 'system';

/** Where the choice lives, so it holds from the first frame of the next start. */
export const SCHEME_STORAGE_KEY = 'corvel-crm-color-scheme';
/** Sent on the window when someone else (the preferences) changes the scheme. */
export const SCHEME_CHANGED_EVENT = 'corvel-crm-scheme-changed';
/**
 * Sent on the window when the person picks a scheme in the workspace itself, so whoever keeps
 * their preferences can remember it beyond this window.
 */
export const SCHEME_CHOSEN_EVENT = 'corvel-crm-scheme-chosen';

const DARK_QUERY = '(prefers-color-scheme: dark)';

export function isColorScheme(value: unknown): value is ColorScheme {
  return value === 'light' || value === 'dark' || value === 'system';
}

/** The stored choice; anything missing, unknown or unreadable counts as `system`. */
export function readStoredScheme(): ColorScheme {
  try {
    const stored = window.localStorage.getItem(SCHEME_STORAGE_KEY);
    return isColorScheme(stored) ? stored : 'system';
  } catch {
    return 'system';
  }
}

/** Remembers the choice; a full or blocked storage must not break switching the theme. */
export function writeStoredScheme(scheme: ColorScheme): void {
  try {
    window.localStorage.setItem(SCHEME_STORAGE_KEY, scheme);
  } catch {
    // The choice still applies for this run.
  }
}

/** The operating system's preference, or null where the page cannot ask for it. */
export function systemDarkQuery(): MediaQueryList | null {
  if (typeof window === 'undefined' || typeof window.matchMedia !== 'function') return null;
  try {
    return window.matchMedia(DARK_QUERY);
  } catch {
    return null;
  }
}

export function resolveScheme(
  scheme: ColorScheme,
  systemPrefersDark = systemDarkQuery()?.matches ?? false,
): Appearance {
  if (scheme === 'system') return systemPrefersDark ? 'dark' : 'light';
  return scheme;
}

/** Tells a mounted scheme provider about a new choice; a failing dispatch is ignored. */
export function announceScheme(scheme: ColorScheme): void {
  try {
    window.dispatchEvent(new CustomEvent<ColorScheme>(SCHEME_CHANGED_EVENT, { detail: scheme }));
  } catch {
    // Nothing listens in this environment.
  }
}

/** Tells the preferences that the person picked a scheme here; a failing dispatch is ignored. */
export function announceSchemeChoice(scheme: ColorScheme): void {
  try {
    window.dispatchEvent(new CustomEvent<ColorScheme>(SCHEME_CHOSEN_EVENT, { detail: scheme }));
  } catch {
    // Nothing listens in this environment.
  }
}
