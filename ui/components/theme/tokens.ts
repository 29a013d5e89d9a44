// The brand design tokens of both appearances. The scheme provider puts the set of the
// resolved appearance on its theme root; styles.css carries the same values for the page root
// (light) and `[data-theme='dark']`, so pages outside the provider and the first frame before it
// mounts look right too. A test keeps the two in step.

export type Appearance = 'light' | 'dark';
export type TokenSet = Readonly<Record<`--${string}`, string>>;

/** Values that are the same in both appearances. The sidebar stays dark everywhere. */
const shared = {
  '--color-sidebar': '#071713',
  '--color-sidebar-elevated': '#0d231f',
  '--color-sidebar-text': '#f6fbf8',
  '--color-sidebar-muted': '#8ea09a',
  '--color-sidebar-border': '#19332e',
  '--color-sidebar-active': 'rgba(255, 255, 255, 0.1)',
  '--color-sidebar-active-text': '#ffffff',
  '--color-accent': '#1fa463',
  '--color-accent-strong': '#137b4a',
  '--color-accent-contrast': '#ffffff',
  '--color-highlight': '#d99a14',
  '--color-focus': '#f2b84b',
  '--color-qr-dark': '#10231f',
  '--color-qr-light': '#f8fbfa',
  '--radius-xs': '4px',
  '--radius-sm': '6px',
  '--radius-md': '8px',
  '--radius-lg': '12px',
  '--radius-xl': '16px',
  '--radius-full': '9999px',
  '--space-page-x': '28px',
  '--space-page-y': '24px',
  '--topbar-height': '60px',
  '--sidebar-expanded': '256px',
  '--sidebar-collapsed': '60px',
  '--transition-fast': '120ms ease',
  '--transition-base': '180ms ease',
  '--transition-layout': '200ms ease',
  '--z-overlay': '20',
  '--z-popover': '25',
  '--z-dialog': '42',
  '--z-toast': '45',
} as const;

export const lightTokens: TokenSet = {
  ...shared,
  '--color-accent-soft': '#e7f7ee',
  '--color-main': '#ffffff',
  '--color-soft': '#f5f8f6',
  '--color-app-canvas': '#f4f7f5',
  '--color-surface-raised': '#ffffff',
  '--color-surface-subtle': '#f9fbfa',
  '--color-heading': '#121b18',
  '--color-text': '#25322e',
  '--color-text-primary': '#121b18',
  '--color-text-secondary': '#64726c',
  '--color-muted': '#64726c',
  '--color-border': '#dce7e2',
  '--color-border-strong': '#c7d6cf',
  '--color-danger': '#b42318',
  '--color-danger-soft': '#fff1f0',
  '--color-overlay': 'rgba(7, 13, 12, 0.7)',
  '--color-shadow': '0 22px 58px rgba(0, 0, 0, 0.32)',
  '--shadow-sm': '0 1px 3px rgba(18, 27, 24, 0.06), 0 1px 2px rgba(18, 27, 24, 0.04)',
  '--shadow-md': '0 4px 16px rgba(18, 27, 24, 0.08), 0 2px 6px rgba(18, 27, 24, 0.04)',
  '--shadow-lg': '0 16px 40px rgba(18, 27, 24, 0.12), 0 4px 12px rgba(18, 27, 24, 0.06)',
};

export const darkTokens: TokenSet = {
  ...shared,
  '--color-accent-soft': '#0c2f20',
  '--color-main': '#111918',
  '--color-soft': '#161f1d',
  '--color-app-canvas': '#0e1714',
  '--color-surface-raised': '#1a2622',
  '--color-surface-subtle': '#151e1b',
  '--color-heading': '#ecf7f2',
  '--color-text': '#b8cec6',
  '--color-text-primary': '#ecf7f2',
  '--color-text-secondary': '#7a9990',
  '--color-muted': '#729087',
  '--color-border': '#1f2e2a',
  '--color-border-strong': '#293d38',
  '--color-danger': '#f87171',
  '--color-danger-soft': '#2d1515',
  '--color-overlay': 'rgba(4, 8, 7, 0.85)',
  '--color-shadow': '0 22px 58px rgba(0, 0, 0, 0.64)',
  '--shadow-sm': '0 1px 3px rgba(0, 0, 0, 0.28), 0 1px 2px rgba(0, 0, 0, 0.20)',
  '--shadow-md': '0 4px 16px rgba(0, 0, 0, 0.36), 0 2px 6px rgba(0, 0, 0, 0.20)',
  '--shadow-lg': '0 16px 40px rgba(0, 0, 0, 0.48), 0 4px 12px rgba(0, 0, 0, 0.28)',
};

/** Status colours read the same in both appearances. */
export const statusTokens: TokenSet = {
  '--status-success': '#168a50',
  '--status-warning': '#b7790d',
  '--status-error': '#b42318',
  '--status-info': '#2563eb',
  '--status-neutral': '#647067',
};

export function tokensFor(appearance: Appearance): TokenSet {
  return { ...(appearance === 'dark' ? darkTokens : lightTokens), ...statusTokens };
}

/** The sidebar's own tokens, which must not differ between the appearances. */
export const sidebarTokenNames = Object.keys(shared).filter((name) =>
  name.startsWith('--color-sidebar'),
) as `--${string}`[];
