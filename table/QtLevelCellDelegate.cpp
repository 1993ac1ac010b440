/*
 * Paints the cells of the level table and prepares their editors. Cells that
 * LevelTable::isSelectable accepts go through Qt's standard delegate; the others are drawn here,
 * with colours chosen by column and by whether the row is the header or the table's current one.
 * Their text is read straight from the table, not through the model index. An editor gets the key
 * filter before the view receives it.
 */
#include "table/QtLevelCellDelegate.h"

#include <QPainter>

namespace ws {

void LevelCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (LevelTable::isSelectable(index.column(), index.row())) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    StringGridLevelsDrawCell(*painter, option, index.column(), index.row());
}

void LevelCellDelegate::StringGridLevelsDrawCell(QPainter& painter, const QStyleOptionViewItem& option, int column,
                                                 int row) const {
    const bool header = row == 0;
    const size_t c = static_cast<size_t>(column);
    QColor background;
    QColor text;
    if (header) {
        background = HeaderColors[c].toQColor();
        text = option.palette.color(QPalette::Text);
    } else {
        // The shade depends on the table's current row at the time of painting, so a move to
        // another row shows only once both rows are repainted.
        background = row == table_.currentRow() ? kInactiveCaption.toQColor() : option.palette.color(QPalette::Button);
        text = ColumnTextColors[c].toQColor();
    }
    QFont font = option.font;
    font.setBold(header || column == ColTonewheel);

    // The painter is shared with the cells drawn next: without save and restore this clip, pen and
    // font would carry over to them.
    painter.save();
    painter.setClipRect(option.rect);
    painter.fillRect(option.rect, background);
    painter.setPen(text);
    painter.setFont(font);
    painter.drawText(option.rect.adjusted(4, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     table_.cell(column, row));
    painter.restore();
}

QWidget* LevelCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (editor) editor->installEventFilter(keyFilter_);
    return editor;
}

}  // namespace ws
