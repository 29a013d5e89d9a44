import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Dialog, DialogContent, DialogTitle } from '@/components/dialog';
import {
  SCHEME_CHANGED_EVENT,
  SCHEME_CHOSEN_EVENT,
  SCHEME_STORAGE_KEY,
  readStoredScheme,
  type ColorScheme,
} from './scheme';
import { SchemeProvider, useColorScheme } from './scheme-provider';

/** A stand-in for the operating system's colour-scheme preference that a test can flip. */
function fakeSystemPreference(dark: boolean) {
  const listeners = new Set<(event: MediaQueryListEvent) => void>();
  const query = {
    matches: dark,
    media: '(prefers-color-scheme: dark)',
    addEventListener: (_: string, listener: (event: MediaQueryListEvent) => void) =>
      listeners.add(listener),
    removeEventListener: (_: string, listener: (event: MediaQueryListEvent) => void) =>
      listeners.delete(listener),
  };
  vi.stubGlobal('matchMedia', () => query);
  return {
    set(next: boolean) {
      query.matches = next;
      act(() =>
        listeners.forEach((listener) => listener({ matches: next } as MediaQueryListEvent)),
      );
    },
    listenerCount: () => listeners.size,
  };
}

function Probe() {
  const { scheme, resolved, setScheme } = useColorScheme();
  return (
    <div>
      <p>
        {scheme}/{resolved}
      </p>
      {(['light', 'dark', 'system'] as const).map((value) => (
        <button key={value} type="button" onClick={() => setScheme(value)}>
          {value}
        </button>
      ))}
    </div>
  );
}

function renderProvider() {
  const view = render(
    <SchemeProvider>
      <Probe />
    </SchemeProvider>,
  );
  const themeRoot = () => view.container.querySelector<HTMLElement>('[data-theme]');
  return { ...view, themeRoot };
}

beforeEach(() => window.localStorage.clear());
afterEach(() => vi.unstubAllGlobals());

describe('stored scheme', () => {
  it.each<[string | null, ColorScheme]>([
    [null, 'system'],
    ['blue', 'system'],
    ['', 'system'],
    ['DARK', 'system'],
    ['light', 'light'],
    ['dark', 'dark'],
    ['system', 'system'],
  ])('reads %j as %s', (stored, expected) => {
    if (stored !== null) window.localStorage.setItem(SCHEME_STORAGE_KEY, stored);
    expect(readStoredScheme()).toBe(expected);
  });

  it('counts unreadable storage as system', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new DOMException('blocked', 'SecurityError');
    });
    expect(readStoredScheme()).toBe('system');
  });
});

describe('scheme provider', () => {
  it('starts from storage and puts the tokens of the appearance on its root', () => {
    fakeSystemPreference(false);
    window.localStorage.setItem(SCHEME_STORAGE_KEY, 'dark');
    const { themeRoot } = renderProvider();
    expect(screen.getByText('dark/dark')).toBeInTheDocument();
    expect(themeRoot()).toHaveAttribute('data-theme', 'dark');
    expect(themeRoot()?.style.getPropertyValue('--color-main')).toBe('#111918');
    expect(themeRoot()?.style.getPropertyValue('--color-sidebar')).toBe('#071713');
    expect(themeRoot()?.style.display).toBe('contents');
  });

  it('follows the system preference live while system is chosen', () => {
    const system = fakeSystemPreference(false);
    const { themeRoot, unmount } = renderProvider();
    expect(screen.getByText('system/light')).toBeInTheDocument();
    system.set(true);
    expect(screen.getByText('system/dark')).toBeInTheDocument();
    expect(themeRoot()).toHaveAttribute('data-theme', 'dark');
    unmount();
    expect(system.listenerCount()).toBe(0);
  });

  it('keeps a fixed choice when the system preference changes', async () => {
    const system = fakeSystemPreference(false);
    renderProvider();
    await userEvent.click(screen.getByRole('button', { name: 'light' }));
    system.set(true);
    expect(screen.getByText('light/light')).toBeInTheDocument();
    // Back to system re-resolves against the current preference.
    await userEvent.click(screen.getByRole('button', { name: 'system' }));
    expect(screen.getByText('system/dark')).toBeInTheDocument();
  });

  it('remembers a choice made in the workspace and tells the preferences of it', async () => {
    fakeSystemPreference(false);
    const chosen: unknown[] = [];
    const listen = (event: Event) => chosen.push((event as CustomEvent).detail);
    window.addEventListener(SCHEME_CHOSEN_EVENT, listen);
    try {
      renderProvider();
      await userEvent.click(screen.getByRole('button', { name: 'dark' }));
      expect(screen.getByText('dark/dark')).toBeInTheDocument();
      expect(window.localStorage.getItem(SCHEME_STORAGE_KEY)).toBe('dark');
      // A scheme the preferences announce is theirs already: not announced back as a choice.
      act(() => {
        window.dispatchEvent(new CustomEvent(SCHEME_CHANGED_EVENT, { detail: 'light' }));
      });
      expect(chosen).toEqual(['dark']);
    } finally {
      window.removeEventListener(SCHEME_CHOSEN_EVENT, listen);
    }
  });

  it('still switches when storage refuses the write', async () => {
    fakeSystemPreference(false);
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    renderProvider();
    await userEvent.click(screen.getByRole('button', { name: 'dark' }));
    expect(screen.getByText('dark/dark')).toBeInTheDocument();
  });

  it('follows a scheme announced on the window without writing storage', () => {
    fakeSystemPreference(false);
    renderProvider();
    const setItem = vi.spyOn(Storage.prototype, 'setItem');
    act(() => {
      window.dispatchEvent(new CustomEvent(SCHEME_CHANGED_EVENT, { detail: 'dark' }));
    });
    expect(screen.getByText('dark/dark')).toBeInTheDocument();
    act(() => {
      window.dispatchEvent(new CustomEvent(SCHEME_CHANGED_EVENT, { detail: 'purple' }));
      window.dispatchEvent(new CustomEvent(SCHEME_CHANGED_EVENT));
    });
    expect(screen.getByText('dark/dark')).toBeInTheDocument();
    expect(setItem).not.toHaveBeenCalled();
  });

  it('works where the page cannot ask for the system preference', () => {
    vi.stubGlobal('matchMedia', undefined);
    renderProvider();
    expect(screen.getByText('system/light')).toBeInTheDocument();
  });

  it('opens floating layers inside the theme root, so they carry its tokens', () => {
    fakeSystemPreference(true);
    const { container } = render(
      <SchemeProvider>
        <Dialog open>
          <DialogContent aria-describedby={undefined}>
            <DialogTitle>Archive customer?</DialogTitle>
          </DialogContent>
        </Dialog>
      </SchemeProvider>,
    );
    const dialog = screen.getByRole('dialog', { name: 'Archive customer?' });
    expect(container.querySelector('[data-theme="dark"]')).toContainElement(dialog);
  });
});
