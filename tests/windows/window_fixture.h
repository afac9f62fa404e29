// A fixture that makes the real MainWindow through the toolkit, with handlers that record
// what reaches the game, and closes it again after each test.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <ostream>
#include <vector>

#include "platform/toolkit.h"

struct Press {
    int x, y, keys;
    bool operator==(const Press&) const = default;
};
inline void PrintTo(const Press& press, std::ostream* out) {
    *out << "(" << press.x << ", " << press.y << ", keys " << press.keys << ")";
}

// What the window handed to the game, and how it looked when onCreated ran.
struct Recorded {
    int createdCalls = 0;
    bool visibleWhenCreated = true;
    RECT rectWhenCreated{};
    RECT rectWhenFitted{};  // still hidden, before any window manager has a say
    std::vector<Press> presses;
    std::vector<int> commands;
    std::vector<int> boardKeys;
};
extern Recorded recorded;

class MainWindowTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static HWND window();
    static HWND canvas();

    // Dispatches every message already queued, and what their handling queues in turn.
    static void pump();
    // Runs the message loop as the program does; with the window gone it returns 0.
    static int closeAndRunLoop(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // The thread's key state as GetKeyState reports it: only `keys` held.
    static void holdOnly(const std::vector<int>& keys);
};

// The colour the canvas shows for canvas pixel (x, y): its whole block of screen pixels, which
// must be one colour; CLR_INVALID if it is not.
COLORREF shownPixel(HWND canvas, int x, int y);

// Pumps until `done` holds or a second has passed: input takes a moment to arrive.
template <typename Condition>
bool pumpUntil(Condition done) {
    for (int i = 0; i < 100 && !done(); ++i) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(10);
    }
    return done();
}

// Calls `check` once from inside whatever modal loop runs next (a message box's, say).
void duringNextModalLoop(void (*check)());

// The dialog window of this thread whose caption contains `captionPart`, or nullptr.
HWND findDialog(const wchar_t* captionPart);
