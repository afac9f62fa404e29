// The page's part: the input state, the one place that decides what input does, and the
// queue of input that waits for the program.

// The page is in one input state at a time, `inputState.name`, with what that state holds
// beside it. Only this part and the functions named here move it from one to the next.
//
//   state      what it is (and holds)            input                entered by
//   starting   the program is loading            input waits          start()
//   ready      the program takes input           input is handled     inputHandled()
//   menu open  as ready, and a menu shows        keys go to the menu  openMenuAt()
//              (menu: its index; fromBoard: the                       (closeMenus(): ready)
//              board had the keyboard before)
//   busy       the program is handling input,    none comes (below)   toProgram(), and a
//              or going on after a box                                box closing
//   box open   a box the program waits for       keys are the box's;  showBox()
//              (box, then, resume)               the rest is nobody's
//   fatal      a fatal fault's box (box, then)   as box open          showFatalErrorDialog()
//   ended      no program                        nobody's             end(); the icon
//                                                                      calls start()
//
// In ready and menu open, `altAlone` says that Alt has been pressed with nothing after it:
// let go, it moves the keyboard to or from the menu bar.
const InputState = Object.freeze({
  Starting: 'starting',
  Ready: 'ready',
  MenuOpen: 'menu open',
  Busy: 'busy',
  BoxOpen: 'box open',
  Fatal: 'fatal',
  Ended: 'ended',
});

let inputState = { name: InputState.Ended };

// Input for the program that came while it was starting, handled in order once it has, as
// from a desktop's event queue. A box's input is never in it: that is the box's alone.
const pending = [];

function enterInputState(name, held = {}) {
  inputState = { name, ...held };
  // Nothing that waited for a program that has stopped is for the next one.
  if (name === InputState.Fatal || name === InputState.Ended) pending.length = 0;
}

function inputStateIs(...names) {
  return names.includes(inputState.name);
}

// Every piece of input (a press on the canvas, a key, a menu opened or chosen, the close
// button) comes here. `handle` runs now, or later in its turn; it returns true when it used
// the key or press, whose browser default is then prevented (always, for input that waits,
// but for Tab, which moves the keyboard as it would anyway).
//
// Only while the program starts (its WebAssembly compiling) does input wait. Busy never
// lasts from one event to the next: the program finishes with an input in the task that
// brought it, or in the one that closes its box (it goes on in a microtask of that task,
// before any other event), so no listener ever finds it. A program that waited on anything
// but a box would need the queue in busy too.
//
// The queue is empty whenever the program takes input: what waited is handed over in the
// microtask right after the program has started (inputHandled), before any other event.
function input(event, handle) {
  switch (inputState.name) {
    case InputState.Ready:
    case InputState.MenuOpen:
      if (handle() && event) event.preventDefault();
      return;
    case InputState.Starting:
      if (event && event.key !== 'Tab') event.preventDefault();
      pending.push(handle);
      return;
    default:
      // While a box shows, the box's: never the program's, then or later. With no program,
      // nobody's.
  }
}

// Run from a microtask once the program has started or finished with an input, never from
// inside the program or from inside itself. A handle whose input makes the program wait for
// a box stops the loop: the rest waits behind the box, and the program's inputHandled, once
// it has gone on, queues the next round.
function drain() {
  while (pending.length > 0 && inputStateIs(InputState.Ready, InputState.MenuOpen)) pending.shift()();
}

// Hands the program one input. It says when it has finished with it (inputHandled), at
// once or, after waiting for a box, once it has gone on.
function toProgram(action) {
  enterInputState(InputState.Busy);
  call(action);
}

function inputHandled() {
  if (!inputStateIs(InputState.Starting, InputState.Busy)) return;
  enterInputState(InputState.Ready);
  // Not from inside the program, which is still returning: as soon as it has.
  queueMicrotask(drain);
}

// The page's listeners for keys and presses anywhere; the frame's own parts (the canvas,
// the menus, the close button) and the boxes' buttons add theirs as they are adopted, each
// through `input` or the box's state.

// A key: Enter and Escape close a box that shows; any other key is input like the rest (and
// so nobody's while a box shows).
document.addEventListener('keydown', (event) => {
  if (inputState.box && boxKey(event, inputState.box)) return;
  const key = keyOf(event);
  input(event, () => keyDown(key));
});

document.addEventListener('keyup', (event) => {
  if (event.key === 'Alt') input(event, altUp);
});

// A press anywhere ends Alt's being alone; one outside an open menu closes it and goes no
// further, as on the desktop.
document.addEventListener('mousedown', (event) => {
  if (inputState.altAlone) inputState.altAlone = false;
  if (!inputStateIs(InputState.MenuOpen) || insideMenus(event.target)) return;
  event.stopPropagation();
  input(event, () => {
    closeMenus(false);
    return true;
  });
}, true);
