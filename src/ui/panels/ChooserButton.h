#pragma once

#include <QPushButton>

namespace vidmill {

// The button that shows the current output profile: its picture and name at the left
// and an arrow at the right, pointing up to where the chooser opens.
class ChooserButton : public QPushButton {
    Q_OBJECT
public:
    explicit ChooserButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vidmill
