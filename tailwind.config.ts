import type { Config } from 'tailwindcss';

export default {
  content: ['./ui/**/*.{ts,tsx,html}'],
  theme: { extend: {} },
  plugins: [],
} satisfies Config;
