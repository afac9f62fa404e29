// What the Qt tests share: a fresh window as at start-up, real input through the window
// system layer, the sprites as the board shows them, and boxes closed from the test.
#pragma once

#include <QEvent>
#include <QMessageBox>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/toolkit.h"
#include "ui/sprites.h"

class MainWindow;
class QWindow;

// Throws away the previous test's window and game state, and starts over as the program
// does: game state made, main window created from `description` and shown.
void startFresh(const WindowDescription& description);
void startFresh();

MainWindow& theWindow();
QWindow* theWindowHandle();

// Canvas pixel (x, y) in the coordinates of the main window's QWindow.
QPointF windowPointOf(QPointF canvasPixel);

// Mouse input through the window system layer, with explicit timestamps (milliseconds), so
// Qt itself decides what is a double-click, exactly as for a real mouse.
void sendMouse(QEvent::Type type, QPointF canvasPixel, ulong timestamp, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Press and release at one place; the next timestamp to use is returned.
ulong sendClick(QPointF canvasPixel, ulong timestamp, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A timestamp far after every earlier one, so no earlier press pairs up with the next.
ulong freshTimestamp();

// ---- The board -------------------------------------------------------------------------

using SpritePixels = std::array<std::int32_t, SpriteSize * SpriteSize>;
// The sprite as loadSprite decodes it from the embedded bytes.
SpritePixels decoded(Sprite sprite);
// `top` drawn keyed over `bottom`: top's KeyGrey pixels leave bottom showing.
SpritePixels keyedOver(const SpritePixels& bottom, const SpritePixels& top);
// The backing image's pixels in the sprite box of `cell`.
SpritePixels cellPixels(int cell);

// A pixel of `cell` whose colour is not KeyGrey (a press there reaches the cell).
QPoint discPixel(int cell);
// A KeyGrey pixel `gap` pixels left of a disc pixel of `cell`, on the same row.
QPoint greyPixelLeftOf(int cell, int gap, QPoint* discPixelOut);
// An Open cell other than the cat's, the furthest from the cat (rows and columns apart).
int farFreeCell();
int fenceCount();

// ---- Boxes -----------------------------------------------------------------------------

struct SeenBox {
    QString objectName;
    QString title;
    QString text;
    QString informativeText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool hasIconPixmap = false;
    std::vector<int> buttons;  // QMessageBox::StandardButton of each button
    bool hasParent = true;
    bool aboveTheMainWindow = false;  // its QWindow's transient parent is the main window's
    Qt::WindowModality modality = Qt::NonModal;
    bool isActiveModal = false;
};

// Runs `action`; every message box that opens meanwhile is recorded, handed to `whileOpen`
// and then closed with its OK button. Returns the boxes in the order they opened.
std::vector<SeenBox> closingBoxes(const std::function<void()>& action,
                                  const std::function<void(QMessageBox&)>& whileOpen = {});
