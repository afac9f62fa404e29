// TitleBar: a window's own title bar where the desktop leaves drawing it to the program.
#pragma once

#include <QEvent>
#include <QRect>
#include <QWidget>

// On Wayland the compositor may draw no frame (Weston, GNOME), and Qt's own decorations
// would offer a maximise button for a window that cannot take any size but its own (and
// cost the memory of the graphics library Qt loads to decide on them). This bar shows the
// window's icon, its title, minimise (the main window only) and close, and moves the window
// when it is dragged; a double-click on it does nothing.
class TitleBar final : public QWidget {
    Q_OBJECT

public:
    enum class Buttons { MinimiseAndClose, CloseOnly };

    // Across the top of `window`, which from then on has no frame from the desktop and lays
    // out its contents below the bar.
    explicit TitleBar(QWidget* window, Buttons buttons = Buttons::MinimiseAndClose);

    // The bar's height for the window's font.
    static int heightFor(const QFontMetrics& metrics);

    // The buttons, in the bar's coordinates (which are the window's: the bar sits at its top);
    // an empty rectangle for a button the bar does not have.
    QRect minimiseButtonRect() const;
    QRect closeButtonRect() const;

    // For a window that a box blocks, whose presses Qt drops: a left press or release at
    // `position` (in the bar's coordinates) as the window system handed it over. The bar
    // takes the close button's press, and the release that follows such a press, and
    // closes the window by the rule of its buttons; true when it took the event. Nothing
    // else: a press elsewhere on the bar under a box does not move the window.
    bool takeCloseButtonEvent(QEvent::Type type, Qt::MouseButton button, QPointF position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Button { None, Minimise, Close };
    Button buttonAt(QPointF position) const;
    // A left press and its release: the button under each, and what a click on it does.
    bool pressButton(QPointF position);
    void releaseButton(QPointF position);

    Buttons buttons_;
    Button pressed_ = Button::None;
};
