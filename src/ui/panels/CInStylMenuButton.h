#pragma once

#include <QTimer>
#include <QWidget>

namespace vidmill {

// One of the two scroll buttons over a chooser list: a face with a triangle pointing up
// or down. Hovering starts repeated scrolling (a first step after 300 ms, then one
// every 10 ms) until the mouse leaves; a click scrolls by a larger step.
class CInStylMenuButton : public QWidget {
    Q_OBJECT
public:
    enum Direction { kUp, kDown };

    CInStylMenuButton(Direction direction, QWidget* parent);

    Direction direction() const { return direction_; }
    bool Hover() const { return hover_; }
    bool Scrolling() const { return timer_.isActive(); }

signals:
    // A scroll step while the mouse rests on the button.
    void step();
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void StopScrolling();

    Direction direction_;
    bool hover_ = false;
    QTimer timer_;
};

}  // namespace vidmill
