// Registers the service worker that keeps the game playable offline.
// Browsers allow service workers only in secure contexts (https, or localhost
// and 127.0.0.1); elsewhere, e.g. plain http to a computer on the local
// network, the game still runs, it just needs the network every time.
(() => {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;

  const register = () => {
    navigator.serviceWorker.register('sw.js', {scope: './'}).catch((error) => {
      // Not an error of the game: it runs on without offline support.
      console.warn('starfall: no offline support:', error && error.message ? error.message : error);
    });
  };

  // The worker downloads every file of the site when it installs; waiting
  // for the game's first frame keeps that out of the way of the first start.
  let registered = false;
  const once = () => {
    if (registered) return;
    registered = true;
    register();
  };
  window.addEventListener('load', () => {
    const ready = window.starfall && window.starfall.ready;
    if (ready && typeof ready.then === 'function') ready.then(once, once);
    else once();
  });
})();
