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
