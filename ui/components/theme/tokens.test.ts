// @vitest-environment node
import { readFileSync } from 'node:fs';
import { darkTokens, lightTokens, sidebarTokenNames, statusTokens, tokensFor } from './tokens';

const styles = readFileSync(new URL('../../styles.css', import.meta.url), 'utf8');

/** Formatting aside (the style sheet's formatter writes 0.20 as 0.2), the same CSS value. */
const normal = (value: string | undefined) =>
  value?.replace(/\s+/g, ' ').replace(/(\.\d*?[1-9])0+\b/g, '$1');

function normalised(tokens: Record<string, string | undefined>) {
  return Object.fromEntries(Object.entries(tokens).map(([name, value]) => [name, normal(value)]));
}

/** The custom properties declared by the first rule whose selector list includes `selector`. */
function declaredIn(selector: string): Record<string, string> {
  const rule = [...styles.matchAll(/([^{}]+)\{([^{}]*)\}/g)].find((match) =>
    (match[1] ?? '').split(',').some((part) => part.trim() === selector),
  );
  const body = rule?.[2] ?? '';
  return Object.fromEntries(
    [...body.matchAll(/(--[\w-]+)\s*:\s*([^;]+);/g)].map((m) => [m[1], normal(m[2]?.trim())]),
  );
}

describe('brand tokens', () => {
  it('keeps the sidebar identical in both appearances', () => {
    expect(sidebarTokenNames).toHaveLength(7);
    for (const name of sidebarTokenNames) {
      expect(darkTokens[name], name).toBe(lightTokens[name]);
    }
  });

  it('defines the same variables in both appearances', () => {
    expect(Object.keys(darkTokens).sort()).toEqual(Object.keys(lightTokens).sort());
    expect(tokensFor('dark')['--status-error']).toBe(tokensFor('light')['--status-error']);
  });

  it('matches the style sheet, which serves the first frame and the public pages', () => {
    expect(declaredIn("[data-theme='light']")).toEqual(normalised(lightTokens));
    const darkSheet = declaredIn("[data-theme='dark']");
    for (const [name, value] of Object.entries(darkTokens)) {
      if (value !== lightTokens[name as keyof typeof lightTokens]) {
        expect(darkSheet[name], name).toBe(normal(value));
      }
    }
    expect(Object.keys(darkSheet).every((name) => name in darkTokens)).toBe(true);
    expect(declaredIn(':root')).toMatchObject(normalised(statusTokens));
  });
});

/** WCAG contrast of two opaque hex colours. */
function contrast(a: string, b: string): number {
  const luminance = (hex: string) => {
    const [r, g, b] = [1, 3, 5].map((i) => {
      const c = parseInt(hex.slice(i, i + 2), 16) / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    }) as [number, number, number];
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [high, low] = [luminance(a), luminance(b)].sort((x, y) => y - x) as [number, number];
  return (high + 0.05) / (low + 0.05);
}

describe('text on its surfaces', () => {
  const surfaces = [
    '--color-main',
    '--color-soft',
    '--color-app-canvas',
    '--color-surface-raised',
    '--color-surface-subtle',
  ] as const;
  const texts = [
    '--color-heading',
    '--color-text',
    '--color-text-primary',
    '--color-text-secondary',
    '--color-muted',
  ] as const;
  // Pairings the screens use beyond text on a plain surface. Muted text meets the accent tint
  // only as a selected row's or an unread item's half-strength wash.
  const onAccentTint: [string, string][] = [
    ['--color-text-primary', '--color-accent-soft'],
    ['--color-text-secondary', '--color-accent-soft'],
  ];
  const pairs: Record<'light' | 'dark', [string, string][]> = {
    light: [
      ...onAccentTint,
      ['--color-accent-contrast', '--color-accent-strong'],
      ['--color-accent-strong', '--color-accent-soft'],
      ['--color-danger', '--color-main'],
      ['--color-danger', '--color-danger-soft'],
      ['--color-sidebar', '--color-accent'],
      ['--color-sidebar', '--color-highlight'],
      ['--color-sidebar-text', '--color-sidebar-elevated'],
      ['--color-sidebar-muted', '--color-sidebar'],
    ],
    dark: [
      ...onAccentTint,
      ['--color-accent-contrast', '--color-accent-strong'],
      ['--color-accent', '--color-accent-soft'],
      ['--color-accent', '--color-main'],
      ['--color-danger', '--color-surface-raised'],
      ['--color-danger', '--color-danger-soft'],
    ],
  };

  it.each(['light', 'dark'] as const)('reads at 4.5:1 or more in %s', (appearance) => {
    const tokens = tokensFor(appearance) as Record<string, string>;
    const all = [
      ...texts.flatMap((text) => surfaces.map((surface) => [text, surface] as [string, string])),
      ...pairs[appearance],
    ];
    const faint = all
      .map(([text, surface]) => ({
        pair: `${text} on ${surface}`,
        ratio: contrast(tokens[text] ?? '', tokens[surface] ?? ''),
      }))
      .filter(({ ratio }) => !(ratio >= 4.5))
      .map(({ pair, ratio }) => `${pair}: ${ratio.toFixed(2)}`);
    expect(faint).toEqual([]);
  });
});
