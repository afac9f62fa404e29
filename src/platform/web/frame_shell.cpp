// Prints the main window's frame as the page's markup and style, for index.html to carry:
// the title bar, the menu bar with its menus, and the board canvas, drawn from the same
// description and texts the program has, with the roles and names assistive technology
// reads. The page shows it, inert, until the program has started, and the program then
// adopts it as its window: there is no second frame. Run under Node as the site is built:
//   frame_shell markup   the frame's elements
//   frame_shell style    its rules
// (Emscripten's standard output sends a line at its newline, and nothing left at exit.)
#include <cstdio>
#include <cstring>
#include <string>

#include "core/board.h"
#include "text.h"
#include "ui/board_focus.h"
#include "ui/board_words.h"
#include "ui/canvas.h"
#include "ui/window.h"

namespace {

std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// The page's own names for the parts of the frame, read by assistive technology.
// 菜单栏 (menu bar)
constexpr GbkText MenuBarName = "\xb2\xcb\xb5\xa5\xc0\xb8";
// 关闭 (close)
constexpr GbkText CloseName = "\xb9\xd8\xb1\xd5";
// 画板1 (drawing board 1): the canvas's id, the name the game gives that control.
constexpr GbkText CanvasId = "\xbb\xad\xb0\xe5" "1";

// "游戏(&F)" as the page shows it: the '&' taken out and the letter after it underlined.
// Its accessible name is the text as shown (read from the markup, a browser would say the
// underlined letter as a word of its own), and its key the letter in upper case.
struct AccessText {
    std::string markup;  // escaped, with the letter in <u>
    std::string shown;   // unescaped, without the '&'
    std::string letter;  // empty when the text has none
};

AccessText accessText(const std::string& text) {
    const std::size_t at = text.find('&');
    if (at == std::string::npos || at + 1 >= text.size()) return {escaped(text), text, ""};
    const std::string before = text.substr(0, at);
    const std::string letter = text.substr(at + 1, 1);
    const std::string after = text.substr(at + 2);
    std::string upper = letter;
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return {escaped(before) + "<u>" + escaped(letter) + "</u>" + escaped(after), before + letter + after, upper};
}

std::string attribute(const char* name, const std::string& value) {
    return std::string(" ") + name + "=\"" + escaped(value) + "\"";
}

// A menu title's and its item's keys: Alt and the letter for the title, the letter alone
// for the item once its menu is open. The page reads them back from these attributes.
std::string keyShortcuts(const std::string& letter, const char* held) {
    return letter.empty() ? std::string() : attribute("aria-keyshortcuts", held + letter);
}

// The board focus's ring is drawn on a canvas of its own over the board's, scaled with it:
// transparent but for the ring, so the board's canvas keeps exactly what the game drew.
std::string ringCanvas(Size size) {
    return "<canvas class=\"board-ring\" width=\"" + std::to_string(size.width) + "\" height=\"" +
           std::to_string(size.height) + "\" aria-hidden=\"true\"></canvas>";
}

// The board for the keyboard and for assistive technology: a grid of its cells laid over the
// canvas, each cell over its disc's 40 x 40 box (the frame's style places them). Presses go
// through it to the canvas. One cell is the board's stop for Tab (the board focus's, moved by
// the page as it moves); the board's description and the news of each turn beside it. The
// cells are named by the program once it has made the game's state (nameBoardCells).
std::string boardGrid() {
    std::string out = "<div class=\"board\" role=\"grid\"" + attribute("aria-label", utf8FromGbk(BoardName)) +
                      " aria-describedby=\"board-description\">";
    for (int row = 0; row < BoardSide; ++row) {
        out += "<div class=\"board-row\" role=\"row\">";
        for (int column = 0; column < BoardSide; ++column) {
            const int cell = cellAt(row, column);
            out += "<div class=\"cell\" role=\"gridcell\" id=\"cell-" + std::to_string(cell) + "\" tabindex=\"" +
                   (cell == boardFocus().cell ? "0" : "-1") + "\" aria-selected=\"false\"></div>";
        }
        out += "</div>";
    }
    out += "</div><div id=\"board-description\" hidden>" + escaped(utf8FromGbk(boardDescription())) + "</div>";
    return out + "<div class=\"board-news\" role=\"status\" aria-live=\"polite\" aria-atomic=\"true\"></div>";
}

// In the order Tab and a screen reader take them: the menu bar, the client area, then the
// title bar with the close button (shown above the menu bar by the stylesheet). The menus
// follow, hidden until opened. The first menu title is the frame's one stop for Tab.
std::string markup(const WindowDescription& window) {
    std::string out = "<section class=\"frame\" id=\"frame-shell\" aria-labelledby=\"frame-title\" inert>";
    out += "<div class=\"menu-bar\" role=\"menubar\"" + attribute("aria-label", utf8FromGbk(MenuBarName)) +
           " tabindex=\"-1\">";
    std::string menus;
    for (int i = 0; i < window.menuEntryCount; ++i) {
        const MenuEntry& entry = window.menu[i];
        const std::string number = std::to_string(i);
        const AccessText title = accessText(utf8FromGbk(entry.title));
        const AccessText item = accessText(utf8FromGbk(entry.itemTitle));
        out += "<div class=\"menu-title\" role=\"menuitem\" id=\"menu-title-" + number + "\" tabindex=\"" +
               (i == 0 ? "0" : "-1") + "\" aria-haspopup=\"menu\" aria-expanded=\"false\" aria-controls=\"menu-" +
               number + "\"" + attribute("aria-label", title.shown) + keyShortcuts(title.letter, "Alt+") + ">" +
               title.markup + "</div>";
        menus += "<div class=\"menu\" role=\"menu\" id=\"menu-" + number +
                 "\" tabindex=\"-1\" aria-labelledby=\"menu-title-" + number + "\" hidden>" +
                 "<div class=\"menu-item\" role=\"menuitem\" tabindex=\"-1\"" + attribute("aria-label", item.shown) +
                 keyShortcuts(item.letter, "") + " data-command=\"" + std::to_string(entry.command) + "\">" +
                 item.markup + "</div></div>";
    }
    out += "</div><div class=\"client\"><canvas width=\"" + std::to_string(window.canvasSize.width) +
           "\" height=\"" + std::to_string(window.canvasSize.height) + "\"" +
           attribute("id", utf8FromGbk(CanvasId)) + " aria-hidden=\"true\"></canvas>" + ringCanvas(window.canvasSize) +
           boardGrid() + "</div>";
    out += "<div class=\"title-bar\"><img src=\"quenmar-16.png\" alt=\"\" width=\"16\" height=\"16\">";
    out += "<h1 id=\"frame-title\">" + escaped(utf8FromGbk(window.caption)) + "</h1>";
    out += "<button type=\"button\" class=\"close\"" + attribute("aria-label", utf8FromGbk(CloseName)) +
           "></button></div>";
    return out + menus + "</section>";
}

// A colour of the program's (red in the low byte) as the stylesheet writes it.
std::string cssColour(std::int32_t colour) {
    return "rgb(" + std::to_string(colour & 0xff) + " " + std::to_string((colour >> 8) & 0xff) + " " +
           std::to_string((colour >> 16) & 0xff) + ")";
}

// Shown only where the program will lay the frame out just so: a canvas pixel a whole
// number of device pixels at full size (a density of 1, 2 or 3) on a page with room for the
// window at its designed size, which is larger than the page's thinner frame; and only where
// scripts run, since without them the program never comes. Elsewhere the page stays empty
// until the program has adopted the frame and laid it out for the page.
std::string style(const WindowDescription& window) {
    const Size room = window.designedOuterSize;
    std::string fits = "(scripting: enabled) and (min-width: " + std::to_string(room.width) +
                       "px) and (min-height: " + std::to_string(room.height) + "px) and ";
    std::string out = "#frame-shell { display: none; }\n@media ";
    for (int density = 1; density <= 3; ++density) {
        out += fits + "(resolution: " + std::to_string(density) + "dppx)" + (density < 3 ? ", " : " ");
    }
    out += "{\n  #frame-shell { display: flex; }\n}\n";
    out += "#frame-shell { --canvas-width: " + std::to_string(window.canvasSize.width) + "px; --canvas-height: " +
           std::to_string(window.canvasSize.height) + "px; }\n";
    out += "#frame-shell .client > canvas:first-child { background: " + cssColour(KeyGrey) + "; }\n";
    // Each cell of the board's grid over its box.
    out += ".board { width: " + std::to_string(window.canvasSize.width) + "px; height: " +
           std::to_string(window.canvasSize.height) + "px; }\n";
    for (int cell = 1; cell <= CellCount; ++cell) {
        const Rect box = cellBox(cell);
        out += "#cell-" + std::to_string(cell) + " { left: " + std::to_string(box.x) + "px; top: " +
               std::to_string(box.y) + "px; width: " + std::to_string(box.width) + "px; height: " +
               std::to_string(box.height) + "px; }\n";
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const WindowDescription& window = mainWindowDescription();
    if (argc == 2 && std::strcmp(argv[1], "markup") == 0) {
        std::puts(markup(window).c_str());
    } else if (argc == 2 && std::strcmp(argv[1], "style") == 0) {
        std::fputs(style(window).c_str(), stdout);  // ends in a newline, which sends it
    } else {
        std::fputs("usage: frame_shell markup|style\n", stderr);
        return 2;
    }
    return 0;
}
