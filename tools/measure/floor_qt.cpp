// The floor for start-up measurements: the least a Qt Widgets program does to show a window.
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {
class FloorWindow : public QWidget {
protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) close();
    }
};
}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    FloorWindow window;
    window.setWindowTitle("Floor");
    window.setFixedSize(544, 440);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(128, 128, 128));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.show();
    return QApplication::exec();
}
