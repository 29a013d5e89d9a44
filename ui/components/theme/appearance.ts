import { announceScheme, writeStoredScheme, type ColorScheme } from './scheme';

export type FontSize = 'small' | 'medium' | 'large';

/** The parts of the user's preferences that shape the document. */
export interface AppearancePreferences {
  appearance: ColorScheme;
  fontSize?: FontSize | undefined;
  compactMode?: boolean | undefined;
  reduceMotion?: boolean | undefined;
}

/**
 * Puts the preferences on the document root, where the style sheet reacts to them, and hands
 * the scheme to the scheme provider through storage (for the next start) and the window event
 * (for now).
 */
export function applyAppearance(
  preferences: AppearancePreferences,
  root: HTMLElement = document.documentElement,
): void {
  root.setAttribute('data-density', preferences.compactMode ? 'compact' : 'comfortable');
  root.setAttribute('data-font-size', preferences.fontSize ?? 'medium');
  if (preferences.reduceMotion) root.setAttribute('data-reduce-motion', 'true');
  else root.removeAttribute('data-reduce-motion');
  writeStoredScheme(preferences.appearance);
  announceScheme(preferences.appearance);
}
