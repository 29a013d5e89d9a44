// The bridge's isolated-world half: the only script that can post to the host's message
// handler. It relays the page's calls and hands the replies back as events.
(() => {
  const channel = window.webkit.messageHandlers.corvel;
  const answer = (text) => document.dispatchEvent(new CustomEvent('corvel:reply', { detail: text }));

  document.addEventListener('corvel:invoke', (event) => {
    const message = event.detail;
    if (typeof message !== 'string') {
      return;
    }
    channel.postMessage(message).then(
      (reply) => answer(String(reply)),
      (error) => {
        let id = null;
        try {
          id = JSON.parse(message).id;
        } catch {
          // Not ours to answer.
          return;
        }
        answer(JSON.stringify({ id, ok: false, error: String((error && error.message) || error) }));
      },
    );
  });
})();
