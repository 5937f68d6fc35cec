/*
 * Paints the progress bar of a task row and hands other cells to the stock delegate. The
 * delegate's parent has to be the CItemList, because paint reads the row's progress, column and
 * colour from it rather than from the model. It draws in layers, background, frame, bar and text,
 * each over the last.
 */
#include "ProgressCell.h"

#include "CItemList.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>

namespace vidmill {

QString ProgressText(float progress) { return QString::asprintf("%0.2f%%", static_cast<double>(progress)); }

void ProgressCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* list = qobject_cast<const CItemList*>(parent());
    const CItemRow* row = list == nullptr ? nullptr : list->Row(index.row());
    if (row == nullptr || !row->data.progressShown || index.column() != row->data.progressColumn ||
        index.parent().isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The row's background (and its selection highlight) stays around the bar.
    QStyleOptionViewItem background = option;
    // Only the item panel is drawn from this option, so the model's own text for the cell does not
    // appear under the percentage.
    initStyleOption(&background, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);

    const QRect cell = option.rect.adjusted(0, 1, -1, -2);
    painter->save();
    painter->setPen(Qt::black);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(cell);
    // With a cell rectangle 102 wide the frame's is 101 and the inside 100, so 25.9 percent gives
    // a bar of 25 pixels. The share is clamped but the text is not.
    const QRect inner = cell.adjusted(1, 1, 0, 0);
    const double share = std::clamp(static_cast<double>(row->data.progress), 0.0, 100.0) / 100.0;
    const int barWidth = static_cast<int>(inner.width() * share);
    painter->fillRect(QRect(inner.left(), inner.top(), barWidth, inner.height()), row->data.barColour);
    painter->setPen(Qt::black);
    painter->drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, ProgressText(row->data.progress));
    painter->restore();
}

}  // namespace vidmill
