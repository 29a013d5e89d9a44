// The top bar names the screen shown. Each workspace route carries its screen's title in its
// `handle`, so a screen without a sidebar item of its own (audit, roles, templates…) is named
// as well as one with.

export interface ScreenHandle {
  title: string;
}

function titleIn(handle: unknown): string | undefined {
  if (typeof handle !== 'object' || handle === null || !('title' in handle)) return undefined;
  const { title } = handle;
  return typeof title === 'string' ? title : undefined;
}

/** The title of the deepest matched route that names one. */
export function screenTitle(matches: readonly { handle?: unknown }[]): string {
  for (let index = matches.length - 1; index >= 0; index -= 1) {
    const title = titleIn(matches[index]?.handle);
    if (title) return title;
  }
  return '';
}
