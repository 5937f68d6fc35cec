#pragma once

#include <QStyledItemDelegate>

namespace vidmill {

// Draws the status cell of a row whose progress is shown as a bar: a black frame one
// pixel inside the cell's top and bottom, the bar in the row's colour over the progress
// share of the inner width, and the percentage ("%0.2f%%") centred over it. Other cells
// are drawn as usual.
class ProgressCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The text the bar shows for a progress in percent.
QString ProgressText(float progress);

}  // namespace vidmill
