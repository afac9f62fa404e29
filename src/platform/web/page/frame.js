// The page's part: the frame (title bar, menu bar and the client area the canvas fills), its
// sizes, and how it is scaled and placed for the screen's density.

// The frame as index.html carries it (frame_shell.cpp prints it as the site is built), kept
// untouched from before the program takes it over: Escape takes the window away, and the
// program started again from the icon adopts a fresh copy of this one.
const carriedFrame = document.getElementById('frame-shell');
const frameAsCarried = carriedFrame && carriedFrame.cloneNode(true);

// Shows the carried frame again after a restart, inert until the program takes it over, as
// when the page first opened.
function putUpFrameShell() {
  if (frameAsCarried && !document.getElementById('frame-shell')) desktop.prepend(frameAsCarried.cloneNode(true));
}

// The program takes over the frame the page shows: it must be this window's, as the
// program describes it. Sizes are those of the unscaled window: the canvas's pixels for the
// client area, the page's own (CSS) pixels for the title bar, menu bar and border around it.
function adoptFrame(caption, outerWidth, outerHeight, canvasWidth, canvasHeight, menuCount) {
  if (frame) throw new Error('the window is already up');
  const element = document.getElementById('frame-shell');
  if (!element) throw new Error('the page carries no frame for the window');
  const title = element.querySelector('.title-bar h1');
  const canvas = element.querySelector('.client canvas');
  const menuBar = element.querySelector('[role=menubar]');
  if (!title || title.textContent !== caption || !canvas || canvas.width !== canvasWidth ||
      canvas.height !== canvasHeight || !menuBar || menuBar.children.length !== menuCount) {
    throw new Error('the frame the page carries is not the program\'s window');
  }
  // From here on the program's window: no longer the stand-in the stylesheet shows only
  // where it fits, nor inert.
  element.id = 'frame';
  element.inert = false;

  element.querySelector('.title-bar .close').addEventListener('click', () => input(null, closeProgram));
  canvas.addEventListener('pointerdown', rememberPointer);
  canvas.addEventListener('mousedown', press);
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  const client = canvas.parentElement;
  document.title = caption;

  frame = {
    element, menuBar, client, canvas,
    context: canvas.getContext('2d', { alpha: false }),
    menus: adoptMenus(element, menuBar),
    board: adoptBoard(element),
    outer: { width: outerWidth, height: outerHeight },
    // The border, title bar and menu bar, whose sizes the stylesheet fixes: measured once,
    // here, with the client area at the canvas's own size. The rest is computed.
    around: {
      width: element.offsetWidth - client.offsetWidth,
      height: element.offsetHeight - client.offsetHeight,
    },
    shown: false, // laid out for the screen: from showFrame on
  };
}

// Takes the window off the page, or the carried frame where the program never took it over
// (or stopped half way).
function takeDownFrame() {
  for (const element of desktop.querySelectorAll('.frame')) element.remove();
  frame = null;
}

// The frame's first layout is the page's first of Chinese text, for which the browser looks
// up a font that has it and loads it: in a fresh page that takes longer than the rest of
// the layout. Asked for while the program is being compiled, the font is ready when the
// frame is laid out. Any Chinese text does; the browser keeps the font for the page's life.
let frameFontLoaded = false;
function loadFrameFont() {
  if (frameFontLoaded) return;
  frameFontLoaded = true;
  const sample = make('span', { className: 'font-sample', 'aria-hidden': 'true' });
  sample.textContent = '游戏';
  desktop.append(sample);
  void sample.offsetWidth; // a layout, now
  sample.remove();
}

// Laid out once, as it shows: the program sets its size first. Where the page showed the
// carried frame, it is laid out just as this lays it out: the next paint shows it where it
// was.
function showFrame() {
  if (!frame) return;
  frame.shown = true;
  layOut();
  keepForOfflineAfterPaint();
}

function frameOuterSize() {
  return frame ? { ...frame.outer } : { width: 0, height: 0 };
}

function frameClientSize() {
  if (!frame) return { width: 0, height: 0 };
  const { outer, around } = frame;
  return { width: Math.max(0, outer.width - around.width), height: Math.max(0, outer.height - around.height) };
}

function setFrameOuterSize(width, height) {
  if (!frame) return;
  frame.outer = { width, height };
  if (frame.shown) layOut();
}

// The page is the screen the program has.
function screenSize() {
  const page = document.documentElement;
  return { width: page.clientWidth, height: page.clientHeight };
}

// Each canvas pixel becomes a block of whole device pixels: as many as the screen's
// density allows (2 at 200 %, 1 at 100 % and 150 %), fewer when the frame would not fit
// the page. A page too small for even one device pixel a pixel (a phone, upright or held
// sideways) gets the frame scaled down to fit both its width and its height, where the
// blocks cannot be whole.
function layOut() {
  if (!frame || !frame.shown) return;
  const density = window.devicePixelRatio || 1;
  const room = { width: document.documentElement.clientWidth, height: document.documentElement.clientHeight };
  const { width: clientWidth, height: clientHeight } = frameClientSize();
  const { around } = frame;
  const fits = (scale) => around.width + clientWidth * scale <= room.width &&
    around.height + clientHeight * scale <= room.height;
  let blocks = Math.max(1, Math.floor(density + 1e-6));
  while (blocks > 1 && !fits(blocks / density)) blocks -= 1;
  let scale = blocks / density;
  if (!fits(scale)) {
    scale = Math.max(0.05, Math.min((room.width - around.width) / clientWidth,
      (room.height - around.height) / clientHeight));
  }
  setCssSize(frame.client, clientWidth * scale, clientHeight * scale);
  // Scaled as a whole, not laid out at the scaled size: Chromium would round a fractional
  // size (544 x 2/3 page pixels at a density of 3) to whole page pixels and stretch it.
  frame.canvas.style.transform = scale === 1 ? '' : `scale(${scale})`;
  // The board's grid and the ring's canvas lie over the canvas, cell on disc.
  frame.board.grid.style.transform = frame.canvas.style.transform;
  frame.board.ring.style.transform = frame.canvas.style.transform;
  alignCanvas(density);
}

// Centred, the canvas may start halfway into a pixel, and every block would then straddle
// two. Chromium puts an element on whole page pixels, so the frame moves the canvas to a
// place that is a whole number of both page and device pixels: at a density of 1.5, every
// second page pixel.
function alignCanvas(density) {
  const style = frame.element.style;
  style.left = '0px';
  style.top = '0px';
  let step = 1;
  while (step < 8 && Math.abs(step * density - Math.round(step * density)) > 1e-6) step += 1;
  if (step === 8) step = 1;
  const box = frame.canvas.getBoundingClientRect();
  const nudge = (at) => Math.round(at / step) * step - at;
  style.left = `${nudge(box.left + window.scrollX)}px`;
  style.top = `${nudge(box.top + window.scrollY)}px`;
}

function setCssSize(element, width, height) {
  element.style.width = `${width}px`;
  element.style.height = `${height}px`;
}

// The screen's density changes with the browser's zoom and when the window moves to
// another screen; the width with every resize.
let densityQuery = null;
function watchDensity() {
  if (densityQuery) densityQuery.removeEventListener('change', onDensityChange);
  densityQuery = matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
  densityQuery.addEventListener('change', onDensityChange);
}
function onDensityChange() {
  watchDensity();
  layOut();
}
watchDensity();
window.addEventListener('resize', layOut);
