// Address changes from outside the application (back and forward, a link elsewhere) reach the
// router through popstate. A screen may need to hear of one before the router draws it (to ask
// for what the new address shows, or to hold the router's hearing of it back until that is
// here). Listeners on the window run in the order they were added, the router's among them, and
// a screen comes long after the router; so one listener, added before the router is made, hands
// each change to the screens that asked first.

type Listener = (event: PopStateEvent) => void;

const listeners = new Set<Listener>();
let installed = false;

/** Puts the first listener in place; called before the router is made. */
export function hearAddressChangesFirst(): void {
  if (installed) return;
  installed = true;
  window.addEventListener(
    'popstate',
    (event) => {
      for (const listener of [...listeners]) {
        listener(event);
        // A listener that held the change back stopped it for everyone after it.
        if (event.cancelBubble) return;
      }
    },
    true,
  );
}

/** Hears each address change before the router does, until the returned function is called. */
export function beforeRouter(listener: Listener): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}
