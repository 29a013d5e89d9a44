import { readStoredScheme, resolveScheme } from './scheme';
import { darkTokens } from './tokens';

/**
 * Paints the blank start-up frame (before the session restore ends) in the appearance the
 * workspace will open in, so a dark choice never starts with a white flash. Pages draw their
 * own backgrounds over it; the public pages stay light.
 */
export function paintBootCanvas(root: HTMLElement = document.documentElement): void {
  if (resolveScheme(readStoredScheme()) !== 'dark') return;
  root.style.backgroundColor = darkTokens['--color-app-canvas'] ?? '';
}
