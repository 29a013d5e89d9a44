// The page's side of the command bridge: window.__CORVEL__.invoke(command, args) returns a
// promise of the command's result. Calls travel as events on the document to the bridge's
// isolated script world, which alone can reach the host; frames of other origins and
// pages navigated elsewhere get neither this object nor that world.
(() => {
  if (Object.prototype.hasOwnProperty.call(window, '__CORVEL__')) {
    return;
  }
  const pending = new Map();
  let lastId = 0;

  document.addEventListener('corvel:reply', (event) => {
    if (typeof event.detail !== 'string') {
      return;
    }
    let reply;
    try {
      reply = JSON.parse(event.detail);
    } catch {
      return;
    }
    const call = pending.get(reply.id);
    if (!call) {
      return;
    }
    pending.delete(reply.id);
    if (reply.ok) {
      call.resolve(reply.value);
    } else {
      call.reject(new Error(String(reply.error)));
    }
  });

  const invoke = (command, args = {}) =>
    new Promise((resolve, reject) => {
      const id = ++lastId;
      let message;
      try {
        message = JSON.stringify({ id, cmd: String(command), args });
      } catch (error) {
        reject(error);
        return;
      }
      pending.set(id, { resolve, reject });
      document.dispatchEvent(new CustomEvent('corvel:invoke', { detail: message }));
    });

  Object.defineProperty(window, '__CORVEL__', {
    value: Object.freeze({ invoke }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
