// The message boxes of the Win32 front end: information, the system About box, fatal error.
#include <windows.h>
#include <shellapi.h>

#include <new>
#include <string>

#include "platform/exit_routines.h"
#include "platform/toolkit.h"
#include "platform/win32/main_window.h"
#include "platform/win32/text.h"

namespace {

// A box the game waits for. Owned by the main window where there is one: the system keeps an
// owned window above its owner, and a press on the disabled owner activates the box, so no
// press on the board, the menu bar or the title bar (nor the window brought forward from the
// taskbar) can bury it and leave a window that looks dead. The owner is disabled while the
// box is open. With no window to own it (a fault at start-up), it is task-modal instead,
// which disables whatever top-level windows the thread has.
void showModalBox(const wchar_t* text, const wchar_t* title, UINT style) {
    HWND owner = mainWindowHandle();
    MessageBoxW(owner, text, title, style | (owner != nullptr ? MB_APPLMODAL : MB_TASKMODAL));
}

}  // namespace

void showInformationBox(GbkText text, GbkText title) {
    showModalBox(wideFromGbk(text).c_str(), wideFromGbk(title).c_str(), MB_ICONINFORMATION | MB_OK);
}

// No owner: the main window stays live beside the About box.
void showSystemAboutBox(GbkText applicationName, GbkText extraText) {
    ShellAboutW(nullptr, wideFromGbk(applicationName).c_str(), wideFromGbk(extraText).c_str(), nullptr);
}

void showFatalErrorAndExit(GbkText message) {
    // Decided before anything else can go wrong: the exit routines do not run after this.
    abandonExitRoutines();
    // The fault may be memory that cannot be had; the converted text needs some too.
    std::wstring text;
    const wchar_t* shown = L"The game could not obtain the memory it needs.";
    try {
        text = wideFromGbk(message);
        shown = text.c_str();
    } catch (const std::bad_alloc&) {
    }
    showModalBox(shown, L"Quenmar", MB_ICONERROR | MB_OK | MB_SETFOREGROUND);
    ExitProcess(static_cast<UINT>(-1));
}
