import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createOpenHold, createPopHold, type PopHold } from '@/features/inbox/pop-hold';

// The router's side: a listener after the hold's own, as the router's is.
let heard: string[];
const router = () => heard.push(window.location.hash);
let hold: PopHold;
const holding = (event: Event, until: Promise<unknown>) => {
  if (!hold.replaying) hold.hold(event, until);
};

function pop(hash: string, until: Promise<unknown>): void {
  window.history.pushState(null, '', hash);
  const listener = (event: Event) => holding(event, until);
  window.addEventListener('popstate', listener, { capture: true, once: true });
  window.dispatchEvent(new PopStateEvent('popstate'));
}

beforeEach(() => {
  // Each case starts on a thread, so a move to another screen is a change of address.
  window.history.pushState(null, '', '#/app/inbox/c1');
  heard = [];
  hold = createPopHold(150);
  window.addEventListener('popstate', router);
});

afterEach(() => {
  window.removeEventListener('popstate', router);
  vi.useRealTimers();
});

describe('holding an address change back for its thread', () => {
  it('tells the router once the thread is here, once, at the address as it stands', async () => {
    let arrive = () => undefined as void;
    pop('#/app/inbox/c2', new Promise<void>((done) => (arrive = done)));
    expect(heard).toEqual([]);
    arrive();
    await vi.waitFor(() => expect(heard).toEqual(['#/app/inbox/c2']));
    await Promise.resolve();
    expect(heard).toEqual(['#/app/inbox/c2']);
  });

  it('tells the router when the thread fails to come, and when the wait runs out', async () => {
    pop('#/app/inbox/c3', Promise.reject(new Error('unavailable')));
    await vi.waitFor(() => expect(heard).toEqual(['#/app/inbox/c3']));

    vi.useFakeTimers();
    pop('#/app/inbox/c4', new Promise(() => undefined));
    vi.advanceTimersByTime(149);
    expect(heard).toEqual(['#/app/inbox/c3']);
    vi.advanceTimersByTime(1);
    expect(heard).toEqual(['#/app/inbox/c3', '#/app/inbox/c4']);
  });

  it('lets a later change take the place of one still waiting', async () => {
    let first = () => undefined as void;
    pop('#/app/inbox/c2', new Promise<void>((done) => (first = done)));
    pop('#/app/inbox/c3', Promise.resolve());
    await vi.waitFor(() => expect(heard).toEqual(['#/app/inbox/c3']));
    first();
    await Promise.resolve();
    expect(heard).toEqual(['#/app/inbox/c3']);
  });

  it('stays quiet when the application has moved on by itself meanwhile', async () => {
    let arrive = () => undefined as void;
    pop('#/app/inbox/c2', new Promise<void>((done) => (arrive = done)));
    window.history.pushState(null, '', '#/app/orders');
    arrive();
    await Promise.resolve();
    await Promise.resolve();
    expect(heard).toEqual([]);
  });
});

describe('holding an open from the screen back for its thread', () => {
  it('goes only to the latest open, at once when there is nothing to wait for', async () => {
    const hold = createOpenHold(150);
    const went: string[] = [];
    let c2 = () => undefined as void;
    hold(new Promise<void>((done) => (c2 = done)), () => went.push('c2'));
    hold(new Promise(() => undefined), () => went.push('c3'));
    hold(null, () => went.push('c4'));
    expect(went).toEqual(['c4']);
    c2();
    await Promise.resolve();
    expect(went).toEqual(['c4']);

    vi.useFakeTimers();
    hold(new Promise(() => undefined), () => went.push('c5'));
    vi.advanceTimersByTime(150);
    expect(went).toEqual(['c4', 'c5']);
  });

  it('drops an open once the person has gone elsewhere meanwhile', async () => {
    const hold = createOpenHold(150);
    const went: string[] = [];
    let arrive = () => undefined as void;
    hold(new Promise<void>((done) => (arrive = done)), () => went.push('c2'));
    window.history.pushState(null, '', '#/app/orders');
    arrive();
    await Promise.resolve();
    await Promise.resolve();
    expect(went).toEqual([]);
  });
});
