import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useState,
  type CSSProperties,
  type ReactNode,
} from 'react';
import { PortalContainerContext } from '@/components/lib/portal-container';
import {
  SCHEME_CHANGED_EVENT,
  announceSchemeChoice,
  isColorScheme,
  readStoredScheme,
  resolveScheme,
  systemDarkQuery,
  writeStoredScheme,
  type ColorScheme,
} from './scheme';
import { tokensFor, type Appearance } from './tokens';

export interface SchemeContextValue {
  scheme: ColorScheme;
  resolved: Appearance;
  setScheme: (scheme: ColorScheme) => void;
}

const SchemeContext = createContext<SchemeContextValue | null>(null);

function useSystemPrefersDark(): boolean {
  const [prefersDark, setPrefersDark] = useState(() => systemDarkQuery()?.matches ?? false);
  useEffect(() => {
    const query = systemDarkQuery();
    if (!query) return;
    const onChange = (event: MediaQueryListEvent) => setPrefersDark(event.matches);
    // The preference may have changed between the first render and this subscription.
    setPrefersDark(query.matches);
    query.addEventListener('change', onChange);
    return () => query.removeEventListener('change', onChange);
  }, []);
  return prefersDark;
}

/**
 * Owns the colour scheme of everything inside it: follows the stored choice, the operating
 * system's preference while `system` is chosen, and scheme changes announced on the window.
 */
export function SchemeProvider({ children }: { children: ReactNode }) {
  const [scheme, setSchemeState] = useState<ColorScheme>(readStoredScheme);
  const systemPrefersDark = useSystemPrefersDark();
  const [themeRoot, setThemeRoot] = useState<HTMLDivElement | null>(null);

  useEffect(() => {
    // The sender has already written storage; only follow the new choice here.
    const onSchemeChanged = (event: Event) => {
      const detail: unknown = (event as CustomEvent<unknown>).detail;
      if (isColorScheme(detail)) setSchemeState(detail);
    };
    window.addEventListener(SCHEME_CHANGED_EVENT, onSchemeChanged);
    return () => window.removeEventListener(SCHEME_CHANGED_EVENT, onSchemeChanged);
  }, []);

  const setScheme = useCallback((next: ColorScheme) => {
    writeStoredScheme(next);
    setSchemeState(next);
    announceSchemeChoice(next);
  }, []);

  const resolved = resolveScheme(scheme, systemPrefersDark);
  const value = useMemo(() => ({ scheme, resolved, setScheme }), [scheme, resolved, setScheme]);
  const style = useMemo(
    () =>
      ({
        display: 'contents',
        colorScheme: resolved,
        color: 'var(--color-text)',
        ...tokensFor(resolved),
      }) as CSSProperties,
    [resolved],
  );

  return (
    <SchemeContext.Provider value={value}>
      <div ref={setThemeRoot} data-theme={resolved} style={style}>
        <PortalContainerContext.Provider value={themeRoot}>
          {children}
        </PortalContainerContext.Provider>
      </div>
    </SchemeContext.Provider>
  );
}

export function useColorScheme(): SchemeContextValue {
  const value = useContext(SchemeContext);
  if (!value) throw new Error('useColorScheme must be used inside SchemeProvider');
  return value;
}
