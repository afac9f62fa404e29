// The floors for start-up measurements: the least a Qt Widgets program does to show a grey
// window, and (with --menu) the same window with the game's Chinese menu bar, whose font
// fallback is the toolkit's cost, not the game's.
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QWidget>
#include <cstring>

namespace {
class FloorWindow : public QMainWindow {
protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) close();
    }
};
}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const bool withMenu = argc > 1 && std::strcmp(argv[1], "--menu") == 0;
    FloorWindow window;
    window.setWindowTitle("Floor");
    if (withMenu) {
        window.menuBar()->addMenu(QString::fromUtf8("游戏(&F)"))->addAction(QString::fromUtf8("开始游戏(&S)"));
        window.menuBar()->addMenu(QString::fromUtf8("帮助(&H)"))->addAction(QString::fromUtf8("关于(&A)"));
    }
    auto* canvas = new QWidget;
    canvas->setFixedSize(544, 440);
    QPalette palette = canvas->palette();
    palette.setColor(QPalette::Window, QColor(128, 128, 128));
    canvas->setPalette(palette);
    canvas->setAutoFillBackground(true);
    window.setCentralWidget(canvas);
    window.show();
    return QApplication::exec();
}
