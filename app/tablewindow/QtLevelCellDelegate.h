// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QColor>
#include <QStyledItemDelegate>

#include "table/LevelTable.h"

namespace ws {

// Background of the fixed cells of the current row: the classic Windows inactive-caption colour,
// which no Qt palette role carries.
inline constexpr Rgb kInactiveCaption{191, 205, 219};

// Paints the cells of the level grid (StringGridLevelsDrawCell) and gives its in-place editors
// the grid's key handling. Header cells: HeaderColors background, bold text. Fixed data cells
// (columns 0 to 4): ColumnTextColors text, bold in column 0, on the palette's button colour,
// or kInactiveCaption in the current row. Other cells, and a fixed cell while it is the current
// one: the palette's text on the view's base, or highlighted while selected, with a focus frame
// on the focused cell. Texts are shaped once and
// kept, since the measured row's cells change every 60 ms.
class LevelCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // keyFilter watches every editor this delegate creates; table and keyFilter outlive it.
    LevelCellDelegate(const LevelTable& table, QObject* keyFilter, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), table_(table), keyFilter_(keyFilter) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void StringGridLevelsDrawCell(QPainter& painter, const QStyleOptionViewItem& option, int column, int row) const;
    // An editable cell, or the current one: highlighted while selected, framed while focused.
    void drawOrdinaryCell(QPainter& painter, const QStyleOptionViewItem& option, const QFont& font,
                          const QString& text) const;
    // The cell's text at the grid's inset, in font and colour, clipped to the cell.
    void drawCellText(QPainter& painter, const QRect& cell, const QFont& font, const QColor& colour,
                      const QString& text) const;

    const LevelTable& table_;
    QObject* keyFilter_;
};

}  // namespace ws
