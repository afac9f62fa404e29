// The page's part: the menu bar and its menus, and the keys, as in a desktop window.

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

// Keys.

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
