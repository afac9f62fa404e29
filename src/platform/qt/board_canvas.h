// BoardCanvas: the 544 x 440 surface that shows the backing image with the board focus over
// it, and reports presses and the board's keys.
#pragma once

#include <QWidget>
#include <optional>

class QPainter;

class BoardCanvas final : public QWidget {
    Q_OBJECT

public:
    using PressHandler = void (*)(int x, int y, int keys);
    using KeyHandler = void (*)(int key);

    BoardCanvas(QSize size, PressHandler onPress, KeyHandler onKey, QWidget* parent);

    // The canvas pixel under a position in widget coordinates (which are device-independent
    // pixels: on a scaled screen one canvas pixel covers several device pixels).
    static QPoint canvasPixelAt(QPointF position, QSize canvasSize);

    // The press's keys (CtrlHeld, ShiftHeld, AltHeld) for Qt's modifiers.
    static int keysOf(Qt::KeyboardModifiers modifiers);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintFocusRing(QPainter& painter, const QRect& area) const;

    PressHandler onPress_;
    KeyHandler onKey_;
    std::optional<QPointF> windowPress_;  // the last press on the window, unrounded
    bool keypadByScanCode_ = false;       // the window system numbers keys as XKB does
};
