// BoardCanvas: paints straight from the backing image, the board focus's ring over it, and
// hands left presses and the board's keys to the game.
#include "platform/qt/board_canvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "platform/qt/board_keys.h"
#include "platform/toolkit.h"
#include "ui/board_focus.h"
#include "ui/canvas.h"

BoardCanvas::BoardCanvas(QSize size, PressHandler onPress, KeyHandler onKey, QWidget* parent)
    : QWidget(parent), onPress_(onPress), onKey_(onKey) {
    setObjectName(QStringLiteral("BoardCanvas"));
    setFixedSize(size);
    // Every repaint covers its whole region from the backing image, so nothing is erased
    // to a background colour first (which would flicker grey over the board).
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The keyboard's place on the board, in the Tab order and given to it when the window
    // becomes active; a press leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);
    setContextMenuPolicy(Qt::PreventContextMenu);
    const QString platform = QGuiApplication::platformName();
    keypadByScanCode_ = platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

QPoint BoardCanvas::canvasPixelAt(QPointF position, QSize canvasSize) {
    // Truncating the fraction keeps a press anywhere on a scaled pixel on that pixel.
    const int x = static_cast<int>(std::floor(position.x()));
    const int y = static_cast<int>(std::floor(position.y()));
    return {std::clamp(x, 0, canvasSize.width() - 1), std::clamp(y, 0, canvasSize.height() - 1)};
}

int BoardCanvas::keysOf(Qt::KeyboardModifiers modifiers) {
    return heldKeys(modifiers.testFlag(Qt::ControlModifier), modifiers.testFlag(Qt::ShiftModifier),
                    modifiers.testFlag(Qt::AltModifier));
}

void BoardCanvas::paintEvent(QPaintEvent* event) {
    // A view over the backing image's bytes, not a copy: paint shows whatever was drawn last.
    const QImage backing(canvasRgbRows(), CanvasWidth, CanvasHeight, CanvasRowBytes, QImage::Format_RGB888);
    const QRect area = event->rect() & rect();
    QPainter painter(this);
    // No smoothing: on a scaled screen each canvas pixel becomes a block of one exact colour.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(area, backing, area);
    paintFocusRing(painter, area);
}

void BoardCanvas::paintFocusRing(QPainter& painter, const QRect& area) const {
    const BoardFocus& focus = boardFocus();
    if (!focus.shown) return;
    // In canvas pixels, as the picture: on a scaled screen the painter scales the bands too.
    for (const FocusRingBar& bar : focusRingBars(focus.cell)) {
        const QRect band(bar.area.x, bar.area.y, bar.area.width, bar.area.height);
        if (band.intersects(area)) painter.fillRect(band, QColor::fromRgb(static_cast<QRgb>(bar.colour)));
    }
}

void BoardCanvas::keyPressEvent(QKeyEvent* event) {
    Qt::KeyboardModifiers modifiers = event->modifiers();
    if (keypadByScanCode_ && keypadScanCode(event->nativeScanCode())) modifiers |= Qt::KeypadModifier;
    const int key = boardKeyFor(event->key(), modifiers);
    if (key == 0) {
        event->ignore();  // on to the window: Escape closes it
        return;
    }
    onKey_(key);
}

void BoardCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    QPointF position = event->position();
    if (windowPress_) {
        const QPointF exact = *windowPress_ - QPointF(mapTo(window(), QPoint(0, 0)));
        // The same press, unless something came between the window and the canvas.
        if (std::abs(exact.x() - position.x()) < 1 && std::abs(exact.y() - position.y()) < 1) position = exact;
        windowPress_.reset();
    }
    const QPoint pixel = canvasPixelAt(position, size());
    // The modifiers the press carries are those held when it happened; the handler runs
    // now, on this very event, so they are also the ones held when it is handled.
    onPress_(pixel.x(), pixel.y(), keysOf(event->modifiers()));
}

void BoardCanvas::showEvent(QShowEvent* event) {
    if (QWindow* handle = window()->windowHandle()) {
        handle->removeEventFilter(this);
        handle->installEventFilter(this);
    }
    QWidget::showEvent(event);
}

bool BoardCanvas::eventFilter(QObject* watched, QEvent* event) {
    // Qt hands widgets press positions rounded to whole device-independent pixels; on a
    // scaled screen that can be the neighbouring canvas pixel. The window still has the
    // exact position, so it is kept here for the press that follows.
    if (event->type() == QEvent::MouseButtonPress && watched == window()->windowHandle())
        windowPress_ = static_cast<QMouseEvent*>(event)->position();
    return false;
}

// QWidget's default turns the second press of a double-click into one more press; here it
// is a double-click and nothing else.
void BoardCanvas::mouseDoubleClickEvent(QMouseEvent* /*event*/) {}
