#pragma once

#include <QSlider>

namespace vidmill {

// A horizontal slider whose channel takes the thumb straight to the clicked point
// (instead of a page step). It reports when the user lets go of it: the mouse button
// released, or a key that moved it released.
class CJumpSlider : public QSlider {
    Q_OBJECT
public:
    explicit CJumpSlider(QWidget* parent = nullptr);

    // The value under x (in the slider's coordinates) along the channel.
    int ValueAt(int x) const;

signals:
    // The user moved the thumb (a click, a drag step or a key).
    void scrolled(int value);
    // The user let go of the slider.
    void released(int value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};

}  // namespace vidmill
