import { afterEach, describe, expect, it } from 'vitest';
import { paintBootCanvas } from './boot-canvas';
import { SCHEME_STORAGE_KEY } from './scheme';

describe('start-up canvas', () => {
  afterEach(() => window.localStorage.clear());

  it.each([
    ['dark', 'rgb(14, 23, 20)'],
    ['light', ''],
    ['blue', ''],
  ])('with %s stored paints %j', (stored, colour) => {
    window.localStorage.setItem(SCHEME_STORAGE_KEY, stored);
    const root = document.createElement('html');
    paintBootCanvas(root);
    expect(root.style.backgroundColor).toBe(colour);
  });
});
