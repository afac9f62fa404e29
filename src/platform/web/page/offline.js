// The page's part: play offline. Served over HTTP(S), once the frame has first been painted,
// the page names its web app manifest (so that it can be installed) and registers its
// service worker, which keeps the page's own files. Opened from disk it does neither: the
// page works as it always has, and the browser would refuse both.

let offlineArranged = false;

function keepForOffline() {
  if (offlineArranged || !/^https?:$/.test(location.protocol) || !('serviceWorker' in navigator)) return;
  offlineArranged = true;
  document.head.append(make('link', { rel: 'manifest', href: 'quenmar.webmanifest' }));
  // A page that cannot be kept (a private window, a browser that refuses) still plays.
  navigator.serviceWorker.register('service-worker.js').catch((error) => console.warn(error));
}

// After the frame's first paint: the next animation frame is that paint, and the task after
// it comes once it is on the screen.
function keepForOfflineAfterPaint() {
  requestAnimationFrame(() => setTimeout(keepForOffline));
}
