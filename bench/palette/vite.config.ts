// The application with the benchmark's handle (main.ts), built to build/palette-web and served
// by the local service on its own origin, so both engines load the same page.
import { resolve } from 'node:path';
import { fileURLToPath, URL } from 'node:url';
import { mergeConfig } from 'vite';
import app from '../../vite.config';

const here = (p: string) => fileURLToPath(new URL(p, import.meta.url));

export default mergeConfig(app, {
  root: here('.'),
  build: {
    outDir: process.env.BENCH_WEB_DIR
      ? resolve(process.env.BENCH_WEB_DIR)
      : here('../../build/palette-web'),
    emptyOutDir: true,
    // BENCH_UNMINIFIED=1 keeps the functions' names, for reading a profile.
    minify: process.env.BENCH_UNMINIFIED ? false : 'esbuild',
  },
});
