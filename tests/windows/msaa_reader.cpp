// msaa_reader.exe: a screen reader's view of quenmar.exe from a second process, for the
// end-to-end tests (tests/e2e/msaa.py) under Wine. It finds the game's board canvas, reads it
// through Active Accessibility (AccessibleObjectFromWindow), acts on it as a reader does
// (accSelect, accDoDefaultAction), and keeps the WinEvents the game sends, received out of
// context as a reader receives them.
//
// It answers one command a line on standard input, in UTF-8 on standard output, each answer
// ending with a line "end":
//   read                 "table <role> <child count> <description>", then for each cell
//                        "cell <id> <role> <state, hex> <name>|<default action>"
//   cell <id>            that one cell's line, as "read" gives it
//   focused              accFocus and accSelection of the board (VT_EMPTY as 0):
//                        "focused <child id> selected <child id>"
//   focus <id>           accSelect(TAKEFOCUS | TAKESELECTION) on the cell: "result <hresult>"
//   act <id>             accDoDefaultAction on the cell: "result <hresult>"
//   where <id>           accLocation of the cell, then accHitTest at its centre:
//                        "location <left> <top> <width> <height> hit <child id>"
//   events               "event focus|name|state|reorder <child id>" for each WinEvent on the
//                        board since the last "events", in the order they came
//   box <title>          the static texts of the game's top-level window so titled, one
//                        "text <text>" each (nothing if there is no such window)
//   quit
#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr IID AccessibleInterface = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
constexpr UINT WM_COMMAND_LINE = WM_APP + 1;  // lParam: a std::string* the reading thread made

HWND canvas = nullptr;
DWORD gameProcess = 0;
std::vector<std::string> events;

std::string utf8(const wchar_t* text, int length = -1) {
    if (text == nullptr) return {};
    const int needed = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(needed > 0 ? needed : 0), '\0');
    if (needed > 0) WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), needed, nullptr, nullptr);
    if (length < 0 && !out.empty()) out.pop_back();  // the terminating null
    return out;
}

std::wstring wide(const std::string& text) {
    const int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(needed > 0 ? needed : 0), L'\0');
    if (needed > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), needed);
    return out;
}

std::string taken(BSTR text) {
    const std::string out = text != nullptr ? utf8(text, static_cast<int>(SysStringLen(text))) : std::string();
    SysFreeString(text);
    return out;
}

// The game's board canvas: the child of its main window of the canvas's class.
bool findCanvas() {
    if (canvas != nullptr && IsWindow(canvas)) return true;
    HWND main = FindWindowW(L"QuenmarMainWindow", nullptr);
    canvas = main != nullptr ? FindWindowExW(main, nullptr, L"QuenmarBoardCanvas", nullptr) : nullptr;
    if (canvas != nullptr) GetWindowThreadProcessId(canvas, &gameProcess);
    return canvas != nullptr;
}

void CALLBACK onWinEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
    if (window != canvas || object != OBJID_CLIENT) return;
    const char* kind = event == EVENT_OBJECT_FOCUS         ? "focus"
                       : event == EVENT_OBJECT_NAMECHANGE  ? "name"
                       : event == EVENT_OBJECT_STATECHANGE ? "state"
                       : event == EVENT_OBJECT_REORDER     ? "reorder"
                                                           : nullptr;
    if (kind != nullptr) events.push_back(std::string("event ") + kind + " " + std::to_string(child));
}

VARIANT childId(long id) {
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

IAccessible* board() {
    IAccessible* object = nullptr;
    if (!findCanvas()) return nullptr;
    if (FAILED(AccessibleObjectFromWindow(canvas, static_cast<DWORD>(OBJID_CLIENT), AccessibleInterface,
                                          reinterpret_cast<void**>(&object)))) {
        return nullptr;
    }
    return object;
}

long number(VARIANT value) { return value.vt == VT_I4 ? value.lVal : -1; }

// Runs `read` on the board's object, or answers that there is none.
template <typename Read>
void onBoard(Read read) {
    IAccessible* table = board();
    if (table == nullptr) {
        std::printf("error no board\n");
        return;
    }
    read(table);
    table->Release();
}

void printCell(IAccessible* table, long id) {
    VARIANT cell = childId(id), role, state;
    BSTR name = nullptr, action = nullptr;
    VariantInit(&role);
    VariantInit(&state);
    table->get_accRole(cell, &role);
    table->get_accState(cell, &state);
    table->get_accName(cell, &name);
    table->get_accDefaultAction(cell, &action);
    const std::string nameText = taken(name);
    std::printf("cell %ld %ld %lx %s|%s\n", id, number(role), static_cast<unsigned long>(number(state)),
                nameText.c_str(), taken(action).c_str());
}

void readBoard(IAccessible* table) {
    VARIANT self = childId(CHILDID_SELF), role;
    VariantInit(&role);
    long count = -1;
    BSTR description = nullptr;
    table->get_accRole(self, &role);
    table->get_accChildCount(&count);
    table->get_accDescription(self, &description);
    std::printf("table %ld %ld %s\n", number(role), count, taken(description).c_str());
    for (long id = 1; id <= count; ++id) printCell(table, id);
}

// Where a reader finds the focus once a focus event has come: the object's own account.
void readFocused(IAccessible* table) {
    VARIANT focused, selected;
    VariantInit(&focused);
    VariantInit(&selected);
    table->get_accFocus(&focused);
    table->get_accSelection(&selected);
    const auto id = [](const VARIANT& value) { return value.vt == VT_EMPTY ? 0 : number(value); };
    std::printf("focused %ld selected %ld\n", id(focused), id(selected));
}

void onCell(IAccessible* table, long id, bool act) {
    VARIANT cell = childId(id);
    const HRESULT result =
        act ? table->accDoDefaultAction(cell) : table->accSelect(SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION, cell);
    std::printf("result %lx\n", static_cast<unsigned long>(result));
}

void whereIs(IAccessible* table, long id) {
    long left = 0, top = 0, width = 0, height = 0;
    table->accLocation(&left, &top, &width, &height, childId(id));
    VARIANT hit;
    VariantInit(&hit);
    table->accHitTest(left + width / 2, top + height / 2, &hit);
    std::printf("location %ld %ld %ld %ld hit %ld\n", left, top, width, height, number(hit));
}

BOOL CALLBACK printStaticText(HWND child, LPARAM) {
    wchar_t className[32];
    if (GetClassNameW(child, className, 32) > 0 && lstrcmpiW(className, L"Static") == 0) {
        wchar_t text[512];
        if (GetWindowTextW(child, text, 512) > 0) std::printf("text %s\n", utf8(text).c_str());
    }
    return TRUE;
}

void readBox(const std::string& title) {
    const std::wstring wanted = wide(title);
    for (HWND window = FindWindowExW(nullptr, nullptr, nullptr, wanted.c_str()); window != nullptr;
         window = FindWindowExW(nullptr, window, nullptr, wanted.c_str())) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == gameProcess) EnumChildWindows(window, printStaticText, 0);
    }
}

// Returns false on quit.
bool run(const std::string& line) {
    const std::size_t space = line.find(' ');
    const std::string command = line.substr(0, space);
    const std::string argument = space == std::string::npos ? std::string() : line.substr(space + 1);
    if (command == "quit") return false;
    if (command == "read") {
        onBoard(readBoard);
    } else if (command == "cell") {
        onBoard([&argument](IAccessible* table) { printCell(table, std::stol(argument)); });
    } else if (command == "focused") {
        onBoard(readFocused);
    } else if (command == "focus" || command == "act") {
        onBoard([&](IAccessible* table) { onCell(table, std::stol(argument), command == "act"); });
    } else if (command == "where") {
        onBoard([&argument](IAccessible* table) { whereIs(table, std::stol(argument)); });
    } else if (command == "events") {
        for (const std::string& event : events) std::printf("%s\n", event.c_str());
        events.clear();
    } else if (command == "box") {
        findCanvas();
        readBox(argument);
    } else {
        std::printf("error unknown command %s\n", command.c_str());
    }
    std::printf("end\n");
    std::fflush(stdout);
    return true;
}

// Standard input is read on a thread of its own, so that the main thread's message loop can
// take the WinEvents all along.
DWORD WINAPI readCommands(void* mainThread) {
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, stdin) != nullptr) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        PostThreadMessageW(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(mainThread)), WM_COMMAND_LINE, 0,
                           reinterpret_cast<LPARAM>(new std::string(line)));
    }
    PostThreadMessageW(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(mainThread)), WM_COMMAND_LINE, 0,
                       reinterpret_cast<LPARAM>(new std::string("quit")));
    return 0;
}

}  // namespace

int main() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue, before anyone posts
    // Every process's board events, as a reader hooks them: only the canvas's are kept.
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_REORDER, EVENT_OBJECT_NAMECHANGE, nullptr, onWinEvent, 0, 0,
                                         WINEVENT_OUTOFCONTEXT);
    std::printf(hook != nullptr ? "ready\n" : "error no hook\n");
    std::fflush(stdout);
    const DWORD mainThread = GetCurrentThreadId();
    CloseHandle(CreateThread(nullptr, 0, readCommands,
                             reinterpret_cast<void*>(static_cast<UINT_PTR>(mainThread)), 0, nullptr));
    bool going = true;
    while (going && GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.hwnd == nullptr && message.message == WM_COMMAND_LINE) {
            auto* line = reinterpret_cast<std::string*>(message.lParam);
            going = run(*line);
            delete line;
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (hook != nullptr) UnhookWinEvent(hook);
    CoUninitialize();
    return 0;
}
