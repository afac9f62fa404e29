// MainWindow as the program describes it, and the handlers behind its window and menu.
#include "ui/window.h"

#include <array>

#include "core/game.h"
#include "ui/board_focus.h"
#include "ui/canvas.h"

namespace {

// 游戏(&F) > 开始游戏(&S); 帮助(&H) > 关于(&A)
constexpr std::array<MenuEntry, 2> Menu{{
    {"\xd3\xce\xcf\xb7" "(&F)", "\xbf\xaa\xca\xbc\xd3\xce\xcf\xb7" "(&S)", StartGameCommand},
    {"\xb0\xef\xd6\xfa" "(&H)", "\xb9\xd8\xd3\xda" "(&A)", AboutCommand},
}};

// Quenmar游戏
constexpr GbkText AboutApplicationName = "Quenmar" "\xd3\xce\xcf\xb7";
constexpr GbkText AboutExtraText = " ";

}  // namespace

const WindowDescription& mainWindowDescription() {
    static const WindowDescription description{
        "Quenmar",
        DesignedOuterSize,
        {CanvasWidth, CanvasHeight},
        Menu.data(),
        static_cast<int>(Menu.size()),
        fitClientArea,
        onCanvasPress,
        onMenuCommand,
        onBoardKey,
    };
    return description;
}

Point firstPlace(Size screen) {
    return {(screen.width - DesignedOuterSize.width) / 2, (screen.height - DesignedOuterSize.height) / 2};
}

void fitClientArea() {
    const Size outer = mainWindowOuterSize();
    const Size client = mainWindowClientSize();
    setMainWindowOuterSize({outer.width + CanvasWidth - client.width, outer.height});
    // Measured only now: the new width may have made the menu bar wrap or unwrap.
    const Size outerAfter = mainWindowOuterSize();
    const Size clientAfter = mainWindowClientSize();
    setMainWindowOuterSize({outerAfter.width, outerAfter.height + CanvasHeight - clientAfter.height});
}

void showAboutBox() { showSystemAboutBox(AboutApplicationName, AboutExtraText); }

void onMenuCommand(int command) {
    switch (command) {
        case StartGameCommand:
            startNewGame();
            focusOnNewGame();
            break;
        case AboutCommand: showAboutBox(); break;
        default: break;
    }
}
