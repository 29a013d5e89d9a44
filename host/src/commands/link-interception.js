// Link interception, injected into the host's page with the command bridge: a click on an
// external link that would open a new window (target="_blank", or Ctrl/Shift held) goes to
// the system's handler (browser, mail client, dialler) through plugin:opener|open_url, so
// the window stays where it was. Every other click behaves as in a browser. Listening on
// the document in the bubbling phase lets the page's own handlers cancel a click first.
(() => {
  const external = new Set(['http:', 'https:', 'mailto:', 'tel:']);

  document.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) {
      return;
    }
    const anchor = event
      .composedPath()
      .find((node) => node instanceof HTMLAnchorElement && node.hasAttribute('href'));
    if (!anchor) {
      return;
    }
    if (anchor.target !== '_blank' && !event.ctrlKey && !event.shiftKey) {
      return;
    }
    let url;
    try {
      url = new URL(anchor.href);
    } catch {
      return;
    }
    if (!external.has(url.protocol)) {
      return;
    }
    event.preventDefault();
    window.__CORVEL__.invoke('plugin:opener|open_url', { url: url.href }).catch((error) => {
      console.error('Corvel CRM could not open', url.href, error);
    });
  });
})();
