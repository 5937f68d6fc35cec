#pragma once

#include <QAbstractSpinBox>

namespace vidmill {

// An edit with up and down arrows for a whole number. The arrows and keys step within
// the range; typing may go beyond it (the typed text is what counts).
class VolumeSpin : public QAbstractSpinBox {
    Q_OBJECT
public:
    static constexpr int kMinimum = -100;
    static constexpr int kMaximum = 200;

    explicit VolumeSpin(QWidget* parent);

    QString Text() const;
    void SetText(const QString& text);
    // The number the text starts with, 0 when none.
    int Position() const;

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;

protected:
    StepEnabled stepEnabled() const override;
};

}  // namespace vidmill
