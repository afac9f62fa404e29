// The page's part: the board canvas, painted by the program and pressed by the player.

// Copies a rectangle of the backing image, made RGBA by the program, to the canvas: only
// the rectangle that changed. The program copies what a piece of input changed as it
// finishes with it, and before a box.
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
