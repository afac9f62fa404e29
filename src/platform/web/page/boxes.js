// The page's part: the boxes (the outcome message, About, a fatal fault), modal dialogs.

// Shows a modal dialog and settles when it has closed, by its OK or close button, Enter,
// Space or Escape. The rest of the page is inert meanwhile. The program waiting on it goes
// on in the same task as the key or press that closed it, before any other input.
function showBox(dialog) {
  return new Promise((resolve) => openBox(dialog, InputState.BoxOpen, resolve));
}

// The box becomes the input state's: `then` runs once it has closed, and the state then
// goes back to what it was (the program goes on from where it waited).
function openBox(dialog, name, then) {
  closeMenus(false);
  enterInputState(name, { box: dialog, then, resume: inputState.name });
  dialog.showModal();
  dialog.querySelector('.ok').focus();
}

// Only the box the state records as open closes: a close event that comes after a key or a
// button has closed it (the browser sends one a task later, and may hand input queued
// before it over first) finds it closed already, and must not move the keyboard from
// wherever that input has put it.
function closeBox(dialog) {
  if (inputState.box !== dialog) return;
  const { name, then, resume } = inputState;
  enterInputState(name === InputState.BoxOpen ? resume : InputState.Fatal);
  if (dialog.open) dialog.close();
  // The keyboard goes back to the window, as it does when a desktop box closes.
  if (frame) frame.menuBar.focus();
  then();
}

// Enter and Escape close the box whichever of its parts has the keyboard; any other key
// is its buttons' or nobody's. Returns true when the key closed the box.
function boxKey(event, dialog) {
  if (event.key !== 'Enter' && event.key !== 'Escape') return false;
  event.preventDefault();
  closeBox(dialog);
  return true;
}

function setBoxText(dialog, text, title) {
  dialog.querySelector('.box-title').textContent = title;
  dialog.querySelector('.box-text').textContent = text;
}

// The program asks for a box only while it starts or handles input; at any other time (a
// fatal fault shown) nothing waits on it.
function boxesWaitFor() {
  return !!frame && inputStateIs(InputState.Starting, InputState.Busy);
}

function showInformationDialog(text, title) {
  if (!boxesWaitFor()) return Promise.resolve();
  setBoxText(boxes.information, text, title);
  return showBox(boxes.information);
}

// The application's name, the extra text if it says anything, and the lines of the
// platform the game runs on: here the browser and its system.
function showAboutDialog(name, extra) {
  if (!boxesWaitFor()) return Promise.resolve();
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
  if (inputStateIs(InputState.Fatal, InputState.Ended)) return;
  // A box the program waited for wakes nothing now: its state goes with it.
  if (inputStateIs(InputState.BoxOpen)) inputState.box.close();
  const dialog = boxes.fatal;
  setBoxText(dialog, message, 'Quenmar');
  openBox(dialog, InputState.Fatal, () => end(-1));
}

for (const dialog of Object.values(boxes)) {
  for (const button of dialog.querySelectorAll('.ok, .close')) {
    button.addEventListener('click', () => closeBox(dialog));
  }
  // Closed some other way (the browser's own close request): the same as by its buttons. A
  // late close event of this box closed before finds it open again if the program has asked
  // for it since: that box stays.
  dialog.addEventListener('close', () => {
    if (!dialog.open) closeBox(dialog);
  });
  // A press beside the box, or on its face, leaves OK with the keyboard, as on the desktop.
  dialog.addEventListener('mousedown', (event) => {
    if (!event.target.closest('button')) event.preventDefault();
  });
}
