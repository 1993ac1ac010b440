// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tablewindow/QtLevelCellDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "common/ShapedText.h"

namespace ws {

// Paints the grid's cells and attaches the key filter to their editors. paint hands the column and
// row to StringGridLevelsDrawCell, which passes editable and selected cells to drawOrdinaryCell
// and fills the header and other fixed cells itself. Both ways end in drawCellText, so the
// background must be in place before it runs. The text is read from the table directly, not
// through the model index.
void LevelCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    StringGridLevelsDrawCell(*painter, option, index.column(), index.row());
}

void LevelCellDelegate::drawCellText(QPainter& painter, const QRect& cell, const QFont& font, const QColor& colour,
                                     const QString& text) const {
    if (text.isEmpty()) return;
    const ShapedText& shaped = ShapedTextFor(text, font, painter.device());
    const QPoint at = cell.topLeft() + QPoint(4, 2);
    // QRect's right() is left + width - 1, hence the + 1. In a cell 60 wide starting at 0 the text
    // starts at 4, so a width of 56 fits and 57 is clipped.
    const bool overflows = at.x() + shaped.width > cell.right() + 1 || at.y() + shaped.height > cell.bottom() + 1;
    if (overflows) {
        painter.save();
        painter.setClipRect(cell);
    }
    painter.setPen(colour);
    painter.setFont(font);
    painter.drawStaticText(at, shaped.text);
    if (overflows) painter.restore();
}

void LevelCellDelegate::drawOrdinaryCell(QPainter& painter, const QStyleOptionViewItem& option, const QFont& font,
                                         const QString& text) const {
    // Disabled takes precedence; only an enabled cell can become Inactive, when its window is not
    // the active one.
    QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(option.state & QStyle::State_Active)) group = QPalette::Inactive;
    const bool selected = option.state & QStyle::State_Selected;
    if (selected) painter.fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
    drawCellText(painter, option.rect, font, option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text),
                 text);
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Copies just the QStyleOption part, such as rect, state and palette; the focus option
        // keeps its own type and version.
        focus.QStyleOption::operator=(option);
        // Some styles draw the frame only when State_KeyboardFocusChange is set.
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        focus.backgroundColor = option.palette.color(group, selected ? QPalette::Highlight : QPalette::Window);
        const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, option.widget);
    }
}

void LevelCellDelegate::StringGridLevelsDrawCell(QPainter& painter, const QStyleOptionViewItem& option, int column,
                                                 int row) const {
    const bool header = row == 0;
    QFont font = option.font;
    font.setBold(header || column == ColTonewheel);
    // The cursor looks the same on every cell it reaches, fixed or not.
    if (LevelTable::isEditable(column, row) || (option.state & QStyle::State_Selected)) {
        drawOrdinaryCell(painter, option, font, table_.cell(column, row));
        return;
    }
    // The column indexes the colour arrays unchecked, so it must be a valid table column.
    const size_t c = static_cast<size_t>(column);
    QColor background;
    QColor text;
    if (header) {
        background = HeaderColors[c].toQColor();
        text = option.palette.color(QPalette::Text);
    } else {
        background = row == table_.currentRow() ? kInactiveCaption.toQColor() : option.palette.color(QPalette::Button);
        text = ColumnTextColors[c].toQColor();
    }
    painter.fillRect(option.rect, background);
    drawCellText(painter, option.rect, font, text, table_.cell(column, row));
}

QWidget* LevelCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // An event filter sees a key before the editor does; the base class may return no editor at
    // all.
    if (editor) editor->installEventFilter(keyFilter_);
    return editor;
}

}  // namespace ws
