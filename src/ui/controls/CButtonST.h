#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace vidmill {

// An image button taking its picture from a strip of four equal frames side by side:
// normal, mouse over, pressed (or checked), disabled. Without a strip it paints flat.
class CButtonST : public QAbstractButton {
    Q_OBJECT
public:
    enum Frame { kNormal = 0, kHot = 1, kPressed = 2, kDisabled = 3 };

    explicit CButtonST(QWidget* parent = nullptr);

    // Takes the strip and sizes the button to one frame (in device-independent pixels).
    // A strip without transparency has the colour transparent (magenta by default).
    void SetBitmaps(const QPixmap& strip, const QColor& transparent = QColor(255, 0, 255));
    // An empty text leaves the tooltip as it was.
    void SetTooltipText(const QString& text);
    // The frame the current state shows.
    Frame CurrentFrame() const;
    bool HasBitmaps() const { return !strip_.isNull(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPixmap strip_;
    QSize frameSize_;
    bool hover_ = false;
};

}  // namespace vidmill
