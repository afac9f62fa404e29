// The boxes: the outcome message and the About box, modal dialogs of the page that the
// program waits for through Asyncify, and the fatal error box, which it does not wait for.
#include <emscripten.h>

#include <cstdlib>

#include "platform/exit_routines.h"
#include "platform/toolkit.h"
#include "text.h"
#include "web_toolkit.h"

namespace {

EM_ASYNC_JS(void, showInformationDialog, (const char* text, const char* title), {
    await Module.page.showInformationDialog(UTF8ToString(text), UTF8ToString(title));
});

EM_ASYNC_JS(void, showAboutDialog, (const char* name, const char* extra), {
    await Module.page.showAboutDialog(UTF8ToString(name), UTF8ToString(extra));
});

// Returns at once: the program stops right after, and once the box is closed the page
// takes it down. Nothing waits on it, so no caller has to be able to sleep.
EM_JS(void, showFatalErrorDialog, (const char* message), {
    Module.page.showFatalErrorDialog(UTF8ToString(message));
});

// Room for the fault's message, decoded without asking for memory: the fault may be that
// there is none.
char fatalMessage[1024];

}  // namespace

void showInformationBox(GbkText text, GbkText title) {
    paintPendingAreas();
    showInformationDialog(utf8FromGbk(text).c_str(), utf8FromGbk(title).c_str());
}

void showSystemAboutBox(GbkText applicationName, GbkText extraText) {
    paintPendingAreas();
    showAboutDialog(utf8FromGbk(applicationName).c_str(), utf8FromGbk(extraText).c_str());
}

void showFatalErrorAndExit(GbkText message) {
    // Decided first: whatever happens next, no exit routine runs after a fatal fault.
    abandonExitRoutines();
    forgetMainWindow();
    utf8FromGbkInto(message, fatalMessage, sizeof fatalMessage);
    showFatalErrorDialog(fatalMessage);
    std::abort();
}
