// Loads the program once the page has painted the window index.html shows. quenmar.js has
// been fetched meanwhile (the preload), but run earlier its evaluation and start would hold
// that first paint back by a frame or two. Where the window is not shown (the page lays the
// program's out otherwise) the program is loaded at once. Written into index.html as the
// site is built; the security policy names it by its hash.
(() => {
  let loaded = false;
  const load = () => {
    if (loaded) return;
    loaded = true;
    document.body.append(Object.assign(document.createElement('script'), { src: 'quenmar.js' }));
  };
  const shell = document.getElementById('frame-shell');
  if (!shell || getComputedStyle(shell).display === 'none') {
    load();
    return;
  }
  // A browser that cannot say when it has painted: after the next frame. And a paint that
  // never comes (a page opened in the background) does not keep the program away for long.
  setTimeout(load, 1000);
  if (!window.PerformanceObserver || !(PerformanceObserver.supportedEntryTypes || []).includes('paint')) {
    requestAnimationFrame(() => setTimeout(load));
    return;
  }
  const painted = new PerformanceObserver((list) => {
    if (list.getEntriesByName('first-contentful-paint').length === 0) return;
    painted.disconnect();
    load();
  });
  painted.observe({ type: 'paint', buffered: true });
})();
