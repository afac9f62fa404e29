// BoardCanvas: the 544 x 440 surface that shows the backing image and reports presses.
#pragma once

#include <QWidget>
#include <optional>

class BoardCanvas final : public QWidget {
    Q_OBJECT

public:
    using PressHandler = void (*)(int x, int y, int keys);

    BoardCanvas(QSize size, PressHandler onPress, QWidget* parent);

    // The canvas pixel under a position in widget coordinates (which are device-independent
    // pixels: on a scaled screen one canvas pixel covers several device pixels).
    static QPoint canvasPixelAt(QPointF position, QSize canvasSize);

    // The press's keys (CtrlHeld, ShiftHeld, AltHeld) for Qt's modifiers.
    static int keysOf(Qt::KeyboardModifiers modifiers);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PressHandler onPress_;
    std::optional<QPointF> windowPress_;  // the last press on the window, unrounded
};
