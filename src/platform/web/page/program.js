// The page around the program: the frame (title bar, menu bar, board canvas), the boxes,
// closing, and the icon that starts the program again. The program itself is the game's core
// and drawing built by Emscripten (createQuenmar); these parts are joined after it into
// quenmar.js, inside one function, in the order src/platform/web/CMakeLists.txt lists them
// (QUENMAR_WEB_SCRIPT_PARTS). docs/page.md follows each kind of input through them.
//
// This part: the table of what the program calls, the program's life from start to end,
// and its faults.
//
// window.quenmar is what the page keeps of the program for anyone to read: `running` (from
// start until the program has ended: any input state but ended), `exitStatus` (0 after
// closing, -1 after a fatal fault, null while it runs), `exitRoutinesRun` (how many exit
// routines the program says it ran, read once it has ended), `program` (the running module)
// and `start()` (what the icon does).

// What the program calls (src/platform/web/*.cpp, each through the function of the same
// name there), and where each is:
//   frame.js   adoptFrame, showFrame, frameOuterSize, frameClientSize, setFrameOuterSize,
//              screenSize
//   canvas.js  copyToCanvas, fillCanvas
//   board.js   moveBoardFocus, nameBoardCell, tellBoardNews
//   boxes.js   showInformationDialog, showAboutDialog (the program waits for these two),
//              showFatalErrorDialog
//   input.js   inputHandled (the program has finished with the last input, and painted)
// What the page calls in the program: _quenmar_press (canvas.js), _quenmar_key (board.js),
// _quenmar_menu (menus.js),
// _quenmar_close and _quenmar_exit_routines_run (here).
const page = {
  adoptFrame, showFrame, frameOuterSize, frameClientSize, setFrameOuterSize, screenSize,
  copyToCanvas, fillCanvas,
  moveBoardFocus, nameBoardCell, tellBoardNews,
  showInformationDialog, showAboutDialog, showFatalErrorDialog,
  inputHandled,
};

const quenmar = {
  get running() { return inputState.name !== InputState.Ended; },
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
let frame = null;    // the window's elements, once the program has taken them over

function start() {
  if (quenmar.running) return;
  enterInputState(InputState.Starting);
  quenmar.exitStatus = null;
  quenmar.exitRoutinesRun = null;
  launcher.hidden = true;
  putUpFrameShell();
  // A fresh instance each time: a new program, with its own state and memory. The object
  // handed over becomes the module; main() puts up the window through `page`.
  const module = { page, onAbort: (what) => fault(what) };
  quenmar.program = program = module;
  call(() => createQuenmar(module).catch((error) => fault(error)));
  // The WebAssembly now compiles away from this thread, which has nothing else to do.
  loadFrameFont();
}

// The program has ended: closed (status 0) or stopped by a fatal fault (-1). How many exit
// routines ran is the program's own count.
function end(status) {
  enterInputState(InputState.Ended);
  quenmar.exitStatus = status;
  quenmar.exitRoutinesRun = exitRoutinesRun();
  quenmar.program = program = null;
  for (const dialog of Object.values(boxes)) {
    if (dialog.open) dialog.close();
  }
  takeDownFrame();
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
  // An exit routine that met a fatal fault leaves the program to its box.
  if (inputState.name !== InputState.Fatal) end(0);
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

// Shown once: showFatalErrorDialog does nothing once a fault is shown or the program has ended.
function fault(what) {
  showFatalErrorDialog(faultMessage(what));
}

// The program's allocator stops it with "OOM" when memory cannot be had, in the words the
// program itself uses for that fault. A browser without WebAssembly, or one that refuses to
// compile the program, is named as such rather than by an exception's text; any other
// fault is named as the browser gives it, after a line of the page's own.
function faultMessage(what) {
  if (what === 'OOM') return '内存不足：游戏无法获得所需的内存。';
  if (typeof WebAssembly !== 'object') return '此浏览器不支持 WebAssembly，游戏无法运行。';
  if (what instanceof WebAssembly.CompileError || what instanceof WebAssembly.LinkError) {
    return '此浏览器无法编译游戏的 WebAssembly，游戏无法运行。';
  }
  const text = what instanceof Error ? `${what.name}: ${what.message}` : String(what);
  return `游戏因故障而停止：${text}`;
}

launcher.addEventListener('click', start);

function make(tag, properties = {}) {
  const element = document.createElement(tag);
  for (const [name, value] of Object.entries(properties)) {
    if (name in element && !name.includes('-')) element[name] = value;
    else element.setAttribute(name, value);
  }
  return element;
}
