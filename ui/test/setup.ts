import '@testing-library/jest-dom/vitest';
import { cleanup } from '@testing-library/react';
import { afterEach, vi } from 'vitest';
import { clearAccessToken } from '@/core/api-client';
import { resetCacheDatabaseForTests } from '@/core/cache';
import { resetAppStore } from '@/core/store';

// jsdom lays nothing out; Radix measures and captures pointers on its floating layers.
if (!('ResizeObserver' in globalThis)) {
  globalThis.ResizeObserver = class {
    observe() {}
    unobserve() {}
    disconnect() {}
  };
}
if (typeof Element !== 'undefined') {
  Element.prototype.hasPointerCapture ??= () => false;
  Element.prototype.releasePointerCapture ??= () => {};
  Element.prototype.scrollIntoView ??= () => {};
}

afterEach(() => {
  cleanup();
  resetAppStore();
  // A page session per test: the setup guide's once-per-run mark must not leak.
  if (typeof window !== 'undefined') window.sessionStorage.clear();
  clearAccessToken();
  resetCacheDatabaseForTests();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});
