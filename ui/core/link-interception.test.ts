// The host's link-interception script (injected into the desktop page with the command
// bridge), run against a real DOM: which clicks go to the system's handler.
import interception from '../../host/src/commands/link-interception.js?raw';
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

type Invoke = (command: string, args?: Record<string, unknown>) => Promise<unknown>;
let invoke: ReturnType<typeof vi.fn<Invoke>>;

beforeAll(() => {
  // The host injects the script once per page, at document start.
  new Function(interception)();
});

beforeEach(() => {
  document.body.innerHTML = '';
  invoke = vi.fn<Invoke>(() => Promise.resolve(null));
  window.__CORVEL__ = { invoke };
});

interface Case {
  name: string;
  href?: string;
  target?: string;
  click?: MouseEventInit;
  opens: boolean;
}

const cases: Case[] = [
  { name: 'target=_blank https', href: 'https://example.com/a?b=1', target: '_blank', opens: true },
  { name: 'target=_blank http', href: 'http://example.com/', target: '_blank', opens: true },
  {
    name: 'target=_blank mailto',
    href: 'mailto:wanjiru@savannahome.co.ke',
    target: '_blank',
    opens: true,
  },
  { name: 'tel with Ctrl', href: 'tel:+254700000000', click: { ctrlKey: true }, opens: true },
  { name: 'https with Ctrl', href: 'https://example.com/', click: { ctrlKey: true }, opens: true },
  {
    name: 'https with Shift',
    href: 'https://example.com/',
    click: { shiftKey: true },
    opens: true,
  },
  { name: 'https in the same window', href: 'https://example.com/', opens: false },
  { name: 'target=_self https', href: 'https://example.com/', target: '_self', opens: false },
  {
    name: 'with Meta',
    href: 'https://example.com/',
    target: '_blank',
    click: { metaKey: true },
    opens: false,
  },
  {
    name: 'with Alt',
    href: 'https://example.com/',
    target: '_blank',
    click: { altKey: true },
    opens: false,
  },
  {
    name: 'middle button',
    href: 'https://example.com/',
    target: '_blank',
    click: { button: 1 },
    opens: false,
  },
  { name: 'file: link', href: 'file:///etc/passwd', target: '_blank', opens: false },
  {
    name: 'file: link with Ctrl',
    href: 'file:///etc/passwd',
    click: { ctrlKey: true },
    opens: false,
  },
  { name: 'javascript: link', href: 'javascript:void(0)', target: '_blank', opens: false },
  {
    name: 'the app’s own scheme',
    href: 'corvel://localhost/index.html',
    target: '_blank',
    opens: false,
  },
  { name: 'anchor without href', target: '_blank', opens: false },
];

function anchor({ href, target }: Pick<Case, 'href' | 'target'>): HTMLAnchorElement {
  const a = document.createElement('a');
  if (href !== undefined) a.setAttribute('href', href);
  if (target !== undefined) a.target = target;
  const label = document.createElement('span');
  label.textContent = 'link';
  a.append(label);
  document.body.append(a);
  return a;
}

function click(target: Element, init: MouseEventInit = {}): boolean {
  // dispatchEvent is false when the click was cancelled.
  return !target.dispatchEvent(
    new MouseEvent('click', { bubbles: true, cancelable: true, button: 0, ...init }),
  );
}

describe('link interception', () => {
  it.each(cases)('$name → opened by the system: $opens', (c) => {
    const a = anchor(c);
    const cancelled = click(a.querySelector('span') ?? a, c.click);
    expect(cancelled).toBe(c.opens);
    if (c.opens) {
      expect(invoke).toHaveBeenCalledExactlyOnceWith('plugin:opener|open_url', { url: a.href });
    } else {
      expect(invoke).not.toHaveBeenCalled();
    }
  });

  it('leaves a click the page has already cancelled alone', () => {
    const a = anchor({ href: 'https://example.com/', target: '_blank' });
    a.addEventListener('click', (event) => event.preventDefault());
    click(a);
    expect(invoke).not.toHaveBeenCalled();
  });

  it('keeps the page going when the host refuses', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    invoke.mockRejectedValueOnce(new Error('refused'));
    expect(click(anchor({ href: 'https://example.com/', target: '_blank' }))).toBe(true);
    await vi.waitFor(() => expect(error).toHaveBeenCalled());
  });
});
