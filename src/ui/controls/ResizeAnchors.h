#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <vector>

class QSizeGrip;
class QWidget;

namespace vidmill {

// A point of the host's client area given as percentages of its width and height.
struct Anchor {
    int x = 0;
    int y = 0;
};

namespace anchor {
constexpr Anchor kTopLeft{0, 0};
constexpr Anchor kTopCenter{50, 0};
constexpr Anchor kTopRight{100, 0};
constexpr Anchor kMiddleLeft{0, 50};
constexpr Anchor kCenter{50, 50};
constexpr Anchor kMiddleRight{100, 50};
constexpr Anchor kBottomLeft{0, 100};
constexpr Anchor kBottomCenter{50, 100};
constexpr Anchor kBottomRight{100, 100};
}  // namespace anchor

// Keeps the host's controls at fixed distances from anchor points when the host is
// resized. When the host is a window of its own it also cannot be made smaller than its
// size when the first control was anchored, and shows a size grip unless maximised.
class ResizeAnchors : public QObject {
public:
    explicit ResizeAnchors(QWidget* host);

    // Records the control's corners relative to the two anchors at the host's current size.
    void AddAnchor(QWidget* control, Anchor topLeft, Anchor bottomRight = anchor::kTopLeft);
    // Puts every anchored control back at its anchors plus its recorded distances.
    void Arrange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QPointer<QWidget> control;
        Anchor topLeft;
        Anchor bottomRight;
        QPoint topLeftOffset;
        QPoint bottomRightOffset;
    };
    QPoint AnchorPoint(Anchor anchor) const;
    void UpdateGrip();

    QWidget* host_;
    std::vector<Entry> entries_;
    QSizeGrip* grip_ = nullptr;
    bool minimumSet_ = false;
};

}  // namespace vidmill
