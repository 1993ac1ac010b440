// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tablewindow/QtLevelGridView.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegion>
#include <QScrollBar>
#include <algorithm>

#include "common/DesignPalette.h"
#include "app/tablewindow/QtGridKeyFilter.h"
#include "app/tablewindow/QtLevelCellDelegate.h"

namespace ws {
namespace {

void setUpLayout(QTableView& view) {
    view.horizontalHeader()->hide();
    view.verticalHeader()->hide();
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setShowGrid(true);
    view.setWordWrap(false);
    QHeaderView& rows = *view.verticalHeader();
    rows.setMinimumSectionSize(LevelGridView::kRowHeight);
    rows.setDefaultSectionSize(LevelGridView::kRowHeight);
    rows.setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView& columns = *view.horizontalHeader();
    columns.setMinimumSectionSize(1);
    columns.setSectionResizeMode(QHeaderView::Fixed);
    for (int c = 0; c < kTableColumns; ++c) columns.resizeSection(c, LevelGridView::kColumnWidths[c]);
}

}  // namespace

LevelGridView::LevelGridView(LevelTable& table, QWidget* parent)
    : QTableView(parent), table_(table), keyFilter_(new GridKeyFilter(table.state(), this)),
      headerRow_(new QTableView(this)) {
    // One delegate per view: a delegate reports its editors to every view it serves.
    for (QTableView* view : {static_cast<QTableView*>(this), headerRow_}) {
        view->setModel(&table);
        view->setItemDelegate(new LevelCellDelegate(table, keyFilter_, view));
        setUpLayout(*view);
    }

    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectItems);
    setEditTriggers(AnyKeyPressed | EditKeyPressed | DoubleClicked | SelectedClicked);
    setTabKeyNavigation(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A window narrowed to fit beside the main window on a small screen scrolls the columns
    // right of the view in, the header row with them.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, headerRow_->horizontalScrollBar(), &QScrollBar::setValue);
    installEventFilter(keyFilter_);
    // The current cell keeps its highlight when the grid loses the focus.
    QPalette colours = designPalette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
    setPalette(colours);

    headerRow_->setSelectionMode(NoSelection);
    headerRow_->setEditTriggers(NoEditTriggers);
    headerRow_->setFocusPolicy(Qt::NoFocus);
    headerRow_->setFrameShape(QFrame::NoFrame);
    headerRow_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    headerRow_->viewport()->installEventFilter(this);
    viewport()->stackUnder(headerRow_);

    repaintHold_.setSingleShot(true);
    repaintHold_.setInterval(kChangedCellRepaintMs);
    connect(&repaintHold_, &QTimer::timeout, this, [this] {
        if (heldCells_.empty()) return;
        QRegion cells;
        for (const auto& [first, last] : heldCells_)
            cells += visualRect(model()->index(first.y(), first.x())).united(visualRect(model()->index(last.y(), last.x())));
        heldCells_.clear();
        viewport()->update(cells);
        repaintHold_.start();
    });

    userInputHold_.setObjectName(QStringLiteral("userInputHold"));
    userInputHold_.setParent(this);
    userInputHold_.setSingleShot(true);
    userInputHold_.setInterval(kUserInputHoldMs);
    connect(&userInputHold_, &QTimer::timeout, this, &LevelGridView::holdWhileTheUserWorks);
    connect(keyFilter_, &GridKeyFilter::keyPressed, this, &LevelGridView::userInput);

    connect(&table, &LevelTable::currentCellChanged, this, &LevelGridView::showTableCurrentCell);
    showTableCurrentCell();
}

void LevelGridView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
    // The cell being edited: a measurement of its row goes into the table, but the editor keeps
    // what the user typed (Qt would put the table's new text into it); the commit decides.
    const bool edited = state() == EditingState && topLeft == bottomRight && topLeft == currentIndex();
    if (edited) {
        viewport()->update(visualRect(topLeft));
        return;
    }
    if (!repaintHold_.isActive() || edited || !isVisible()) {
        QTableView::dataChanged(topLeft, bottomRight, roles);
        repaintHold_.start();
        return;
    }
    heldCells_.emplace_back(QPoint(topLeft.column(), topLeft.row()), QPoint(bottomRight.column(), bottomRight.row()));
}

QModelIndex LevelGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex target = QTableView::moveCursor(action, modifiers);
    if (!target.isValid() || table_.currentRow() < 1) return currentIndex();
    // A move into the header row stops at its edge, as Up does in the first row of a grid.
    return model()->index(std::max(target.row(), 1), target.column());
}

void LevelGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (!current.isValid()) return;
    if (!table_.selectCell(current.column(), current.row())) showTableCurrentCell();
}

bool LevelGridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (LevelTable::isSelectable(index.column(), index.row()) && !LevelTable::isEditable(index.column(), index.row())) {
        const auto* key = event && event->type() == QEvent::KeyPress ? static_cast<const QKeyEvent*>(event) : nullptr;
        const bool typed = trigger == AnyKeyPressed && key && !key->text().isEmpty() && key->text().front().isPrint();
        if (typed || trigger == EditKeyPressed || trigger == DoubleClicked)
            model()->setData(index, typed ? key->text() : QString(), Qt::EditRole);
        return false;
    }
    const bool editing = QTableView::edit(index, trigger, event);
    holdWhileTheUserWorks();
    return editing;
}

void LevelGridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    QTableView::closeEditor(editor, hint);
    // Committed or abandoned: the cursor follows the measured row again once the key that closed
    // it is no longer recent, unless that key (Tab) opened the next cell's editor.
    holdWhileTheUserWorks();
}

void LevelGridView::userInput() {
    userInputHold_.start();
    holdWhileTheUserWorks();
}

void LevelGridView::holdWhileTheUserWorks() {
    table_.holdCurrentCell(state() == EditingState || userInputHold_.isActive());
}

void LevelGridView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    QTableView::scrollTo(index, hint);
    // Rows scroll by whole rows; a row that would sit under the header row moves below it.
    if (index.row() >= 1 && visualRect(index).top() < rowHeight(0)) verticalScrollBar()->setValue(index.row() - 1);
}

bool LevelGridView::eventFilter(QObject* watched, QEvent* event) {
    // The wheel over the header row scrolls the rows beneath it.
    if (watched == headerRow_->viewport() && event->type() == QEvent::Wheel) {
        QCoreApplication::sendEvent(viewport(), event);
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

void LevelGridView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    const bool cell = index.isValid() && LevelTable::isSelectable(index.column(), index.row());
    if (cell) userInput();
    if (cell || !index.isValid()) QTableView::mousePressEvent(event);
    table_.StringGridLevelsClick();
    redrawAll();
}

void LevelGridView::updateGeometries() {
    QTableView::updateGeometries();
    const QRect area = viewport()->geometry();
    headerRow_->setGeometry(area.left(), area.top(), area.width(), std::min(rowHeight(0), area.height()));
}

void LevelGridView::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    // Before its window was first shown the grid had no size of its own yet, and keeping the
    // current cell in view scrolled it as far right as it goes: it opens from the first column,
    // as far as the current cell allows.
    horizontalScrollBar()->setValue(0);
    if (currentIndex().isValid()) scrollTo(currentIndex());
}

void LevelGridView::showTableCurrentCell() {
    const int row = table_.currentRow();
    if (row < 1) {
        selectionModel()->clear();
    } else {
        const QModelIndex index = model()->index(row, table_.currentColumn());
        if (currentIndex() != index) selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        scrollTo(index);
    }
    // The fixed cells of the current row are shaded: the row that had it and the row that has it
    // change, and the selection repaints the current cell itself.
    if (row == shadedRow_) return;
    redrawRow(shadedRow_);
    redrawRow(row);
    shadedRow_ = row;
}

void LevelGridView::redrawAll() {
    viewport()->update();
    headerRow_->viewport()->update();
}

void LevelGridView::redrawRow(int row) {
    if (row < 1 || row >= model()->rowCount()) return;
    viewport()->update(QRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row)));
}

}  // namespace ws
