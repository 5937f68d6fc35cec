/*
 * Draws a scrolling list by hand and turns mouse, wheel and key input into a hot index and a
 * scroll offset. An item's place is its index times the item height, less offset_, so painting,
 * hit testing and tooltips all have to use the same sum. Input handlers change the hot item
 * through SetHot, which repaints and reports it, and the offset through ScrollBy, which clamps it.
 * Code that changes the offset, the item count or the widget's size must also refresh the scroll
 * buttons.
 */
#include "CStyleMenu.h"

#include "CInStylMenuButton.h"
#include "ChooserPictures.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>
#include <algorithm>

namespace vidmill {

namespace {

// Room between the text and the edges of its area.
constexpr int kTextPadding = 4;
// Space between a title and its description.
constexpr int kDescriptionGap = 4;
// Width of the submenu sign's column at the right of a single-line item.
constexpr int kSignWidth = 16;

// Measuring and painting both take their fonts from here and from TitleFont; a size set elsewhere
// would make the fit tests disagree with what is drawn.
QFont PlainFont(const QFont& base) {
    QFont font(base);
    font.setPixelSize(13);
    font.setWeight(QFont::Normal);
    return font;
}

QFont TitleFont(const QFont& base) {
    QFont font = PlainFont(base);
    font.setWeight(QFont::DemiBold);
    return font;
}

// Draws the text word-wrapped inside the area; when it does not fit, the last line that
// fits ends with an ellipsis.
void DrawWrappedText(QPainter& painter, const QRect& area, const QString& text) {
    const QFontMetrics metrics(painter.font());
    QTextLayout layout(text, painter.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int y = area.top();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(area.width());
        // QRect::bottom() is the last row inside, hence the + 1. In an area 40 high with lines of
        // 16, the second line starts at 16 and 16 + 32 exceeds 40, so it is the last that fits.
        const bool nextFits = y + 2 * metrics.height() <= area.bottom() + 1;
        const bool last = line.textStart() + line.textLength() >= text.size();
        if (!nextFits && !last) {
            // The remainder is taken from this line's start to the end of the text, so that
            // elidedText sees more than fits and adds the ellipsis.
            const QString rest = text.mid(line.textStart()).simplified();
            painter.drawText(QRect(area.left(), y, area.width(), metrics.height()), Qt::AlignLeft | Qt::AlignTop,
                             metrics.elidedText(rest, Qt::ElideRight, area.width()));
            break;
        }
        painter.drawText(QRect(area.left(), y, area.width(), metrics.height()), Qt::AlignLeft | Qt::AlignTop,
                         text.mid(line.textStart(), line.textLength()).trimmed());
        y += metrics.height();
        if (y + metrics.height() > area.bottom() + 1) {
            break;
        }
    }
    layout.endLayout();
}

}  // namespace

// The item height is at least 1 because hit testing and painting divide by it.
CStyleMenu::CStyleMenu(int itemHeight, QWidget* parent)
    : QWidget(parent),
      itemHeight_(std::max(1, itemHeight)),
      top_(new CInStylMenuButton(CInStylMenuButton::kUp, this)),
      bottom_(new CInStylMenuButton(CInStylMenuButton::kDown, this)) {
    setObjectName(QStringLiteral("StyleMenu"));
    // Without tracking, Qt sends move events only while a button is held, and the hot item would
    // not follow the mouse.
    setMouseTracking(true);
    // Qt no longer clears the background, so paintEvent has to fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(top_, &CInStylMenuButton::step, this, [this] { ScrollBy(-kHoverStep); });
    connect(bottom_, &CInStylMenuButton::step, this, [this] { ScrollBy(kHoverStep); });
    // A click moves half an item, 25 pixels at a height of 50, against 3 for a step.
    connect(top_, &CInStylMenuButton::clicked, this, [this] { ScrollBy(-itemHeight_ / 2); });
    connect(bottom_, &CInStylMenuButton::clicked, this, [this] { ScrollBy(itemHeight_ / 2); });
    UpdateScrollButtons();
}

void CStyleMenu::AddItem(const QString& imagePath, const QString& title, const QString& description,
                         const QString& extra) {
    items_.push_back(Item{LoadCataloguePicture(imagePath), title, description, extra});
    UpdateScrollButtons();
    update();
}

void CStyleMenu::RemoveAll() {
    items_.clear();
    // Set directly rather than through SetHot, so hotChanged is not emitted.
    hot_ = -1;
    offset_ = 0;
    UpdateScrollButtons();
    update();
}

// An index of -1 clears the hot item and goes back to the top. Otherwise the item's top lands one
// button height below the upper edge, unless the end of the list comes first: with ten items of 50
// in a height of 200, index 5 gives min(300, 234) = 234.
void CStyleMenu::SelectIndex(int index) {
    hot_ = index;
    if (index * itemHeight_ < height() - kScrollButtonHeight) {
        offset_ = 0;
    } else {
        offset_ = std::max(0, std::min(TotalHeight() - height(), index * itemHeight_ - kScrollButtonHeight));
    }
    UpdateScrollButtons();
    update();
}

// The limit is 0 when the content fits, so such a list stays at the top.
void CStyleMenu::ScrollBy(int pixels) {
    const int limit = std::max(0, TotalHeight() - height());
    const int offset = std::clamp(offset_ + pixels, 0, limit);
    if (offset != offset_) {
        offset_ = offset;
        UpdateScrollButtons();
        update();
    }
}

// Keeps a hot item that the keys moved to visible, clear of the scroll buttons.
void CStyleMenu::ScrollIntoView(int index) {
    // With items of 50 in a height of 200 and offset 0, index 4 ends at 250; adding 16 for the
    // button gives 266, so the list scrolls by 66.
    const int top = index * itemHeight_;
    if (top - kScrollButtonHeight < offset_) {
        ScrollBy(top - kScrollButtonHeight - offset_);
    } else if (top + itemHeight_ + kScrollButtonHeight > offset_ + height()) {
        ScrollBy(top + itemHeight_ + kScrollButtonHeight - offset_ - height());
    }
}

bool CStyleMenu::HandleKey(int key) {
    // False tells the caller that the key is still unhandled. The test also keeps the wrap-around
    // below from producing an index in an empty list.
    if (items_.empty()) {
        return false;
    }
    switch (key) {
    case Qt::Key_Up:
        // With no hot item (-1), Up starts at the last item and Down at the first.
        SetHot(hot_ <= 0 ? Count() - 1 : hot_ - 1);
        ScrollIntoView(hot_);
        return true;
    case Qt::Key_Down:
        SetHot(hot_ + 1 >= Count() ? 0 : hot_ + 1);
        ScrollIntoView(hot_);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (hot_ >= 0) {
            emit chosen(hot_);
        }
        return true;
    default:
        return false;
    }
}

void CStyleMenu::SetHot(int index) {
    if (index == hot_ && index >= 0) {
        return;
    }
    // Stored before the signal, so that a slot asking for HotIndex() gets the new value.
    hot_ = index;
    update();
    emit hotChanged(index);
}

void CStyleMenu::mouseMoveEvent(QMouseEvent* event) {
    const int y = static_cast<int>(event->position().y()) + offset_;
    // The sign is tested first because integer division rounds towards zero: -10 / 50 would give
    // item 0.
    const int index = y >= 0 ? y / itemHeight_ : -1;
    SetHot(index < Count() ? index : -1);
}

void CStyleMenu::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // The item under the mouse, also after the wheel moved the content under it.
    mouseMoveEvent(event);
    // A press below the last item has just set hot_ to -1 and chooses nothing.
    if (hot_ >= 0) {
        emit chosen(hot_);
    }
}

void CStyleMenu::wheelEvent(QWheelEvent* event) {
    const int notches = event->angleDelta().y();
    // One wheel notch is 120 units, so turning down by one gives +9 pixels. Multiplying before
    // dividing keeps finer steps: -40 units still give 3 pixels.
    ScrollBy(-notches * kWheelStep / 120);
    event->accept();
}

void CStyleMenu::resizeEvent(QResizeEvent*) {
    // Clamps the old offset to the new height, which may leave less to scroll.
    ScrollBy(0);
    // Needed besides ScrollBy, which returns without touching the buttons when the offset stays
    // the same.
    UpdateScrollButtons();
}

void CStyleMenu::UpdateScrollButtons() {
    top_->setGeometry(0, 0, width() - 2, kScrollButtonHeight);
    bottom_->setGeometry(0, height() - kScrollButtonHeight - 2, width() - 2, kScrollButtonHeight);
    const int total = TotalHeight();
    // Ten items of 50 in a height of 200 show only the lower button at offset 0 and only the upper
    // one at offset 300, the end.
    top_->setVisible(offset_ > 0 && total > height());
    bottom_->setVisible(offset_ + height() < total);
}

int CStyleMenu::PreferredWidth() const {
    const QFontMetrics metrics(PlainFont(font()));
    int widest = 0;
    for (const Item& item : items_) {
        widest = std::max(widest, metrics.horizontalAdvance(item.title));
    }
    // Mirrors the single-line layout in PaintItem, including the picture column even if no item
    // has a picture. A widest title of 100 at item height 50 gives 50 + 1 + 4 + 100 + 4 + 16 =
    // 175.
    return itemHeight_ + 1 + kTextPadding + widest + kTextPadding + kSignWidth;
}

// Decided by the item height alone, so it holds for the whole list: a title line, the gap and one
// description line must fit. With fonts 16 high that takes 36 pixels.
bool CStyleMenu::ShowsDescriptions() const {
    const QFontMetrics title(TitleFont(font()));
    const QFontMetrics plain(PlainFont(font()));
    return title.height() + kDescriptionGap + plain.height() <= itemHeight_;
}

QRect CStyleMenu::TextArea(int index) const {
    const int left = ItemAt(index).image.isNull() ? 0 : itemHeight_;
    // The 1 matches the one-pixel shift of the items in paintEvent; the 2 is the margin above the
    // text. At height 50 and offset 234, item 5 has its text at 250 - 234 + 3 = 19.
    return QRect(left + kTextPadding, index * itemHeight_ - offset_ + 1 + 2, width() - left - 2 * kTextPadding - 1,
                 itemHeight_ - 4);
}

bool CStyleMenu::DescriptionFits(int index) const {
    const QRect text = TextArea(index);
    // The same height that PaintItem leaves for the description; the two must change together, or
    // tooltips appear for texts that are not cut.
    const int room = text.height() - QFontMetrics(TitleFont(font())).height() - kDescriptionGap;
    const QFontMetrics plain(PlainFont(font()));
    // The rectangle is made very tall so that only the width limits the wrapping and the full
    // height comes back.
    return plain.boundingRect(QRect(0, 0, text.width(), 1 << 16), Qt::TextWordWrap, ItemAt(index).description).height() <=
           room;
}

bool CStyleMenu::event(QEvent* event) {
    // A description that the item cannot show in full shows as a tooltip.
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int index = (help->pos().y() + offset_) / itemHeight_;
        if (index >= 0 && index < Count() && !ItemAt(index).description.isEmpty() &&
            (!ShowsDescriptions() || !DescriptionFits(index))) {
            QToolTip::showText(help->globalPos(), ItemAt(index).description, this);
        } else {
            QToolTip::hideText();
        }
        // Handled in both cases, so QWidget does not go on to show a tooltip of its own.
        return true;
    }
    return QWidget::event(event);
}

void CStyleMenu::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(rect(), BackgroundColour());
    // The - 1 undoes the one-pixel shift that y gets below. Starting here skips the items above
    // the exposed area.
    const int first = std::max(0, (event->rect().top() + offset_ - 1) / itemHeight_);
    for (int i = first; i < Count(); ++i) {
        const int y = i * itemHeight_ - offset_ + 1;
        // Items follow each other downwards, so the rest lie below the exposed area too.
        if (y > event->rect().bottom()) {
            break;
        }
        PaintItem(painter, i, QRect(0, y, width(), itemHeight_));
    }
}

void CStyleMenu::PaintItem(QPainter& painter, int index, const QRect& area) const {
    const Item& item = ItemAt(index);
    if (index == hot_) {
        // Filled before the picture and text, which go on top. The picture column stays clear even
        // for an item without a picture.
        painter.fillRect(QRect(itemHeight_, area.top(), area.width() - 1 - itemHeight_, itemHeight_), HighlightColour());
    }
    int textLeft = 0;
    if (!item.image.isNull()) {
        const QSize size = item.image.deviceIndependentSize().toSize().scaled(itemHeight_, itemHeight_,
                                                                               Qt::KeepAspectRatio);
        // Shrinks large pictures but does not enlarge small ones: in a square of 50, 64x32 becomes
        // 50x25 while 24x24 keeps its size.
        const QSize shown = size.boundedTo(item.image.deviceIndependentSize().toSize());
        const QRect square(area.left(), area.top(), itemHeight_, itemHeight_);
        QRect target(QPoint(0, 0), shown);
        target.moveCenter(square.center());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(target, item.image);
        textLeft = itemHeight_;
    }
    painter.setPen(TextColour());
    // An item without a description gets the single-line layout below, even in a list tall enough
    // for descriptions.
    if (!item.description.isEmpty() && ShowsDescriptions()) {
        const QRect text = TextArea(index);
        painter.setFont(TitleFont(font()));
        const QFontMetrics titleMetrics(painter.font());
        const QString title = titleMetrics.elidedText(item.title, Qt::ElideRight, text.width());
        painter.drawText(QRect(text.left(), text.top(), text.width(), titleMetrics.height()),
                         Qt::AlignLeft | Qt::AlignTop, title);
        const int underline = text.top() + titleMetrics.ascent() + 2;
        // Measured on the elided title, so the line is as long as the text drawn. The - 1 is there
        // because drawLine includes its end point.
        painter.drawLine(text.left(), underline, text.left() + titleMetrics.horizontalAdvance(title) - 1, underline);
        painter.setFont(PlainFont(font()));
        const int descriptionTop = text.top() + titleMetrics.height() + kDescriptionGap;
        DrawWrappedText(painter, QRect(text.left(), descriptionTop, text.width(), text.bottom() - descriptionTop + 1),
                        item.description);
        return;
    }
    painter.setFont(PlainFont(font()));
    const QRect text(area.left() + textLeft + 1 + kTextPadding, area.top(),
                     area.width() - textLeft - 1 - kTextPadding - kSignWidth, itemHeight_);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(item.title, Qt::ElideRight, text.width()));
    // The submenu sign: a small triangle pointing right.
    const QPointF centre(area.right() - kSignWidth / 2.0, area.top() + itemHeight_ / 2.0);
    const QPointF sign[3] = {centre + QPointF(-2, -4), centre + QPointF(-2, 4), centre + QPointF(2, 0)};
    // The painter is shared by the items of one paint pass, so the pen, brush and antialiasing
    // must not leak into the next one.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(TextColour());
    painter.drawPolygon(sign, 3);
    painter.restore();
}

}  // namespace vidmill
