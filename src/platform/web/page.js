// The page around the program: the frame (title bar, menu bar, board canvas), the boxes,
// closing, and the icon that starts the program again. The program itself is quenmar.js,
// the game's core and drawing built by Emscripten; it calls in through `page` below and the
// page calls out through its exported functions (_quenmar_press, _quenmar_menu,
// _quenmar_close, _quenmar_exit_routines_run).
//
// window.quenmar is what the page keeps of the program for anyone to read: `running`,
// `exitStatus` (0 after closing, -1 after a fatal fault, null while it runs),
// `exitRoutinesRun` (how many exit routines the program says it ran, read once it has
// ended), `program` (the running module) and `start()` (what the icon does).
'use strict';

(() => {
  const quenmar = {
    running: false,
    exitStatus: null,
    exitRoutinesRun: null,
    program: null,
    start,
  };
  window.quenmar = quenmar;

  const desktop = document.getElementById('desktop');
  const launcher = document.getElementById('launcher');
  const boxes = {
    information: document.getElementById('information-box'),
    about: document.getElementById('about-box'),
    fatal: document.getElementById('fatal-box'),
  };

  let program = null;  // the running module, between start and the end of the program
  let frame = null;    // the window's elements while it is up
  let ending = false;  // a fatal fault is being shown: the program is finished

  // ---- Starting and ending the program ------------------------------------------------

  function start() {
    if (quenmar.running) return;
    quenmar.running = true;
    quenmar.exitStatus = null;
    quenmar.exitRoutinesRun = null;
    ending = false;
    pending.length = 0;
    busy = true; // until the program has started
    launcher.hidden = true;
    // A fresh instance each time: a new program, with its own state and memory. The object
    // handed over becomes the module; main() puts up the window through `page`.
    const module = { page, onAbort: (what) => fault(what) };
    quenmar.program = program = module;
    call(() => createQuenmar(module).catch((error) => fault(error)));
  }

  // The program has ended: closed (status 0) or stopped by a fatal fault (-1). How many exit
  // routines ran is the program's own count.
  function end(status) {
    quenmar.running = false;
    quenmar.exitStatus = status;
    quenmar.exitRoutinesRun = exitRoutinesRun();
    quenmar.program = program = null;
    pending.length = 0;
    closeMenus(false);
    whenClosed.clear();
    for (const dialog of Object.values(boxes)) {
      if (dialog.open) dialog.close();
    }
    if (frame) frame.element.remove();
    frame = null;
    document.title = 'Quenmar';
    launcher.hidden = false;
    launcher.focus();
    document.dispatchEvent(new CustomEvent('quenmar-exit', { detail: { status } }));
  }

  function exitRoutinesRun() {
    try {
      return program._quenmar_exit_routines_run();
    } catch (error) {
      return null; // a program that cannot say has not shown that none ran
    }
  }

  function closeProgram() {
    toProgram(() => program._quenmar_close());
    if (quenmar.running && !ending) end(0);
  }

  // Everything the page calls in the program goes through here: a trap, an abort or an
  // exception that the program did not handle is a fatal fault, like any other.
  function call(action) {
    try {
      return action();
    } catch (error) {
      // main() leaving with the runtime kept alive is not a fault.
      if (error === 'unwind') return undefined;
      fault(error);
      return undefined;
    }
  }

  // A fault of the program that reaches the event loop some other way than through call()
  // (an abort is thrown on after onAbort has named it, or a call came from elsewhere) is the
  // same fatal fault, shown once, not an error left in the console. Code resumed after a box
  // runs from a promise: its faults come as rejections nobody handled.
  window.addEventListener('error', (event) => {
    if (!quenmar.running || !/quenmar\.js$/.test(event.filename || '')) return;
    event.preventDefault();
    fault(event.error || event.message);
  });
  window.addEventListener('unhandledrejection', (event) => {
    if (!quenmar.running) return;
    event.preventDefault();
    if (event.reason !== 'unwind') fault(event.reason);
  });

  function fault(what) {
    if (ending || !quenmar.running) return;
    showFatalErrorDialog(faultMessage(what));
  }

  // The program's allocator stops it with "OOM" when memory cannot be had; anything else
  // is named as the browser gives it.
  function faultMessage(what) {
    if (what === 'OOM') return 'Out of memory: the game could not obtain the memory it needs.';
    const text = what instanceof Error ? `${what.name}: ${what.message}` : String(what);
    return `The game stopped on a fault: ${text}`;
  }

  // ---- Input ----------------------------------------------------------------------------

  // Every piece of input (a press on the canvas, a key, a menu opened or chosen, the close
  // button) goes through `input`, and the program is handed one at a time, as from a
  // desktop's event queue. Input that comes while the program cannot take it (before it has
  // started, or while it has not finished with the last one, a box it waits for included)
  // waits in `pending` and is handled in order once it can. Input while a box shows is the
  // box's: it never reaches the program, then or later.
  const pending = [];
  let busy = true;       // the program has been handed input and has not finished with it
  let draining = false;

  // The one place that decides whether the program takes input now.
  function takesInput() {
    return quenmar.running && !ending && !busy && !!frame;
  }

  function shownBox() {
    return Object.values(boxes).find((dialog) => dialog.open) || null;
  }

  // `handle` is run now or later; it returns true when it used the key or press, whose
  // browser default is then prevented (always, for input that has to wait).
  function input(event, handle) {
    if (!quenmar.running || ending || shownBox()) return;
    if (takesInput() && pending.length === 0) {
      if (handle() && event) event.preventDefault();
      return;
    }
    if (event && event.key !== 'Tab') event.preventDefault();
    pending.push(handle);
  }

  function drain() {
    if (draining) return;
    draining = true;
    try {
      while (pending.length > 0 && takesInput()) pending.shift()();
    } finally {
      draining = false;
    }
  }

  // Hands the program one input. It says when it has finished with it (inputHandled), at
  // once or, after waiting for a box, once it has gone on.
  function toProgram(action) {
    busy = true;
    call(action);
  }

  function inputHandled() {
    busy = false;
    // Not from inside the program, which is still returning: as soon as it has.
    queueMicrotask(drain);
  }

  // ---- The frame ------------------------------------------------------------------------

  // Sizes are those of the unscaled window: the canvas's pixels for the client area, the
  // page's own (CSS) pixels for the title bar, menu bar and border around it.
  function createFrame(caption, outerWidth, outerHeight, canvasWidth, canvasHeight) {
    if (frame) throw new Error('the window is already up');
    const element = make('section', { className: 'frame', 'aria-labelledby': 'frame-title' });
    element.style.visibility = 'hidden';

    const titleBar = make('div', { className: 'title-bar' });
    titleBar.append(make('img', { src: 'quenmar-16.png', alt: '', width: 16, height: 16 }));
    const title = make('h1', { id: 'frame-title' });
    title.textContent = caption;
    const close = make('button', { type: 'button', className: 'close', 'aria-label': '关闭' });
    close.textContent = '\u2715';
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

  // Laid out once, as it shows: the program sets its size first.
  function showFrame() {
    if (!frame) return;
    frame.shown = true;
    layOut();
    frame.element.style.visibility = '';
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

  // ---- The canvas ----------------------------------------------------------------------

  // Copies a rectangle of the backing image, made RGBA by the program, to the canvas: only
  // the rectangle that changed.
  function copyToCanvas(image, x, y) {
    if (frame) frame.context.putImageData(image, x, y);
  }

  function fillCanvas(red, green, blue) {
    if (!frame) return;
    frame.context.fillStyle = `rgb(${red}, ${green}, ${blue})`;
    frame.context.fillRect(0, 0, frame.canvas.width, frame.canvas.height);
  }

  // Chromium gives a mouse press whole page pixels but the pointer event before it the exact
  // place; on a scaled canvas the difference can be the neighbouring canvas pixel. A tap's
  // press comes after the finger has left, at a place the browser may have moved towards
  // the middle of the element; where the finger touched is the pointer event's.
  //
  // Where the page turns off the browser's double-tap zoom (as it does, so that a tap is not
  // held back), Chromium counts every tap as a first one; quick taps close together are
  // counted here instead, as a double-click is on the desktop.
  const DoubleTapTime = 500;    // milliseconds
  const DoubleTapDistance = 16; // page pixels
  let lastPointer = null;
  let lastTap = null;
  function rememberPointer(event) {
    const touch = event.pointerType === 'touch';
    let taps = 0;
    if (touch) {
      const again = lastTap && event.timeStamp - lastTap.time < DoubleTapTime &&
        Math.hypot(event.clientX - lastTap.x, event.clientY - lastTap.y) < DoubleTapDistance;
      taps = again ? lastTap.taps + 1 : 1;
      lastTap = { x: event.clientX, y: event.clientY, time: event.timeStamp, taps };
    }
    lastPointer = { x: event.clientX, y: event.clientY, touch, taps };
  }

  // A left press, or a tap. `detail` counts quick presses: the second of a double-click (2,
  // and 4...) is a double-click and reaches nothing; a third is a press again.
  function press(event) {
    event.preventDefault();
    if (event.button !== 0 || !frame) return;
    let { clientX, clientY } = event;
    let presses = event.detail;
    const samePlace = lastPointer && Math.abs(lastPointer.x - clientX) < 1 && Math.abs(lastPointer.y - clientY) < 1;
    if (lastPointer && (lastPointer.touch || samePlace)) {
      ({ x: clientX, y: clientY } = lastPointer);
      presses = Math.max(presses, lastPointer.taps);
    }
    lastPointer = null;
    if (presses >= 2 && presses % 2 === 0) return;
    const bounds = frame.canvas.getBoundingClientRect();
    const x = canvasPixel(clientX - bounds.left, bounds.width, frame.canvas.width);
    const y = canvasPixel(clientY - bounds.top, bounds.height, frame.canvas.height);
    const held = [event.ctrlKey, event.shiftKey, event.altKey].map(Number);
    input(event, () => toProgram(() => program._quenmar_press(x, y, ...held)));
  }

  // Truncated: a press anywhere on a scaled pixel's block lands on that pixel.
  function canvasPixel(offset, shownSize, pixels) {
    return Math.min(pixels - 1, Math.max(0, Math.floor((offset * pixels) / shownSize)));
  }

  // ---- The menu bar ----------------------------------------------------------------------

  // "游戏(&F)": the text with '&' taken out and the letter after it underlined.
  function accessText(element, text) {
    const at = text.indexOf('&');
    if (at < 0 || at + 1 >= text.length) {
      element.textContent = text;
      return '';
    }
    const letter = make('u');
    letter.textContent = text[at + 1];
    element.append(text.slice(0, at), letter, text.slice(at + 2));
    return text[at + 1].toLowerCase();
  }

  function addMenuEntry(title, itemTitle, command) {
    if (!frame) return;
    const index = frame.menus.length;
    const entry = make('div', {
      role: 'menuitem', className: 'menu-title', tabIndex: index === 0 ? 0 : -1, id: `menu-title-${index}`,
      'aria-haspopup': 'menu', 'aria-expanded': 'false',
    });
    const letter = accessText(entry, title);
    // Named by its text as shown: a browser reads the underlined letter as a word of its own.
    entry.setAttribute('aria-label', entry.textContent);
    if (letter) entry.setAttribute('aria-keyshortcuts', `Alt+${letter.toUpperCase()}`);
    const popup = make('div', {
      role: 'menu', className: 'menu', tabIndex: -1, id: `menu-${index}`,
      'aria-labelledby': entry.id,
    });
    popup.hidden = true;
    entry.setAttribute('aria-controls', popup.id);
    const item = make('div', { role: 'menuitem', className: 'menu-item', tabIndex: -1 });
    const itemLetter = accessText(item, itemTitle);
    item.setAttribute('aria-label', item.textContent);
    if (itemLetter) item.setAttribute('aria-keyshortcuts', itemLetter.toUpperCase());
    popup.append(item);
    frame.menuBar.append(entry);
    frame.element.append(popup);

    entry.addEventListener('mousedown', (event) => {
      event.preventDefault();
      if (event.button !== 0) return;
      input(event, () => {
        if (openMenu === index) closeMenus(false);
        else openMenuAt(index, false);
      });
    });
    entry.addEventListener('mouseenter', () => {
      if (openMenu >= 0 && openMenu !== index) openMenuAt(index, false);
    });
    item.addEventListener('mousedown', (event) => event.preventDefault());
    item.addEventListener('click', () => input(null, () => choose(index)));
    item.addEventListener('mouseenter', () => item.focus());
    frame.menus.push({ entry, popup, item, letter, itemLetter, command });
  }

  let openMenu = -1;

  function menuBarActive() {
    return !!frame && frame.menus.some((menu) => menu.entry === document.activeElement);
  }

  // Opened from the keyboard, the menu's item is highlighted at once; from the mouse, only
  // once the pointer or an arrow key reaches it.
  function openMenuAt(index, fromKeyboard) {
    closeMenus(false);
    const menu = frame.menus[index];
    openMenu = index;
    menu.entry.setAttribute('aria-expanded', 'true');
    menu.entry.classList.add('open');
    const place = menu.entry.getBoundingClientRect();
    const inside = frame.element.getBoundingClientRect();
    menu.popup.style.left = `${place.left - inside.left - frame.element.clientLeft}px`;
    menu.popup.style.top = `${place.bottom - inside.top - frame.element.clientTop}px`;
    menu.popup.hidden = false;
    (fromKeyboard ? menu.item : menu.popup).focus();
  }

  // Closes the open menu; the menu bar keeps the keyboard when asked to.
  function closeMenus(keepMenuBar) {
    if (!frame) return;
    const was = openMenu;
    openMenu = -1;
    for (const menu of frame.menus) {
      menu.popup.hidden = true;
      menu.entry.setAttribute('aria-expanded', 'false');
      menu.entry.classList.remove('open');
    }
    if (keepMenuBar && was >= 0) frame.menus[was].entry.focus();
    else if (frame.element.contains(document.activeElement)) frame.menuBar.focus();
  }

  // The item's command runs once its menu has closed, as the input that chose it: what
  // comes after waits for it.
  function choose(index) {
    const { command } = frame.menus[index];
    closeMenus(false);
    toProgram(() => program._quenmar_menu(command));
  }

  // A press outside an open menu closes it and goes no further, as on the desktop.
  document.addEventListener('mousedown', (event) => {
    if (!frame || openMenu < 0) return;
    const menu = frame.menus[openMenu];
    if (menu.popup.contains(event.target) || frame.menuBar.contains(event.target)) return;
    event.preventDefault();
    event.stopPropagation();
    closeMenus(false);
  }, true);

  // ---- Keys ----------------------------------------------------------------------------

  let altAlone = false;

  // What of a key event the page goes on: a key that has to wait is handled as it was.
  function keyOf(event) {
    const letter = event.key.length === 1 ? event.key.toLowerCase() : '';
    return {
      key: event.key,
      letter: /^Key[A-Z]$/.test(event.code) ? event.code.slice(3).toLowerCase() : letter,
      ctrlKey: event.ctrlKey, shiftKey: event.shiftKey, altKey: event.altKey,
    };
  }

  document.addEventListener('keydown', (event) => {
    const box = shownBox();
    if (box) {
      boxKey(event, box);
      return;
    }
    const key = keyOf(event);
    input(event, () => keyDown(key));
  });

  document.addEventListener('keyup', (event) => {
    if (event.key !== 'Alt') return;
    input(event, altUp);
  });
  document.addEventListener('mousedown', () => { altAlone = false; }, true);

  // Returns true when the key was used.
  function keyDown(key) {
    altAlone = key.key === 'Alt' && !key.ctrlKey && !key.shiftKey;
    // Alt with a menu's letter opens that menu, wherever the keyboard is.
    if (key.altKey && !key.ctrlKey && !key.shiftKey && key.letter) {
      const index = frame.menus.findIndex((menu) => menu.letter === key.letter);
      if (index < 0) return false;
      openMenuAt(index, true);
      return true;
    }
    if (openMenu >= 0) return menuKey(key);
    if (menuBarActive()) return menuBarKey(key);
    const held = key.ctrlKey || key.shiftKey || key.altKey;
    if (key.key !== 'Escape' || held) return false;
    closeProgram();
    return true;
  }

  // Alt pressed and let go on its own puts the keyboard in the menu bar, and takes it out.
  function altUp() {
    if (!altAlone) return false;
    altAlone = false;
    if (openMenu >= 0 || menuBarActive()) closeMenus(false);
    else if (frame.menus.length > 0) frame.menus[0].entry.focus();
    return true;
  }

  function menuKey(key) {
    const count = frame.menus.length;
    const menu = frame.menus[openMenu];
    switch (key.key) {
      case 'ArrowDown':
      case 'ArrowUp':
      case 'Home':
      case 'End':
        menu.item.focus();
        break;
      case 'ArrowLeft':
        openMenuAt((openMenu + count - 1) % count, true);
        break;
      case 'ArrowRight':
        openMenuAt((openMenu + 1) % count, true);
        break;
      case 'Enter':
      case ' ':
        if (document.activeElement === menu.item) choose(openMenu);
        break;
      case 'Escape':
        closeMenus(true);
        break;
      case 'Tab':
        break; // the keyboard stays in the open menu
      default:
        if (!key.letter || key.letter !== menu.itemLetter || key.ctrlKey || key.altKey) return false;
        choose(openMenu);
    }
    return true;
  }

  function menuBarKey(key) {
    const count = frame.menus.length;
    const at = frame.menus.findIndex((menu) => menu.entry === document.activeElement);
    switch (key.key) {
      case 'ArrowLeft':
        frame.menus[(at + count - 1) % count].entry.focus();
        break;
      case 'ArrowRight':
        frame.menus[(at + 1) % count].entry.focus();
        break;
      case 'ArrowDown':
      case 'ArrowUp':
      case 'Enter':
      case ' ':
        openMenuAt(at, true);
        break;
      case 'Escape':
        closeMenus(false);
        break;
      default: {
        const index = key.letter ? frame.menus.findIndex((menu) => menu.letter === key.letter) : -1;
        if (index < 0) return false;
        openMenuAt(index, true);
      }
    }
    return true;
  }

  // ---- Boxes ---------------------------------------------------------------------------

  // Shows a modal dialog and settles when it has closed, by its OK or close button, Enter,
  // Space or Escape. The rest of the page is inert meanwhile. The program waiting on it goes
  // on in the same task as the key or press that closed it, before any other input.
  function showBox(dialog) {
    return new Promise((resolve) => openBox(dialog, resolve));
  }

  // What each open box does once closed.
  const whenClosed = new Map();

  function openBox(dialog, then) {
    closeMenus(false);
    whenClosed.set(dialog, then);
    dialog.showModal();
    dialog.querySelector('.ok').focus();
  }

  function closeBox(dialog) {
    const then = whenClosed.get(dialog);
    whenClosed.delete(dialog);
    if (dialog.open) dialog.close();
    // The keyboard goes back to the window, as it does when a desktop box closes.
    if (frame) frame.menuBar.focus();
    if (then) then();
  }

  // Enter and Escape close the box whichever of its parts has the keyboard; any other key
  // is its buttons' or nobody's.
  function boxKey(event, dialog) {
    if (event.key !== 'Enter' && event.key !== 'Escape') return;
    event.preventDefault();
    closeBox(dialog);
  }

  function setBoxText(dialog, text, title) {
    dialog.querySelector('.box-title').textContent = title;
    dialog.querySelector('.box-text').textContent = text;
  }

  function showInformationDialog(text, title) {
    if (!frame || ending) return Promise.resolve();
    setBoxText(boxes.information, text, title);
    return showBox(boxes.information);
  }

  // The application's name, the extra text if it says anything, and the lines of the
  // platform the game runs on: here the browser and its system.
  function showAboutDialog(name, extra) {
    if (!frame || ending) return Promise.resolve();
    const dialog = boxes.about;
    dialog.querySelector('.box-title').textContent = `关于 ${name}`;
    dialog.querySelector('.box-name').textContent = name;
    const lines = [extra.trim(), ...platformLines()].filter((line) => line !== '');
    dialog.querySelector('.box-text').textContent = lines.join('\n');
    return showBox(dialog);
  }

  function platformLines() {
    const agent = navigator.userAgent;
    const data = navigator.userAgentData;
    let browser = '';
    if (data && data.brands) {
      const known = data.brands.filter((brand) => !/not.?a.?brand/i.test(brand.brand));
      const chosen = known.find((brand) => brand.brand !== 'Chromium') || known[0];
      if (chosen) browser = `${chosen.brand} ${chosen.version}`;
    }
    if (!browser) {
      const found = /(Firefox|Edg|OPR|Chrome|Version)\/([\d.]+)/.exec(agent);
      if (found) {
        const names = { Edg: 'Microsoft Edge', OPR: 'Opera', Version: 'Safari' };
        browser = `${names[found[1]] || found[1]} ${found[2]}`;
      }
    }
    const system = (data && data.platform) || (/\(([^;)]+)/.exec(agent) || [])[1] || '';
    return [browser || agent, system];
  }

  // Names the fault; once closed, the program has stopped for good: exit status -1 and no
  // exit routines. The program does not wait for it: it stops as soon as it has asked.
  function showFatalErrorDialog(message) {
    if (ending) return;
    ending = true;
    pending.length = 0;
    const dialog = boxes.fatal;
    setBoxText(dialog, message, 'Quenmar');
    // A box the program waited for wakes nothing now.
    for (const other of Object.values(boxes)) {
      if (other.open) other.close();
    }
    whenClosed.clear();
    openBox(dialog, () => end(-1));
  }

  for (const dialog of Object.values(boxes)) {
    for (const button of dialog.querySelectorAll('.ok, .close')) {
      button.addEventListener('click', () => closeBox(dialog));
    }
    // Closed some other way (the browser's own close request): the same as by its buttons.
    dialog.addEventListener('close', () => {
      if (!dialog.open) closeBox(dialog);
    });
    // A press beside the box, or on its face, leaves OK with the keyboard, as on the desktop.
    dialog.addEventListener('mousedown', (event) => {
      if (!event.target.closest('button')) event.preventDefault();
    });
  }
  launcher.addEventListener('click', start);

  // ---- Helpers -------------------------------------------------------------------------

  function make(tag, properties = {}) {
    const element = document.createElement(tag);
    for (const [name, value] of Object.entries(properties)) {
      if (name in element && !name.includes('-')) element[name] = value;
      else element.setAttribute(name, value);
    }
    return element;
  }

  // What the program calls (see src/platform/web/*.cpp).
  const page = {
    createFrame, addMenuEntry, showFrame, frameSize, setFrameOuterSize, screenSize, copyToCanvas, fillCanvas,
    showInformationDialog, showAboutDialog, showFatalErrorDialog, inputHandled,
  };

  start();
})();
