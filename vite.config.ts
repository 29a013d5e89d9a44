import { fileURLToPath, URL } from 'node:url';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vite';

const here = (p: string) => fileURLToPath(new URL(p, import.meta.url));

export default defineConfig({
  root: here('./ui'),
  envDir: here('.'),
  publicDir: here('./ui/public'),
  plugins: [react()],
  resolve: { alias: { '@': here('./ui') } },
  server: { host: '127.0.0.1', port: 1420, strictPort: true },
  build: {
    outDir: here('./dist'),
    emptyOutDir: true,
    target: 'es2022',
    sourcemap: false,
  },
});
