'use strict';
// After the first visit the page works offline: its service worker keeps
// the site (service_worker.js). The page registers it once the first screen
// is drawn, so that filling its cache never competes with the start.
function kavlornOffline() {
  if (!('serviceWorker' in navigator)) return;
  navigator.serviceWorker.register('service_worker.js').catch((error) => {
    console.warn('kavlorn works online only here:', error.message);
  });
}
