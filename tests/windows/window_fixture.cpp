// The window fixture: the real MainWindow made through the toolkit, with recording handlers.
#include "window_fixture.h"

#include <string>

#include "platform/win32/board_canvas.h"
#include "platform/win32/dpi_scale.h"
#include "platform/win32/main_window.h"
#include "ui/canvas.h"
#include "ui/window.h"

// Shared by the handlers below and read by the tests; SetUp resets it before each window is made,
// so counts never carry over between tests.
Recorded recorded;

namespace {

// Records the window's visibility and rectangle both before and after fitClientArea, so tests can
// check its placement before it is ever shown.
void created() {
    ++recorded.createdCalls;
    HWND w = mainWindowHandle();
    recorded.visibleWhenCreated = IsWindowVisible(w) != FALSE;
    GetWindowRect(w, &recorded.rectWhenCreated);
    fitClientArea();
    GetWindowRect(w, &recorded.rectWhenFitted);
}

void pressed(int x, int y, int keys) { recorded.presses.push_back({x, y, keys}); }
void chosen(int command) { recorded.commands.push_back(command); }
void keyed(int key) { recorded.boardKeys.push_back(key); }

// The program's own description, with handlers that record instead of playing.
const WindowDescription& recordingDescription() {
    // Built once from the program's own description with only the four handlers swapped, so it
    // outlives every window the tests create.
    static const WindowDescription description = [] {
        WindowDescription d = mainWindowDescription();
        d.onCreated = created;
        d.onCanvasPress = pressed;
        d.onMenuCommand = chosen;
        d.onBoardKey = keyed;
        return d;
    }();
    return description;
}

void (*pendingCheck)() = nullptr;

// SetTimer repeats every 100 ms, so the timer is killed first; pendingCheck is cleared before the
// call, so a check that re-enters a loop cannot run twice.
void CALLBACK runPendingCheck(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    if (pendingCheck != nullptr) {
        auto check = pendingCheck;
        pendingCheck = nullptr;
        check();
    }
}

}  // namespace

// The record, canvas and key state are reset before the window exists, so onCreated records into
// clean state; pump then dispatches what creation queued.
void MainWindowTest::SetUp() {
    recorded = Recorded{};
    resetCanvas();
    holdOnly({});
    initialiseToolkit();
    createMainWindow(recordingDescription());
    ASSERT_NE(window(), nullptr);
    pump();
}

void MainWindowTest::TearDown() {
    holdOnly({});
    // Close tests have already destroyed the window, so it is destroyed only while it still
    // exists.
    if (window() != nullptr) DestroyWindow(window());
    // Take the WM_QUIT that the closing posted, so that it cannot end a later loop.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) break;
        DispatchMessageW(&message);
    }
}

HWND MainWindowTest::window() { return mainWindowHandle(); }
HWND MainWindowTest::canvas() { return boardCanvasWindow(); }

void MainWindowTest::pump() {
    MSG message;
    // Peeking without removing leaves a WM_QUIT in the queue, so a later runMessageLoop still sees
    // it.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
        if (message.message == WM_QUIT) return;
        PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

int MainWindowTest::closeAndRunLoop(UINT message, WPARAM wParam, LPARAM lParam) {
    PostMessageW(window(), message, wParam, lParam);
    return runMessageLoop();
}

void MainWindowTest::holdOnly(const std::vector<int>& keys) {
    BYTE state[256] = {};
    // The high bit marks a key as down for GetKeyState.
    for (const int key : keys) state[key] = 0x80;
    SetKeyboardState(state);
}

COLORREF shownPixel(HWND canvas, int x, int y) {
    const int scale = boardScale();
    HDC dc = GetDC(canvas);
    const COLORREF colour = GetPixel(dc, x * scale, y * scale);
    // Each canvas pixel covers a scale × scale block: at scale 2, pixel (3, 4) checks screen
    // pixels x 6–7 and y 8–9, and any mismatch gives CLR_INVALID.
    bool uniform = true;
    for (int dy = 0; dy < scale; ++dy) {
        for (int dx = 0; dx < scale; ++dx) uniform = uniform && GetPixel(dc, x * scale + dx, y * scale + dy) == colour;
    }
    ReleaseDC(canvas, dc);
    return uniform ? colour : CLR_INVALID;
}

void duringNextModalLoop(void (*check)()) {
    pendingCheck = check;
    // A thread timer without a window is dispatched by whatever message loop runs, a message box's
    // included.
    SetTimer(nullptr, 0, 100, runPendingCheck);
}

HWND findDialog(const wchar_t* captionPart) {
    struct Search {
        const wchar_t* part;
        HWND found;
    } search{captionPart, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND candidate, LPARAM parameter) -> BOOL {
            auto* s = reinterpret_cast<Search*>(parameter);
            wchar_t className[64] = {};
            wchar_t caption[256] = {};
            GetClassNameW(candidate, className, 64);
            GetWindowTextW(candidate, caption, 256);
            // #32770 is the system dialog class, which message boxes use; returning FALSE stops at
            // the first match.
            if (std::wstring(className) == L"#32770" && std::wstring(caption).find(s->part) != std::wstring::npos) {
                s->found = candidate;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}
