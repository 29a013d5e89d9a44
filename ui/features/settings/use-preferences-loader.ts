import { useEffect, useRef } from 'react';
import { isColorScheme, SCHEME_CHOSEN_EVENT } from '@/components/theme/scheme';
import { usePreferencesStore } from '@/features/settings/preferences-slice';

/**
 * Loads the signed-in person's preferences once for each sign-in (a restore at start-up, a
 * sign-in, a registration) and puts them on the document; when the load fails the held ones go
 * on instead, so the document always carries a density and a text size. A scheme picked in the
 * top bar is saved to the account too, or the next sign-in would put the old one back. Mount it
 * once, in the workspace frame.
 */
export function usePreferencesLoader(): void {
  const sessionId = usePreferencesStore((state) => state.session?.id ?? null);
  const organizationId = usePreferencesStore((state) => state.session?.organization.id ?? null);
  const loadedFor = useRef<string | null>(null);

  useEffect(() => {
    if (sessionId === null || organizationId === null) {
      loadedFor.current = null;
      return;
    }
    // Keyed by person and organization: a development double mount or a renamed organization
    // must not load again, while another person signing in must.
    const key = `${organizationId}/${sessionId}`;
    if (loadedFor.current === key) return;
    loadedFor.current = key;
    void usePreferencesStore.getState().loadUserPreferences();
  }, [sessionId, organizationId]);

  useEffect(() => {
    const onChosen = (event: Event) => {
      const scheme: unknown = (event as CustomEvent<unknown>).detail;
      if (isColorScheme(scheme)) void usePreferencesStore.getState().rememberColorScheme(scheme);
    };
    window.addEventListener(SCHEME_CHOSEN_EVENT, onChosen);
    return () => window.removeEventListener(SCHEME_CHOSEN_EVENT, onChosen);
  }, []);
}
