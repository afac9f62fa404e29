// The page's part: input for the program, held in one queue.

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
