// The router hears of an address changed from outside the screen (back and forward, a link
// elsewhere) through popstate. When that address names a thread being read ahead, the router is
// told once the thread is here, or after a short wait: it then draws the new address once, thread
// and all, instead of drawing it empty, painting that, and drawing it again. Where the page is
// painted in software each of those paints is a repaint of most of the window.

/** The longest an address change is held back for its thread: about a click's worth of time. */
export const POP_HOLD_MS = 150;

/**
 * Opening a thread (a card, a key, an address changed from outside) waits for it: `go` (the
 * navigation) runs once `until` (the thread's read) settles or the wait runs out, or at once
 * when there is nothing to wait for (null). Of several opens only the latest goes, so the screen
 * ends where the person ended; and none goes once the address has changed meanwhile (the person
 * went elsewhere).
 */
export function createOpenHold(limitMs = POP_HOLD_MS) {
  let latest = 0;
  return (until: Promise<unknown> | null, go: () => void): void => {
    const mine = ++latest;
    if (until === null) {
      go();
      return;
    }
    const from = window.location.href;
    const run = () => {
      clearTimeout(timer);
      if (mine !== latest || window.location.href !== from) return;
      latest += 1; // gone: neither the read nor the timer runs it again
      go();
    };
    const timer = setTimeout(run, limitMs);
    until.then(run, run);
  };
}

/** The inbox's one hold for opens from the screen: cards and keys share it. */
export const holdOpen = createOpenHold();

export interface PopHold {
  /** True while the hold sends a held popstate on, so its own listener lets it pass. */
  readonly replaying: boolean;
  /**
   * Keeps `event` (a popstate) from the listeners after this one and sends a popstate on, for
   * the address as it then stands, once the thread is here (`createOpenHold`).
   */
  hold(event: Event, until: Promise<unknown>): void;
}

export function createPopHold(limitMs = POP_HOLD_MS): PopHold {
  const open = createOpenHold(limitMs);
  let replaying = false;
  return {
    get replaying() {
      return replaying;
    },
    hold(event, until) {
      event.stopImmediatePropagation();
      open(until, () => {
        replaying = true;
        try {
          window.dispatchEvent(new PopStateEvent('popstate', { state: window.history.state }));
        } finally {
          replaying = false;
        }
      });
    },
  };
}
