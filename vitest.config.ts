import os from 'node:os';
import { fileURLToPath, URL } from 'node:url';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';

const here = (p: string) => fileURLToPath(new URL(p, import.meta.url));

export default defineConfig({
  plugins: [react()],
  resolve: { alias: { '@': here('./ui') } },
  test: {
    root: here('.'),
    include: ['ui/**/*.test.{ts,tsx}'],
    environment: 'jsdom',
    globals: true,
    setupFiles: ['ui/test/setup.ts'],
    restoreMocks: true,
    // One worker per core: the runner's own default leaves one core to itself, which on a
    // two-core machine runs every file one after another.
    maxWorkers: os.availableParallelism(),
    // Limits against hangs, not speed goals: two cores run every file side by side.
    testTimeout: 30_000,
  },
});
