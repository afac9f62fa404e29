// The board for assistive technology on Qt (AT-SPI on Linux): the canvas is a table of 11
// rows of 11 cells, each named by its place and what is on it, the focused one following the
// board focus, and each with a press action that plays the cell as the keys would. The
// seam's boardFocusMoved and boardChanged tell readers what moved and what a turn changed.
//
// What a reader gets differs by Qt release. From Qt 6.8 each turn's news is also sent as an
// announcement, which a reader speaks as it comes. Qt 6.4 has no announcement: a reader
// learns of a turn only from the name changes of the cells it changed and from the focused
// cell, whose new name it reads when it moves there.
#include "platform/qt/board_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <array>
#include <string>

#include "core/board.h"
#include "platform/qt/board_canvas.h"
#include "platform/qt/gbk_text.h"
#include "platform/qt/main_window.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/toolkit.h"
#include "ui/board_focus.h"
#include "ui/board_words.h"

namespace {

class BoardTable;

// The board focus is on `cell` and the canvas has the keyboard.
bool focusedCell(const QWidget* canvas, int cell) {
    const BoardFocus& focus = boardFocus();
    return focus.shown && focus.cell == cell && canvas->hasFocus();
}

// One cell. Cells have no QObject of their own: the table makes each once, registers it with
// Qt's accessibility (which then owns an id for it) and unregisters it when it goes.
class BoardCell final : public QAccessibleInterface,
                        public QAccessibleTableCellInterface,
                        public QAccessibleActionInterface {
public:
    BoardCell(QAccessibleInterface* table, QWidget* canvas, int cell) : table_(table), canvas_(canvas), cell_(cell) {}

    bool isValid() const override { return !canvas_.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return table_->window(); }
    QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return table_; }
    QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name ? fromGbk(cellName(cell_)) : QString();
    }
    void setText(QAccessible::Text /*kind*/, const QString& /*text*/) override {}
    QRect rect() const override {
        if (canvas_.isNull()) return {};
        const Rect box = cellBox(cell_);
        return {canvas_->mapToGlobal(QPoint(box.x, box.y)), QSize(box.width, box.height)};
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.focusable = true;
        state.focused = !canvas_.isNull() && focusedCell(canvas_, cell_);
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableCellInterface) return static_cast<QAccessibleTableCellInterface*>(this);
        if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return columnOf(cell_); }
    int rowIndex() const override { return rowOf(cell_); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return table_; }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name != pressAction() || canvas_.isNull()) return;
        // Played as an event of its own: the turn may open the outcome box, whose loop must
        // not run inside the reader's request. The focus goes to the cell first, as a reader's
        // user who acts on a cell expects to be left on it.
        const int cell = cell_;
        QMetaObject::invokeMethod(canvas_, [cell] {
            focusOnCell(cell);
            actOnCell(cell);
        }, Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString& /*name*/) const override { return {}; }

private:
    QAccessibleInterface* table_;
    QPointer<QWidget> canvas_;
    int cell_;
};

class BoardTable final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit BoardTable(QWidget* canvas) : QAccessibleWidget(canvas, QAccessible::Table) {}
    ~BoardTable() override {
        for (QAccessible::Id id : ids_)
            if (id != 0) QAccessible::deleteAccessibleInterface(id);
    }
    BoardTable(const BoardTable&) = delete;
    BoardTable& operator=(const BoardTable&) = delete;

    // Never null for a cell of the board: readers on Qt 6.4 crash on a table that hands one back.
    QAccessibleInterface* cell(int number) const {
        if (number < 1 || number > CellCount) return nullptr;
        BoardCell*& made = cells_[number - 1];
        if (made == nullptr) {
            made = new BoardCell(const_cast<BoardTable*>(this), widget(), number);
            ids_[number - 1] = QAccessible::registerAccessibleInterface(made);
        }
        return made;
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) return fromGbk(BoardName);
        if (kind == QAccessible::Description) return fromGbk(boardDescription());
        return QAccessibleWidget::text(kind);
    }
    int childCount() const override { return CellCount; }
    QAccessibleInterface* child(int index) const override { return cell(index + 1); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int index = 0; index < CellCount; ++index)
            if (cells_[index] != nullptr && cells_[index] == child) return index;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint at = widget()->mapFromGlobal(QPoint(x, y));
        for (int number = 1; number <= CellCount; ++number) {
            const Rect box = cellBox(number);
            if (QRect(box.x, box.y, box.width, box.height).contains(at)) return cell(number);
        }
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const BoardFocus& focus = boardFocus();
        return focusedCell(widget(), focus.cell) ? cell(focus.cell) : nullptr;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        if (row < 0 || row >= BoardSide || column < 0 || column >= BoardSide) return nullptr;
        return cell(::cellAt(row, column));
    }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QString columnDescription(int /*column*/) const override { return {}; }
    QString rowDescription(int /*row*/) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return BoardSide; }
    int rowCount() const override { return BoardSide; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int /*column*/) const override { return false; }
    bool isRowSelected(int /*row*/) const override { return false; }
    bool selectRow(int /*row*/) override { return false; }
    bool selectColumn(int /*column*/) override { return false; }
    bool unselectRow(int /*row*/) override { return false; }
    bool unselectColumn(int /*column*/) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* /*event*/) override {}

private:
    mutable std::array<BoardCell*, CellCount> cells_{};
    mutable std::array<QAccessible::Id, CellCount> ids_{};
};

QAccessibleInterface* boardInterfaceFor(const QString& className, QObject* object) {
    if (className == QLatin1String("BoardCanvas") && object != nullptr && object->isWidgetType())
        return new BoardTable(static_cast<QWidget*>(object));
    return nullptr;
}

// The canvas, while a reader listens.
QWidget* listenedCanvas() {
    if (!QAccessible::isActive() || mainWindow() == nullptr) return nullptr;
    return mainWindow()->canvas();
}

// Each cell's name as readers were last told it: a turn tells them of the ones it changed.
std::array<std::string, CellCount> toldNames;

void tell(QWidget* canvas, QAccessible::Event kind, int cell) {
    QAccessibleEvent event(canvas, kind);
    event.setChild(cell - 1);
    QAccessible::updateAccessibility(&event);
}

}  // namespace

void installBoardAccessibility() { QAccessible::installFactory(boardInterfaceFor); }

void boardFocusMoved(int cell) {
    QWidget* canvas = listenedCanvas();
    if (canvas == nullptr || !canvas->hasFocus()) return;
    if (cell != 0) {
        tell(canvas, QAccessible::Focus, cell);
    } else {
        // Hidden by a press: the board itself has the keyboard again.
        QAccessibleEvent event(canvas, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

void boardChanged(GbkText news) {
    QWidget* canvas = listenedCanvas();
    if (canvas == nullptr) return;
    for (int cell = 1; cell <= CellCount; ++cell) {
        std::string name = cellName(cell);
        if (name == toldNames[cell - 1]) continue;
        toldNames[cell - 1] = std::move(name);
        tell(canvas, QAccessible::NameChanged, cell);
    }
    QAccessibleEvent described(canvas, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&described);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent announcement(canvas, fromGbk(news));
    QAccessible::updateAccessibility(&announcement);
#else
    static_cast<void>(news);
#endif
}
