// Prints the main window's frame as the page's markup and style, for index.html to show
// before the program has started: the title bar, the menu bar and a grey client area, drawn
// from the same description and texts the program gives the page once it runs, so the
// window the player sees first is the one the program puts up. Run under Node as the site
// is built:
//   frame_shell markup   the frame's elements
//   frame_shell style    its rules
// (Emscripten's standard output sends a line at its newline, and nothing left at exit.)
#include <cstdio>
#include <cstring>
#include <string>

#include "text.h"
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

// "游戏(&F)" as the page shows it: the '&' taken out and the letter after it underlined.
std::string withAccessLetter(const std::string& text) {
    const std::size_t at = text.find('&');
    if (at == std::string::npos || at + 1 >= text.size()) return escaped(text);
    return escaped(text.substr(0, at)) + "<u>" + escaped(text.substr(at + 1, 1)) + "</u>" +
           escaped(text.substr(at + 2));
}

std::string markup(const WindowDescription& window) {
    std::string out = "<section class=\"frame\" id=\"frame-shell\" inert>";
    out += "<div class=\"menu-bar\">";
    for (int i = 0; i < window.menuEntryCount; ++i) {
        out += "<div class=\"menu-title\">" + withAccessLetter(utf8FromGbk(window.menu[i].title)) + "</div>";
    }
    out += "</div><div class=\"title-bar\"><img src=\"quenmar-16.png\" alt=\"\" width=\"16\" height=\"16\"><h1>";
    out += escaped(utf8FromGbk(window.caption));
    out += "</h1><button type=\"button\" class=\"close\"></button></div>";
    out += "<div class=\"client\"><canvas width=\"" + std::to_string(window.canvasSize.width) + "\" height=\"" +
           std::to_string(window.canvasSize.height) + "\"></canvas></div></section>";
    return out;
}

// Shown only where the program will lay the frame out just so: a canvas pixel a whole
// number of device pixels at full size (a density of 1, 2 or 3) on a page with room for the
// window at its designed size, which is larger than the page's thinner frame; and only where
// scripts run, since without them the program never comes. Elsewhere the page stays empty
// until the program shows its window.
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
    char grey[64];
    std::snprintf(grey, sizeof grey, "#frame-shell canvas { background: rgb(%d %d %d); }\n", KeyGrey & 0xff,
                  (KeyGrey >> 8) & 0xff, (KeyGrey >> 16) & 0xff);
    return out + grey;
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
