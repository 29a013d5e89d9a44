import '@testing-library/jest-dom/vitest';
import { cleanup, configure } from '@testing-library/react';
import { afterEach, beforeEach, vi } from 'vitest';
import { clearAccessToken } from '@/core/api-client';
import { resetCacheDatabaseForTests } from '@/core/cache';
import { resetAppStore } from '@/core/store-kit';
import '@/app/store';

// A loaded machine can take more than the default second to load a lazy screen and draw it;
// a wait only ends early when the awaited thing shows, so a longer limit costs nothing.
configure({ asyncUtilTimeout: 5000 });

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

// The setup guide covers the workspace once per run; tests about it ask for it explicitly.
beforeEach(() => {
  if (typeof window !== 'undefined') window.sessionStorage.setItem('og_shown', '1');
});

afterEach(() => {
  cleanup();
  resetAppStore();
  // A page session per test.
  if (typeof window !== 'undefined') window.sessionStorage.clear();
  clearAccessToken();
  resetCacheDatabaseForTests();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});
