import { render, screen } from '@testing-library/react';
import { AppIcon } from './app-icon';
import { applyAppearance } from './appearance';
import { SCHEME_CHANGED_EVENT, SCHEME_STORAGE_KEY } from './scheme';

describe('applying the appearance preferences', () => {
  const root = document.documentElement;
  afterEach(() => {
    for (const name of ['data-density', 'data-font-size', 'data-reduce-motion']) {
      root.removeAttribute(name);
    }
    window.localStorage.clear();
  });

  it('marks the document root and hands the scheme on', () => {
    const announced: unknown[] = [];
    const listen = (event: Event) => announced.push((event as CustomEvent).detail);
    window.addEventListener(SCHEME_CHANGED_EVENT, listen);
    try {
      applyAppearance({
        appearance: 'dark',
        fontSize: 'large',
        compactMode: true,
        reduceMotion: true,
      });
      expect(root).toHaveAttribute('data-density', 'compact');
      expect(root).toHaveAttribute('data-font-size', 'large');
      expect(root).toHaveAttribute('data-reduce-motion', 'true');
      expect(window.localStorage.getItem(SCHEME_STORAGE_KEY)).toBe('dark');

      applyAppearance({ appearance: 'system' });
      expect(root).toHaveAttribute('data-density', 'comfortable');
      expect(root).toHaveAttribute('data-font-size', 'medium');
      expect(root).not.toHaveAttribute('data-reduce-motion');
      expect(announced).toEqual(['dark', 'system']);
    } finally {
      window.removeEventListener(SCHEME_CHANGED_EVENT, listen);
    }
  });

  it('ignores storage and dispatch failures', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    vi.spyOn(window, 'dispatchEvent').mockImplementation(() => {
      throw new Error('no listeners here');
    });
    expect(() => applyAppearance({ appearance: 'light', fontSize: 'small' })).not.toThrow();
    expect(root).toHaveAttribute('data-font-size', 'small');
  });
});

describe('application icon', () => {
  it.each([
    [undefined, 28, 6],
    [36, 36, 8],
    [64, 64, 14],
  ])('size %s is a %ipx square with %ipx corners', (size, edge, radius) => {
    render(<AppIcon size={size} />);
    const icon = screen.getByRole('img', { name: 'Corvel CRM' });
    expect(icon).toHaveAttribute('draggable', 'false');
    expect(icon.style.width).toBe(`${edge}px`);
    expect(icon.style.height).toBe(`${edge}px`);
    expect(icon.style.borderRadius).toBe(`${radius}px`);
  });
});
