// The page's part: the frame (title bar, menu bar and the client area the canvas fills), its
// sizes, and how it is scaled and placed for the screen's density.

// Sizes are those of the unscaled window: the canvas's pixels for the client area, the
// page's own (CSS) pixels for the title bar, menu bar and border around it.
function createFrame(caption, outerWidth, outerHeight, canvasWidth, canvasHeight) {
  if (frame) throw new Error('the window is already up');
  const element = make('section', { className: 'frame', 'aria-labelledby': 'frame-title' });
  // Hidden, and out of the way of the frame index.html shows until then, until it is shown.
  element.style.visibility = 'hidden';
  element.style.position = 'absolute';

  const titleBar = make('div', { className: 'title-bar' });
  titleBar.append(make('img', { src: 'quenmar-16.png', alt: '', width: 16, height: 16 }));
  const title = make('h1', { id: 'frame-title' });
  title.textContent = caption;
  const close = make('button', { type: 'button', className: 'close', 'aria-label': '关闭' });
  close.addEventListener('click', () => input(null, closeProgram));
  titleBar.append(title, close);

  // The menu bar holds the keyboard when nothing in the window does (as the window itself
  // would on the desktop): it comes before the title bar, so that Tab reaches it first.
  const menuBar = make('div', { className: 'menu-bar', role: 'menubar', 'aria-label': '菜单栏', tabIndex: -1 });
  const client = make('div', { className: 'client' });
  const canvas = make('canvas', {
    width: canvasWidth, height: canvasHeight, id: '画板1', role: 'img', 'aria-label': '棋盘',
  });
  canvas.addEventListener('pointerdown', rememberPointer);
  canvas.addEventListener('mousedown', press);
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  client.append(canvas);
  element.append(menuBar, titleBar, client);
  desktop.append(element);
  document.title = caption;

  frame = {
    element, menuBar, client, canvas,
    context: canvas.getContext('2d', { alpha: false }),
    menus: [],
    outer: { width: outerWidth, height: outerHeight },
    // The border, title bar and menu bar, whose sizes the stylesheet fixes: measured once,
    // here, with the client area at the canvas's own size. The rest is computed.
    around: {
      width: element.offsetWidth - client.offsetWidth,
      height: element.offsetHeight - client.offsetHeight,
    },
    shown: false,
  };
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

// Laid out once, as it shows: the program sets its size first. It takes the place of the
// frame index.html drew from the same description (where the page lays it out just as this
// one), in the same task: the next paint shows this frame where that one was.
function showFrame() {
  if (!frame) return;
  removeFrameShell();
  frame.shown = true;
  frame.element.style.position = '';
  layOut();
  frame.element.style.visibility = '';
  keepForOfflineAfterPaint();
}

function removeFrameShell() {
  const shell = document.getElementById('frame-shell');
  if (shell) shell.remove();
}

// 0 and 1: the outer width and height; 2 and 3: the client area's.
function frameSize(which) {
  if (!frame) return 0;
  const { outer, around } = frame;
  return [outer.width, outer.height,
    Math.max(0, outer.width - around.width), Math.max(0, outer.height - around.height)][which];
}

function setFrameOuterSize(width, height) {
  if (!frame) return;
  frame.outer = { width, height };
  if (frame.shown) layOut();
}

// The page is the screen the program has. 0: its width, 1: its height.
function screenSize(which) {
  const page = document.documentElement;
  return which === 0 ? page.clientWidth : page.clientHeight;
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
  const clientWidth = frameSize(2);
  const clientHeight = frameSize(3);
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
