// TitleBar: the main window's own title bar where the desktop leaves drawing it to the program.
#pragma once

#include <QRect>
#include <QWidget>

// On Wayland the compositor may draw no frame (Weston, GNOME), and Qt's own decorations
// then offer a maximise button for a window that cannot take any size but its own. This
// bar shows the program icon, the title, minimise and close, and moves the window when it
// is dragged; a double-click on it does nothing.
class TitleBar final : public QWidget {
    Q_OBJECT

public:
    explicit TitleBar(QWidget* window);

    // The bar's height for the window's font.
    static int heightFor(const QFontMetrics& metrics);

    // The buttons, in the bar's coordinates (which are the window's: the bar sits at its top).
    QRect minimiseButtonRect() const;
    QRect closeButtonRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    enum class Button { None, Minimise, Close };
    Button buttonAt(QPointF position) const;

    Button pressed_ = Button::None;
};

// True where the program draws its main window's title bar itself: on Wayland.
bool drawsOwnTitleBar();
