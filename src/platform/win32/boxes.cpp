// The message boxes of the Win32 front end: information, the system About box, fatal error.
#include <windows.h>
#include <shellapi.h>

#include <new>
#include <string>

#include "platform/exit_routines.h"
#include "platform/toolkit.h"
#include "platform/win32/text.h"

void showInformationBox(GbkText text, GbkText title) {
    // No owner and task-modal: every window of the program is disabled while the box is open.
    MessageBoxW(nullptr, wideFromGbk(text).c_str(), wideFromGbk(title).c_str(),
                MB_ICONINFORMATION | MB_OK | MB_TASKMODAL);
}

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
    MessageBoxW(nullptr, shown, L"Quenmar", MB_ICONERROR | MB_OK | MB_TASKMODAL | MB_SETFOREGROUND);
    ExitProcess(static_cast<UINT>(-1));
}
