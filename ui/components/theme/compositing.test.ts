import { describe, expect, it } from 'vitest';
import { COMPOSITING_ATTRIBUTE, compositingOf, markCompositing } from './compositing';

describe('compositing', () => {
  it.each([
    // What Debian's Chromium reports with --disable-gpu.
    [
      'ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)',
      'software',
    ],
    ['Google SwiftShader', 'software'],
    ['llvmpipe (LLVM 15.0.6, 256 bits)', 'software'],
    ['Mesa X11 / softpipe', 'software'],
    ['ANGLE (Mesa, lavapipe (LLVM 16.0.6, 256 bits), Vulkan)', 'software'],
    [
      'ANGLE (Microsoft, Microsoft Basic Render Driver Direct3D11 vs_5_0 ps_5_0, D3D11)',
      'software',
    ],
    ['GDI Generic', 'software'],
    ['Software Rasterizer', 'software'],
    [null, 'software'],
    ['Mesa Intel(R) UHD Graphics 620 (KBL GT2)', 'gpu'],
    ['ANGLE (NVIDIA, NVIDIA GeForce RTX 3060 Direct3D11 vs_5_0 ps_5_0, D3D11)', 'gpu'],
    ['AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.7, DRM 3.49)', 'gpu'],
    ['Apple M2', 'gpu'],
    // Masked or unreadable: the blur stays.
    ['WebKit WebGL', 'gpu'],
    ['', 'gpu'],
  ] as const)('%j composites on the %s', (renderer, expected) => {
    expect(compositingOf(renderer)).toBe(expected);
  });

  it('probes once and keeps the first mark on the page root', () => {
    const root = document.createElement('html');
    let probes = 0;
    const probe = () => {
      probes += 1;
      return 'llvmpipe (LLVM 15.0.6, 256 bits)';
    };
    expect(markCompositing(root, probe)).toBe('software');
    expect(markCompositing(root, probe)).toBe('software');
    expect(root.getAttribute(COMPOSITING_ATTRIBUTE)).toBe('software');
    expect(probes).toBe(1);
  });
});
