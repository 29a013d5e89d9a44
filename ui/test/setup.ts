import '@testing-library/jest-dom/vitest';
import { cleanup } from '@testing-library/react';
import { afterEach, vi } from 'vitest';
import { clearAccessToken } from '@/core/api-client';
import { resetCacheDatabaseForTests } from '@/core/cache';
import { resetAppStore } from '@/core/store';

afterEach(() => {
  cleanup();
  resetAppStore();
  clearAccessToken();
  resetCacheDatabaseForTests();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});
