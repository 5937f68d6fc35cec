/*
 * Builds a number field on QAbstractSpinBox with the line edit's text as its sole state: Position
 * parses it and stepBy writes it back. The range binds the steps, not the typing.
 */
#include "VolumeSpin.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <algorithm>

namespace vidmill {

VolumeSpin::VolumeSpin(QWidget* parent) : QAbstractSpinBox(parent) {
    setAccelerated(true);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
}

QString VolumeSpin::Text() const { return lineEdit()->text(); }

void VolumeSpin::SetText(const QString& text) {
    lineEdit()->setText(text);
    update();
}

// An empty text or a lone minus parses as 0, so stepping from there starts at 0.
int VolumeSpin::Position() const { return lineEdit()->text().toInt(); }

void VolumeSpin::stepBy(int steps) {
    // A typed 500 stepped down by one becomes 499 and is then clamped to 200.
    const int position = std::clamp(Position() + steps, kMinimum, kMaximum);
    SetText(QString::number(position));
    lineEdit()->selectAll();
}

QValidator::State VolumeSpin::validate(QString& input, int&) const {
    // Nine digits at most keep the number within an int, with room for adding steps.
    static const QRegularExpression whole(QStringLiteral("^-?[0-9]{0,9}$"));
    if (!whole.match(input).hasMatch()) {
        return QValidator::Invalid;
    }
    // Empty text and a lone minus must stay typable on the way to a number.
    return input.isEmpty() || input == QLatin1String("-") ? QValidator::Intermediate : QValidator::Acceptable;
}

QAbstractSpinBox::StepEnabled VolumeSpin::stepEnabled() const {
    if (!isEnabled() || isReadOnly()) {
        return StepNone;
    }
    StepEnabled enabled = StepNone;
    if (Position() < kMaximum) {
        enabled |= StepUpEnabled;
    }
    if (Position() > kMinimum) {
        enabled |= StepDownEnabled;
    }
    return enabled;
}

}  // namespace vidmill
