// The board for screen readers on Windows: the canvas's client object as an IAccessible
// table of 121 cells, the WinEvents that tell readers what moved and changed, and each turn's
// news as a UI Automation notification where Windows has one.
//
// Everything here is looked up on first use (oleacc, oleaut32, ole32, uiautomationcore): a
// player without a reader never loads any of it, and a missing function costs only the part
// that needs it, never the start of the program.
#include "platform/win32/board_accessible.h"

#include <oleacc.h>

#include <string>

#include "core/board.h"
#include "core/state.h"
#include "platform/win32/dpi_scale.h"
#include "platform/win32/system_library.h"
#include "platform/win32/text.h"
#include "ui/board_focus.h"
#include "ui/board_words.h"

namespace {

// The canvas the board's object speaks for, while it exists: the canvas says so as it is made
// and destroyed.
HWND boardCanvas = nullptr;

// {618736E0-3C3D-11CF-810C-00AA00389B71}, written out so that no import library is needed.
constexpr IID AccessibleInterface = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
constexpr IID UnknownInterface = {0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID DispatchInterface = {0x00020400, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// ---- The system's functions, looked up once ------------------------------------------------

using LresultFromObjectFunction = LRESULT(WINAPI*)(REFIID, WPARAM, IUnknown*);
using CreateStdAccessibleObjectFunction = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
using SysAllocStringLenFunction = BSTR(WINAPI*)(const OLECHAR*, UINT);
using SysFreeStringFunction = void(WINAPI*)(BSTR);
using CoInitializeExFunction = HRESULT(WINAPI*)(void*, DWORD);
// UI Automation's provider is passed on as it came, so an IUnknown stands for its interface.
using UiaHostProviderFromHwndFunction = HRESULT(WINAPI*)(HWND, IUnknown**);
using UiaRaiseNotificationEventFunction = HRESULT(WINAPI*)(IUnknown*, int kind, int processing, BSTR text,
                                                           BSTR activityId);
constexpr int NotificationKindActionCompleted = 2;
constexpr int NotificationProcessingMostRecent = 3;

struct Oleacc {
    LresultFromObjectFunction lresultFromObject = nullptr;
    CreateStdAccessibleObjectFunction createStdAccessibleObject = nullptr;
    SysAllocStringLenFunction sysAllocStringLen = nullptr;
    SysFreeStringFunction sysFreeString = nullptr;
    bool usable() const { return lresultFromObject != nullptr && sysAllocStringLen != nullptr; }
};

// Marshalling the object to a reader's process needs COM on this thread: started here, on the
// window's own thread, the first time a reader asks.
const Oleacc& oleacc() {
    static const Oleacc functions = [] {
        Oleacc found;
        if (const auto coInitializeEx =
                lookUp<CoInitializeExFunction>(loadSystemLibrary(L"ole32.dll"), "CoInitializeEx")) {
            coInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        }
        const HMODULE library = loadSystemLibrary(L"oleacc.dll");
        found.lresultFromObject = lookUp<LresultFromObjectFunction>(library, "LresultFromObject");
        found.createStdAccessibleObject =
            lookUp<CreateStdAccessibleObjectFunction>(library, "CreateStdAccessibleObject");
        const HMODULE automation = loadSystemLibrary(L"oleaut32.dll");
        found.sysAllocStringLen = lookUp<SysAllocStringLenFunction>(automation, "SysAllocStringLen");
        found.sysFreeString = lookUp<SysFreeStringFunction>(automation, "SysFreeString");
        return found;
    }();
    return functions;
}

// A BSTR of a GBK text, for the reader to free; nullptr for an empty text.
BSTR bstrFromGbk(GbkText gbk) {
    if (gbk.empty()) return nullptr;
    const std::wstring wide = wideFromGbk(gbk);
    return oleacc().sysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

// ---- The IAccessible ------------------------------------------------------------------------

// Whether a press on `cell` would play a turn now. While a box holds the main window (the
// outcome box, before the game is marked over) no press reaches the board, and neither may a
// reader's action: played from inside the box, it would be a turn within a turn.
bool cellActs(HWND canvas, int cell) {
    return cellTakesPress(cell) && IsWindowEnabled(GetAncestor(canvas, GA_ROOT));
}

constexpr UINT WM_ACT_ON_CELL = WM_APP + 1;  // wParam: the cell a reader acted on
constexpr wchar_t TurnPosterClassName[] = L"QuenmarBoardReaderTurns";

LRESULT CALLBACK turnPosterProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ACT_ON_CELL) {
        // Asked for earlier: the board may have changed, or a box come up, since.
        HWND canvas = boardCanvas;
        if (canvas != nullptr && cellActs(canvas, static_cast<int>(wParam))) actOnCell(static_cast<int>(wParam));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A message-only window of this thread that plays the turns readers ask for, from the message
// loop as a press is played (the message boxes' loops hand it on too); made when a reader
// first asks for the board.
HWND turnPoster() {
    static HWND window = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = turnPosterProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = TurnPosterClassName;
        if (RegisterClassExW(&windowClass) == 0) return static_cast<HWND>(nullptr);
        return CreateWindowExW(0, TurnPosterClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    }();
    return window;
}

// Whether a reader has asked for the board; until then nothing of UI Automation is loaded.
bool readerSeen = false;

bool gameShown() { return gameState.phase != Idle; }
// 0 for the table itself, 1 to 121 for a cell, -1 for anything else.
long childOf(const VARIANT& child) {
    if (child.vt != VT_I4) return -1;
    const long id = child.lVal;
    if (id == CHILDID_SELF) return 0;
    return gameShown() && id >= 1 && id <= CellCount ? id : -1;
}

LONG cellState(int cell) {
    LONG state = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
    if (boardFocus().shown && boardFocus().cell == cell) state |= STATE_SYSTEM_FOCUSED | STATE_SYSTEM_SELECTED;
    return state;
}

class BoardAccessible final : public IAccessible {
public:
    explicit BoardAccessible(HWND canvas) : canvas_(canvas) {}

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (IsEqualIID(id, UnknownInterface) || IsEqualIID(id, DispatchInterface) ||
            IsEqualIID(id, AccessibleInterface)) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    // IDispatch: readers use the vtable; there is no type library to offer.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (parent == nullptr) return E_POINTER;
        *parent = nullptr;
        if (!alive()) return CO_E_OBJNOTCONNECTED;
        const auto create = oleacc().createStdAccessibleObject;
        if (create == nullptr) return S_FALSE;
        return create(canvas_, OBJID_WINDOW, DispatchInterface, reinterpret_cast<void**>(parent));
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        if (count == nullptr) return E_POINTER;
        *count = gameShown() ? CellCount : 0;
        return alive() ? S_OK : CO_E_OBJNOTCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch** child) override {
        // The cells are simple children, reached through their ids.
        if (child == nullptr) return E_POINTER;
        *child = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        return text(child, name, [](long cell) { return cell == 0 ? std::string(BoardName) : cellName(cell); });
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return text(child, value, [](long) { return std::string(); });
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        return text(child, description,
                    [](long cell) { return cell == 0 ? std::string(boardDescription()) : std::string(); });
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (role == nullptr) return E_POINTER;
        VariantInitInline(role);
        const long cell = childOf(child);
        if (cell < 0) return E_INVALIDARG;
        role->vt = VT_I4;
        role->lVal = cell == 0 ? ROLE_SYSTEM_TABLE : ROLE_SYSTEM_CELL;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (state == nullptr) return E_POINTER;
        VariantInitInline(state);
        if (!alive()) return CO_E_OBJNOTCONNECTED;
        const long cell = childOf(child);
        if (cell < 0) return E_INVALIDARG;
        state->vt = VT_I4;
        state->lVal = cell == 0 ? (GetFocus() == canvas_ ? STATE_SYSTEM_FOCUSED : 0) | STATE_SYSTEM_FOCUSABLE
                                : cellState(cell);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override { return nothing(help); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
        if (topic != nullptr) *topic = 0;
        return nothing(file);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* shortcut) override { return nothing(shortcut); }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focused) override {
        if (focused == nullptr) return E_POINTER;
        VariantInitInline(focused);
        if (!alive()) return CO_E_OBJNOTCONNECTED;
        if (gameShown() && boardFocus().shown) {
            focused->vt = VT_I4;
            focused->lVal = boardFocus().cell;
        } else if (GetFocus() == canvas_) {
            focused->vt = VT_I4;
            focused->lVal = CHILDID_SELF;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selected) override {
        if (selected == nullptr) return E_POINTER;
        VariantInitInline(selected);
        if (gameShown() && boardFocus().shown) {
            selected->vt = VT_I4;
            selected->lVal = boardFocus().cell;
        }
        return alive() ? S_OK : CO_E_OBJNOTCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return text(child, action, [this](long cell) {
            return cellActs(canvas_, static_cast<int>(cell)) ? std::string(PutFenceText) : std::string();
        });
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        if (!alive()) return CO_E_OBJNOTCONNECTED;
        const long cell = childOf(child);
        if (cell <= 0) return E_INVALIDARG;
        if ((flags & (SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION)) == 0) return E_INVALIDARG;
        focusOnCell(cell);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
        if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
        if (!alive()) return CO_E_OBJNOTCONNECTED;
        const long cell = childOf(child);
        if (cell < 0) return E_INVALIDARG;
        RECT area{};
        if (cell == 0) {
            GetClientRect(canvas_, &area);
        } else {
            const Rect box = cellBox(cell);
            const int scale = boardScale();
            area = {box.x * scale, box.y * scale, (box.x + box.width) * scale, (box.y + box.height) * scale};
        }
        MapWindowPoints(canvas_, nullptr, reinterpret_cast<POINT*>(&area), 2);
        *left = area.left;
        *top = area.top;
        *width = area.right - area.left;
        *height = area.bottom - area.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        if (end == nullptr) return E_POINTER;
        VariantInitInline(end);
        const long from = childOf(start);
        if (from < 0) return E_INVALIDARG;
        long to = 0;
        if (from == 0 && gameShown()) {
            to = direction == NAVDIR_FIRSTCHILD ? 1 : direction == NAVDIR_LASTCHILD ? CellCount : 0;
        } else if (from > 0) {
            to = direction == NAVDIR_NEXT ? from + 1 : direction == NAVDIR_PREVIOUS ? from - 1 : 0;
        }
        if (to < 1 || to > CellCount) return S_FALSE;
        end->vt = VT_I4;
        end->lVal = to;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* found) override {
        if (found == nullptr) return E_POINTER;
        VariantInitInline(found);
        if (!alive()) return CO_E_OBJNOTCONNECTED;
        POINT point{x, y};
        RECT client{};
        ScreenToClient(canvas_, &point);
        GetClientRect(canvas_, &client);
        if (!PtInRect(&client, point)) return S_FALSE;
        found->vt = VT_I4;
        found->lVal = CHILDID_SELF;
        if (!gameShown()) return S_OK;
        const int scale = boardScale();
        for (int cell = 1; cell <= CellCount; ++cell) {
            const Rect box = cellBox(cell);
            const long cx = point.x / scale, cy = point.y / scale;
            if (cx >= box.x && cx < box.x + box.width && cy >= box.y && cy < box.y + box.height) {
                found->lVal = cell;
                break;
            }
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        if (!alive()) return CO_E_OBJNOTCONNECTED;
        const long cell = childOf(child);
        if (cell < 0) return E_INVALIDARG;
        if (cell == 0 || !cellActs(canvas_, static_cast<int>(cell))) return DISP_E_MEMBERNOTFOUND;
        // The turn is played from the message loop, as a press is: it may open the outcome
        // box, which must not hold the reader's call until the player closes it.
        return PostMessageW(turnPoster(), WM_ACT_ON_CELL, static_cast<WPARAM>(cell), 0) ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    static void VariantInitInline(VARIANT* variant) { variant->vt = VT_EMPTY; }

    bool alive() const { return boardCanvas == canvas_ && canvas_ != nullptr; }

    static HRESULT nothing(BSTR* text) {
        if (text == nullptr) return E_POINTER;
        *text = nullptr;
        return S_FALSE;
    }

    template <typename Words>
    HRESULT text(const VARIANT& child, BSTR* out, Words words) const {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (!alive()) return CO_E_OBJNOTCONNECTED;
        const long cell = childOf(child);
        if (cell < 0) return E_INVALIDARG;
        const std::string gbk = words(cell);
        if (gbk.empty()) return S_FALSE;
        *out = bstrFromGbk(gbk);
        return *out != nullptr ? S_OK : E_OUTOFMEMORY;
    }

    HWND canvas_;
    ULONG references_ = 1;
};

// ---- What readers are told --------------------------------------------------------------

// The board as readers last heard of it, so that a turn names only the cells it changed.
BoardSnapshot toldBoard;
int toldFocus = 0;
bool toldCells = false;  // whether readers last heard of a board with cells

void tellCell(DWORD event, int cell) {
    if (HWND canvas = boardCanvas) NotifyWinEvent(event, canvas, OBJID_CLIENT, cell);
}

// Each turn's news through UI Automation, where Windows has the notification (10 version
// 1709 and later); elsewhere, Wine included, the WinEvents above are all there is.
void notifyAutomation(GbkText news) {
    using Functions = std::pair<UiaHostProviderFromHwndFunction, UiaRaiseNotificationEventFunction>;
    static const Functions functions = [] {
        const HMODULE library = loadSystemLibrary(L"uiautomationcore.dll");
        return Functions{lookUp<UiaHostProviderFromHwndFunction>(library, "UiaHostProviderFromHwnd"),
                         lookUp<UiaRaiseNotificationEventFunction>(library, "UiaRaiseNotificationEvent")};
    }();
    if (!readerSeen) return;
    HWND canvas = boardCanvas;
    if (functions.first == nullptr || functions.second == nullptr || canvas == nullptr || !oleacc().usable()) return;
    IUnknown* provider = nullptr;
    if (FAILED(functions.first(canvas, &provider)) || provider == nullptr) return;
    BSTR text = bstrFromGbk(news);
    static const std::wstring activity = L"QuenmarTurn";
    BSTR activityId = oleacc().sysAllocStringLen(activity.data(), static_cast<UINT>(activity.size()));
    functions.second(provider, NotificationKindActionCompleted, NotificationProcessingMostRecent, text, activityId);
    if (oleacc().sysFreeString != nullptr) {
        oleacc().sysFreeString(text);
        oleacc().sysFreeString(activityId);
    }
    provider->Release();
}

}  // namespace

void setAccessibleCanvas(HWND canvas) { boardCanvas = canvas; }

LRESULT answerGetObject(HWND canvas, WPARAM wParam, LPARAM lParam) {
    readerSeen = true;  // UI Automation asks with an object id of its own: it counts too
    if (static_cast<LONG>(lParam) != OBJID_CLIENT || !oleacc().usable() || turnPoster() == nullptr) {
        return DefWindowProcW(canvas, WM_GETOBJECT, wParam, lParam);
    }
    auto* board = new BoardAccessible(canvas);
    const LRESULT result = oleacc().lresultFromObject(AccessibleInterface, wParam, board);
    board->Release();
    return result;
}

void boardFocusMoved(int cell) {
    // The cell that lost the focus changes state too: it is no longer focused and selected.
    if (toldFocus != 0 && toldFocus != cell) tellCell(EVENT_OBJECT_STATECHANGE, toldFocus);
    toldFocus = cell;
    if (cell == 0) return;
    tellCell(EVENT_OBJECT_STATECHANGE, cell);
    tellCell(EVENT_OBJECT_FOCUS, cell);
}

void boardChanged(GbkText news) {
    const BoardSnapshot now = snapshotBoard();
    const auto contents = [](const BoardSnapshot& board, int cell) {
        return cell == board.catCell ? -1 : board.board[static_cast<std::size_t>(cell - 1)];
    };
    for (int cell = 1; cell <= CellCount; ++cell) {
        if (contents(now, cell) != contents(toldBoard, cell)) {
            tellCell(EVENT_OBJECT_NAMECHANGE, cell);
            tellCell(EVENT_OBJECT_STATECHANGE, cell);
        }
    }
    toldBoard = now;
    // The first game gives the table its 121 cells.
    if (!toldCells && gameState.phase != Idle) tellCell(EVENT_OBJECT_REORDER, CHILDID_SELF);
    toldCells = gameState.phase != Idle;
    notifyAutomation(news);
}
