// The page's part: the menu bar and its menus, and the keys, as in a desktop window.

// The menus of the adopted frame, each as the frame carries it: its title in the menu bar,
// its menu (hidden until opened), the menu's one item with the command it gives the
// program, and the letters that reach them (read back from the keys the markup names).
function adoptMenus(element, menuBar) {
  return [...menuBar.children].map((entry, index) => {
    const popup = element.querySelector(`#${entry.getAttribute('aria-controls')}`);
    const item = popup.querySelector('[role=menuitem]');
    entry.addEventListener('mousedown', (event) => {
      event.preventDefault();
      if (event.button !== 0) return;
      input(event, () => {
        if (inputState.menu === index) closeMenus(false);
        else openMenuAt(index, false);
      });
    });
    entry.addEventListener('mouseenter', () => {
      if (inputStateIs(InputState.MenuOpen) && inputState.menu !== index) input(null, () => openMenuAt(index, false));
    });
    item.addEventListener('mousedown', (event) => event.preventDefault());
    item.addEventListener('click', () => input(null, () => choose(index)));
    item.addEventListener('mouseenter', () => {
      if (inputStateIs(InputState.MenuOpen)) item.focus();
    });
    return {
      entry, popup, item,
      letter: accessLetter(entry), itemLetter: accessLetter(item), command: Number(item.dataset.command),
    };
  });
}

// "Alt+F" or "S": the letter, in lower case, as keys are compared.
function accessLetter(element) {
  const keys = element.getAttribute('aria-keyshortcuts') || '';
  return keys.slice(keys.lastIndexOf('+') + 1).toLowerCase();
}

function menuBarActive() {
  return !!frame && frame.menus.some((menu) => menu.entry === document.activeElement);
}

function insideMenus(target) {
  if (!frame || !inputStateIs(InputState.MenuOpen)) return false;
  return frame.menus[inputState.menu].popup.contains(target) || frame.menuBar.contains(target);
}

// Opened from the keyboard, the menu's item is highlighted at once; from the mouse, only
// once the pointer or an arrow key reaches it. A menu opened while the board had the keyboard
// (or moved to from one that was) gives it back to the board when it closes, as a desktop
// window's menu gives it back to the control that had it.
function openMenuAt(index, fromKeyboard) {
  const fromBoard = inputStateIs(InputState.MenuOpen) ? inputState.fromBoard : boardHasKeyboard();
  closeMenus(false);
  const menu = frame.menus[index];
  enterInputState(InputState.MenuOpen, { menu: index, fromBoard });
  menu.entry.setAttribute('aria-expanded', 'true');
  menu.entry.classList.add('open');
  const place = menu.entry.getBoundingClientRect();
  const inside = frame.element.getBoundingClientRect();
  menu.popup.style.left = `${place.left - inside.left - frame.element.clientLeft}px`;
  menu.popup.style.top = `${place.bottom - inside.top - frame.element.clientTop}px`;
  menu.popup.hidden = false;
  (fromKeyboard ? menu.item : menu.popup).focus();
}

// Closes the open menu, if one is; the menu bar keeps the keyboard when asked to, else the
// keyboard leaves the menu titles for the menu bar itself.
function closeMenus(keepMenuBar) {
  if (!frame) return;
  const was = inputStateIs(InputState.MenuOpen) ? inputState.menu : -1;
  const backToBoard = was >= 0 && inputState.fromBoard;
  if (was >= 0) enterInputState(InputState.Ready);
  for (const menu of frame.menus) {
    menu.popup.hidden = true;
    menu.entry.setAttribute('aria-expanded', 'false');
    menu.entry.classList.remove('open');
  }
  if (keepMenuBar && was >= 0) frame.menus[was].entry.focus();
  else if (backToBoard) focusBoard();
  else if (frame.element.contains(document.activeElement)) frame.menuBar.focus();
}

// The item's command runs once its menu has closed, as the input that chose it: what
// comes after waits for it.
function choose(index) {
  const { command } = frame.menus[index];
  closeMenus(false);
  toProgram(() => program._quenmar_menu(command));
}

// Keys.

// What of a key event the page goes on: a key that has to wait is handled as it was.
function keyOf(event) {
  const letter = event.key.length === 1 ? event.key.toLowerCase() : '';
  return {
    key: event.key,
    code: event.code,
    letter: /^Key[A-Z]$/.test(event.code) ? event.code.slice(3).toLowerCase() : letter,
    ctrlKey: event.ctrlKey, shiftKey: event.shiftKey, altKey: event.altKey,
  };
}

// A key for the program's window, handled in its turn (input.js). Returns true when the key
// was used.
function keyDown(key) {
  inputState.altAlone = key.key === 'Alt' && !key.ctrlKey && !key.shiftKey;
  // Alt with a menu's letter opens that menu, wherever the keyboard is.
  if (key.altKey && !key.ctrlKey && !key.shiftKey && key.letter) {
    const index = frame.menus.findIndex((menu) => menu.letter === key.letter);
    if (index < 0) return false;
    openMenuAt(index, true);
    return true;
  }
  if (inputStateIs(InputState.MenuOpen)) return menuKey(key);
  if (menuBarActive()) return menuBarKey(key);
  if (boardHasKeyboard() && boardKey(key)) return true;
  // Anywhere else in the window: Escape closes the program.
  const held = key.ctrlKey || key.shiftKey || key.altKey;
  if (key.key !== 'Escape' || held) return false;
  closeProgram();
  return true;
}

// Alt pressed and let go on its own puts the keyboard in the menu bar, and takes it out.
function altUp() {
  if (!inputState.altAlone) return false;
  inputState.altAlone = false;
  if (inputStateIs(InputState.MenuOpen) || menuBarActive()) closeMenus(false);
  else if (frame.menus.length > 0) frame.menus[0].entry.focus();
  return true;
}

function menuKey(key) {
  const count = frame.menus.length;
  const open = inputState.menu;
  const menu = frame.menus[open];
  switch (key.key) {
    case 'ArrowDown':
    case 'ArrowUp':
    case 'Home':
    case 'End':
      menu.item.focus();
      break;
    case 'ArrowLeft':
      openMenuAt((open + count - 1) % count, true);
      break;
    case 'ArrowRight':
      openMenuAt((open + 1) % count, true);
      break;
    case 'Enter':
    case ' ':
      if (document.activeElement === menu.item) choose(open);
      break;
    case 'Escape':
      closeMenus(true);
      break;
    case 'Tab':
      break; // the keyboard stays in the open menu
    default:
      if (!key.letter || key.letter !== menu.itemLetter || key.ctrlKey || key.altKey) return false;
      choose(open);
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
