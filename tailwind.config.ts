import type { Config } from 'tailwindcss';

// Colours come from the brand tokens (CSS variables set per appearance). color-mix keeps
// Tailwind's opacity modifiers working on hex tokens: `bg-accent/10`, `bg-status-info/[.12]`.
const token = (name: string) =>
  `color-mix(in srgb, var(--${name}) calc(<alpha-value> * 100%), transparent)`;

export default {
  content: ['./ui/**/*.{ts,tsx,html}'],
  darkMode: ['variant', '&:is([data-theme="dark"] *)'],
  theme: {
    extend: {
      colors: {
        sidebar: {
          DEFAULT: token('color-sidebar'),
          elevated: token('color-sidebar-elevated'),
          text: token('color-sidebar-text'),
          muted: token('color-sidebar-muted'),
          border: token('color-sidebar-border'),
          active: 'var(--color-sidebar-active)',
          'active-text': token('color-sidebar-active-text'),
        },
        accent: {
          DEFAULT: token('color-accent'),
          strong: token('color-accent-strong'),
          soft: token('color-accent-soft'),
          contrast: token('color-accent-contrast'),
        },
        highlight: token('color-highlight'),
        main: token('color-main'),
        soft: token('color-soft'),
        canvas: token('color-app-canvas'),
        raised: token('color-surface-raised'),
        subtle: token('color-surface-subtle'),
        heading: token('color-heading'),
        fg: {
          DEFAULT: token('color-text'),
          primary: token('color-text-primary'),
          secondary: token('color-text-secondary'),
        },
        muted: token('color-muted'),
        line: {
          DEFAULT: token('color-border'),
          strong: token('color-border-strong'),
        },
        danger: {
          DEFAULT: token('color-danger'),
          soft: token('color-danger-soft'),
        },
        focus: token('color-focus'),
        overlay: 'var(--color-overlay)',
        status: {
          success: token('status-success'),
          warning: token('status-warning'),
          error: token('status-error'),
          info: token('status-info'),
          neutral: token('status-neutral'),
        },
      },
      borderColor: { DEFAULT: token('color-border') },
      borderRadius: {
        xs: 'var(--radius-xs)',
        sm: 'var(--radius-sm)',
        DEFAULT: 'var(--radius-sm)',
        md: 'var(--radius-md)',
        lg: 'var(--radius-lg)',
        xl: 'var(--radius-xl)',
        full: 'var(--radius-full)',
      },
      boxShadow: {
        sm: 'var(--shadow-sm)',
        md: 'var(--shadow-md)',
        lg: 'var(--shadow-lg)',
        overlay: 'var(--color-shadow)',
      },
      fontFamily: {
        sans: [
          'Inter',
          '"Segoe UI Variable Text"',
          '"Segoe UI"',
          'system-ui',
          '-apple-system',
          'Roboto',
          '"Helvetica Neue"',
          'Arial',
          'sans-serif',
        ],
      },
      height: {
        control: 'var(--control-height)',
        'control-lg': 'var(--control-height-lg)',
        row: 'var(--row-height)',
      },
      size: { control: 'var(--control-height)' },
      minHeight: {
        control: 'var(--control-height)',
        row: 'var(--row-height)',
      },
      spacing: {
        'page-x': 'var(--space-page-x)',
        'page-y': 'var(--space-page-y)',
        topbar: 'var(--topbar-height)',
      },
      zIndex: {
        overlay: 'var(--z-overlay)',
        popover: 'var(--z-popover)',
        dialog: 'var(--z-dialog)',
        toast: 'var(--z-toast)',
      },
      transitionTimingFunction: { DEFAULT: 'ease' },
      transitionDuration: { fast: '120ms', base: '180ms', layout: '200ms' },
      keyframes: {
        'fade-in': { from: { opacity: '0' }, to: { opacity: '1' } },
        'pop-in': {
          from: { opacity: '0', transform: 'translate(-50%, -48%) scale(0.97)' },
          to: { opacity: '1', transform: 'translate(-50%, -50%) scale(1)' },
        },
        'sheet-in': { from: { transform: 'translateX(100%)' }, to: { transform: 'translateX(0)' } },
        'menu-in': {
          from: { opacity: '0', transform: 'translateY(-4px)' },
          to: { opacity: '1', transform: 'translateY(0)' },
        },
        shimmer: { '0%, 100%': { opacity: '1' }, '50%': { opacity: '0.45' } },
        // Step changes: the content leaves to one side and the next comes in from the other;
        // the screen swaps the content at the halfway mark, when nothing is visible.
        'slide-forward': {
          '0%': { opacity: '1', transform: 'translateX(0)' },
          '50%': { opacity: '0', transform: 'translateX(-28px)' },
          '50.01%': { opacity: '0', transform: 'translateX(28px)' },
          '100%': { opacity: '1', transform: 'translateX(0)' },
        },
        'slide-back': {
          '0%': { opacity: '1', transform: 'translateX(0)' },
          '50%': { opacity: '0', transform: 'translateX(28px)' },
          '50.01%': { opacity: '0', transform: 'translateX(-28px)' },
          '100%': { opacity: '1', transform: 'translateX(0)' },
        },
        'typing-dot': {
          '0%, 60%, 100%': { opacity: '0.35', transform: 'translateY(0)' },
          '30%': { opacity: '1', transform: 'translateY(-3px)' },
        },
        'toast-in': {
          from: { opacity: '0', transform: 'translateY(8px)' },
          to: { opacity: '1', transform: 'translateY(0)' },
        },
      },
      animation: {
        'fade-in': 'fade-in 150ms ease',
        'pop-in': 'pop-in 180ms ease',
        'menu-in': 'menu-in 120ms ease',
        'sheet-in': 'sheet-in 200ms ease-out',
        shimmer: 'shimmer 1.6s ease-in-out infinite',
        'slide-forward': 'slide-forward 160ms ease both',
        'slide-back': 'slide-back 160ms ease both',
        'typing-dot': 'typing-dot 1.2s ease-in-out infinite',
        'toast-in': 'toast-in 180ms ease',
      },
    },
  },
  plugins: [],
} satisfies Config;
