// TitleBar: icon, title, minimise and close, drawn by the program; dragging moves the window.
#include "platform/qt/title_bar.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QResizeEvent>
#include <QWindow>
#include <algorithm>

namespace {

constexpr int Padding = 6;      // around the icon and the title, in pixels
constexpr int GlyphMargin = 9;  // between a button's edge and the line drawn on it

}  // namespace

TitleBar::TitleBar(QWidget* window, Buttons buttons) : QWidget(window), buttons_(buttons) {
    setObjectName(QStringLiteral("TitleBar"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // No frame from the desktop at all: the bar takes its place. The window keeps its type
    // but no hint of a title bar's buttons, with which Qt would drop the frameless hint.
    window->setWindowFlags((window->windowFlags() & Qt::WindowType_Mask) | Qt::FramelessWindowHint);
    const int barHeight = heightFor(window->fontMetrics());
    window->setContentsMargins(0, barHeight, 0, 0);
    setGeometry(0, 0, window->width(), barHeight);
    // Across the window's whole width, whatever size it takes.
    window->installEventFilter(this);
}

bool TitleBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(0, 0, static_cast<QResizeEvent*>(event)->size().width(), height());
    return false;
}

int TitleBar::heightFor(const QFontMetrics& metrics) { return std::max(26, metrics.height() + 2 * Padding); }

QRect TitleBar::closeButtonRect() const { return {width() - height(), 0, height(), height()}; }

QRect TitleBar::minimiseButtonRect() const {
    if (buttons_ == Buttons::CloseOnly) return {};
    return {width() - 2 * height(), 0, height(), height()};
}

TitleBar::Button TitleBar::buttonAt(QPointF position) const {
    const QPoint point = position.toPoint();
    if (closeButtonRect().contains(point)) return Button::Close;
    if (minimiseButtonRect().contains(point)) return Button::Minimise;
    return Button::None;
}

void TitleBar::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.fillRect(rect(), colours.color(QPalette::Window).darker(108));
    painter.setPen(colours.color(QPalette::Mid));
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);

    const int iconSide = height() - 2 * Padding;
    const QIcon icon = window()->windowIcon();
    if (!icon.isNull()) icon.paint(&painter, Padding, Padding, iconSide, iconSide);

    // The title centred on the bar, as far as the icon and the buttons leave room for it.
    const int buttonsLeft = (buttons_ == Buttons::CloseOnly ? closeButtonRect() : minimiseButtonRect()).left();
    const QRect titleRoom(2 * Padding + iconSide, 0, buttonsLeft - 3 * Padding - iconSide, height());
    const int side = std::max(0, std::min(titleRoom.left(), width() - titleRoom.right()));
    const QRect centred = QRect(side, 0, width() - 2 * side, height()) & titleRoom;
    painter.setPen(colours.color(QPalette::WindowText));
    painter.drawText(centred, Qt::AlignCenter,
                     fontMetrics().elidedText(window()->windowTitle(), Qt::ElideRight, centred.width()));

    // Minimise and close: a line and a cross. There is no maximise button: the window has
    // one size. (An empty rectangle draws nothing.)
    if (pressed_ != Button::None) {
        painter.fillRect(pressed_ == Button::Close ? closeButtonRect() : minimiseButtonRect(),
                         colours.color(QPalette::Mid));
    }
    QPen glyph(colours.color(QPalette::WindowText));
    glyph.setWidth(2);
    painter.setPen(glyph);
    if (buttons_ == Buttons::MinimiseAndClose) {
        const QRect minimise = minimiseButtonRect().adjusted(GlyphMargin, GlyphMargin, -GlyphMargin, -GlyphMargin);
        painter.drawLine(minimise.bottomLeft(), minimise.bottomRight());
    }
    const QRect close = closeButtonRect().adjusted(GlyphMargin, GlyphMargin, -GlyphMargin, -GlyphMargin);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawLine(close.topLeft(), close.bottomRight());
    painter.drawLine(close.bottomLeft(), close.topRight());
}

void TitleBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || pressButton(event->position())) return;
    // The compositor moves the window while the button is held; the release goes to it.
    if (QWindow* handle = window()->windowHandle()) handle->startSystemMove();
}

void TitleBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) releaseButton(event->position());
}

bool TitleBar::takeCloseButtonEvent(QEvent::Type type, Qt::MouseButton button, QPointF position) {
    if (button != Qt::LeftButton) return false;
    if (type == QEvent::MouseButtonPress && buttonAt(position) == Button::Close) return pressButton(position);
    if (type != QEvent::MouseButtonRelease || pressed_ != Button::Close) return false;
    releaseButton(position);
    return true;
}

bool TitleBar::pressButton(QPointF position) {
    pressed_ = buttonAt(position);
    if (pressed_ == Button::None) return false;
    update();
    return true;
}

void TitleBar::releaseButton(QPointF position) {
    if (pressed_ == Button::None) return;
    const Button released = buttonAt(position);
    const Button pressed = pressed_;
    pressed_ = Button::None;
    update();
    // A button acts when the press and the release are both on it, as buttons do.
    if (released != pressed) return;
    if (pressed == Button::Close) {
        window()->close();
    } else {
        window()->showMinimized();
    }
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent* event) {
    // No maximising: the second press of a double-click is a press like the first.
    mousePressEvent(event);
}
