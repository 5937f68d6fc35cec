/*
 * Paints a push button by hand on top of the style's own bevel. paintEvent takes the icon from the
 * left and the arrow from the right of one content rectangle, and the text gets what remains,
 * elided. The size hints reserve room for the arrow.
 */
#include "ChooserButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace vidmill {

namespace {

constexpr int kPadding = 8;
constexpr int kArrowWidth = 12;
constexpr int kIconSize = 24;

}  // namespace

ChooserButton::ChooserButton(QWidget* parent) : QPushButton(parent) { setIconSize(QSize(kIconSize, kIconSize)); }

QSize ChooserButton::sizeHint() const {
    const QSize base = QPushButton::sizeHint();
    return QSize(base.width() + kArrowWidth + kPadding, std::max(base.height(), kIconSize + 8));
}

// Leaves the text out, so a layout may squeeze the button to 56 pixels with the default icon; the
// text then elides.
QSize ChooserButton::minimumSizeHint() const { return QSize(iconSize().width() + 4 * kPadding, sizeHint().height()); }

void ChooserButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    QRect content = rect().adjusted(kPadding, 0, -kPadding, 0);
    if (!icon().isNull()) {
        const QRect iconRect(content.left(), (height() - iconSize().height()) / 2, iconSize().width(),
                             iconSize().height());
        icon().paint(&painter, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        content.setLeft(iconRect.right() + 1 + kPadding);
    }
    QStyleOption arrow;
    arrow.initFrom(this);
    // In a button 200 wide the content spans 8 to 191, the arrow 180 to 191, and the text ends at
    // 172.
    arrow.rect = QRect(content.right() - kArrowWidth + 1, (height() - kArrowWidth) / 2, kArrowWidth, kArrowWidth);
    painter.drawPrimitive(QStyle::PE_IndicatorArrowUp, arrow);
    content.setRight(arrow.rect.left() - kPadding);
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, content.width());
    painter.drawItemText(content, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), shown,
                         QPalette::ButtonText);
}

}  // namespace vidmill
