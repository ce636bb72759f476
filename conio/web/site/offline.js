'use strict';
// After the first visit the page works offline: its service worker keeps
// the site (service_worker.js). It is registered once the page has loaded,
// so that filling its cache never competes with the first screen.
function kavlornOffline() {
  if (!('serviceWorker' in navigator)) return;
  const register = () => navigator.serviceWorker.register('service_worker.js').catch((error) => {
    console.warn('kavlorn works online only here:', error.message);
  });
  if (document.readyState === 'complete') register();
  else addEventListener('load', register);
}
