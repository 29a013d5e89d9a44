// Whether the engine composites the window in software. A backdrop blur is cheap on a GPU, but a
// software compositor blurs the whole window again in every frame that changes the dialog above
// it, so there the overlays keep their dim and drop the blur, and the shadows spread less (rules
// in styles.css, keyed on the mark this module puts on the page root). The desktop host marks
// the page itself before this module runs where it paints in software: WebKit names every
// WebGL renderer "Apple GPU".

export type Compositing = 'gpu' | 'software';

/** The page root's attribute that the overlays' styles read. */
export const COMPOSITING_ATTRIBUTE = 'data-compositing';

// Rasterisers that draw on the CPU, by the names their drivers report through WebGL.
const SOFTWARE_RENDERERS =
  /swiftshader|llvmpipe|lavapipe|softpipe|software|basic render driver|gdi generic/i;

/**
 * How a WebGL renderer string composites; `null` (no WebGL at all) counts as software. An
 * unnamed or masked renderer ("WebKit WebGL") is taken to be a GPU: the blur is the look, and it
 * gives way only where we know it costs.
 */
export function compositingOf(renderer: string | null): Compositing {
  if (renderer === null) return 'software';
  return SOFTWARE_RENDERERS.test(renderer) ? 'software' : 'gpu';
}

/** The renderer a WebGL context reports (unmasked where the engine allows), or null without WebGL. */
export function webglRenderer(doc: Document = document): string | null {
  let gl: WebGLRenderingContext | null = null;
  try {
    gl = doc.createElement('canvas').getContext('webgl');
  } catch {
    return null;
  }
  if (!gl) return null;
  try {
    const info = gl.getExtension('WEBGL_debug_renderer_info');
    const name: unknown = gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER);
    return typeof name === 'string' ? name : '';
  } finally {
    // The probe's context would otherwise hold a driver context until it is collected.
    gl.getExtension('WEBGL_lose_context')?.loseContext();
  }
}

/** Marks the page root once with how the engine composites; later calls keep the first mark. */
export function markCompositing(
  root: HTMLElement = document.documentElement,
  probe: () => string | null = () => webglRenderer(root.ownerDocument),
): Compositing {
  const known = root.getAttribute(COMPOSITING_ATTRIBUTE);
  if (known === 'gpu' || known === 'software') return known;
  const compositing = compositingOf(probe());
  root.setAttribute(COMPOSITING_ATTRIBUTE, compositing);
  return compositing;
}

/**
 * Probes once the page is idle after start (a WebGL context takes some 20 ms to create in
 * software, which must not hold up the first paint); engines without idle callbacks wait a moment.
 */
export function markCompositingWhenIdle(root: HTMLElement = document.documentElement): void {
  const run = () => {
    markCompositing(root);
  };
  if (typeof window.requestIdleCallback === 'function') {
    window.requestIdleCallback(run, { timeout: 2000 });
  } else {
    window.setTimeout(run, 500);
  }
}
