/*
 * Lets the user give a frame size by typing numbers or by picking a name, and keeps the two in
 * step. Picking a name fills both fields through SetFrameSize; a change in either field looks the
 * name up again in OnSizeEdited. filling_ breaks the loop between them while a picked name is
 * written. Values out of range may stand in the fields during editing and are stopped in accept.
 */
#include "CResolutionDlg.h"

#include "WarningBox.h"
#include "catalogue/FrameSizes.h"
#include "controls/DialogUnits.h"
#include "controls/LangText.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>

namespace vidmill {

namespace {

// Texts of the dialog's own (not translated) template.
const char* const kCaption = "Custom Frame Size";
const char* const kPixels = "pixels";
// The range message of the number check.
QString RangeMessage() {
    return QStringLiteral("Please enter an integer between %1 and %2.")
        .arg(CResolutionDlg::kMinimum)
        .arg(CResolutionDlg::kMaximum);
}

QLineEdit* NumberEdit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    // At most nine digits can be typed, so the largest entry, 999999999, fits an int. An empty
    // field and 0 pass here and are refused on OK.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), edit));
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

// The field's whole number; -1 when it holds none.
int FieldValue(const QLineEdit* edit) {
    bool ok = false;
    // toInt fails on an empty field; the -1 returned then lies below kMinimum, so the range check
    // in accept covers that case too.
    const int value = edit->text().toInt(&ok);
    return ok ? value : -1;
}

}  // namespace

CResolutionDlg::CResolutionDlg(const LangMgr& languages, QWidget* parent)
    : QDialog(parent),
      languages_(languages),
      width_(NumberEdit("1209", this)),
      height_(NumberEdit("1210", this)),
      reference_(new QComboBox(this)) {
    setObjectName(QStringLiteral("ResolutionDialog"));
    setWindowTitle(QLatin1String(kCaption));
    reference_->setObjectName(QStringLiteral("1214"));
    reference_->setMaxVisibleItems(16);
    for (const FrameSizeAbbreviation& size : FrameSizeAbbreviations()) {
        const QString name = QLatin1String(size.name);
        // The visible text includes the size; the bare name is stored as item data, which the
        // lookups and SelectedName use.
        reference_->addItem(QStringLiteral("%1  (%2 x %3)").arg(name).arg(size.width).arg(size.height), name);
    }
    reference_->setCurrentIndex(-1);

    auto* widthLabel = new QLabel(LangText(languages, "resolution_width"), this);
    widthLabel->setObjectName(QStringLiteral("1211"));
    widthLabel->setBuddy(width_);
    auto* heightLabel = new QLabel(LangText(languages, "resolution_height"), this);
    heightLabel->setObjectName(QStringLiteral("1106"));
    heightLabel->setBuddy(height_);
    auto* referenceLabel = new QLabel(LangText(languages, "resolution_format_ref"), this);
    referenceLabel->setObjectName(QStringLiteral("1213"));
    referenceLabel->setBuddy(reference_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(LangText(languages, "idok"));
    buttons->button(QDialogButtonBox::Cancel)->setText(LangText(languages, "idcancel"));

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(14, 14, 14, 12);
    layout->setHorizontalSpacing(8);
    layout->setVerticalSpacing(8);
    layout->addWidget(widthLabel, 0, 0);
    layout->addWidget(width_, 0, 1);
    layout->addWidget(new QLabel(QLatin1String(kPixels), this), 0, 2);
    layout->addWidget(heightLabel, 1, 0);
    layout->addWidget(height_, 1, 1);
    layout->addWidget(new QLabel(QLatin1String(kPixels), this), 1, 2);
    layout->addWidget(referenceLabel, 2, 0);
    layout->addWidget(reference_, 2, 1, 1, 2);
    layout->setRowStretch(3, 1);
    layout->addWidget(buttons, 4, 0, 1, 3);
    layout->setColumnStretch(1, 1);
    resize(DialogUnits(203, 79).expandedTo(sizeHint()));

    // activated reports only a user's choice, so setCurrentIndex in OnSizeEdited does not lead
    // back to OnNameChosen. textChanged also reports setText, so a size set by code selects its
    // name.
    connect(reference_, &QComboBox::activated, this, &CResolutionDlg::OnNameChosen);
    connect(width_, &QLineEdit::textChanged, this, &CResolutionDlg::OnSizeEdited);
    connect(height_, &QLineEdit::textChanged, this, &CResolutionDlg::OnSizeEdited);
    connect(buttons, &QDialogButtonBox::accepted, this, &CResolutionDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The values are not checked here. Each field that changes runs OnSizeEdited, so the first lookup
// may pair the new width with the old height; the second one settles it.
void CResolutionDlg::SetFrameSize(int width, int height) {
    width_->setText(QString::number(width));
    height_->setText(QString::number(height));
}

int CResolutionDlg::FrameWidth() const { return FieldValue(width_); }

int CResolutionDlg::FrameHeight() const { return FieldValue(height_); }

// Without a selection currentData is an invalid QVariant, which converts to an empty string.
QString CResolutionDlg::SelectedName() const { return reference_->currentData().toString(); }

void CResolutionDlg::OnNameChosen(int index) {
    int width = 0;
    int height = 0;
    if (index < 0 || !AbbreviationToSize(reference_->itemData(index).toString().toStdString(), width, height)) {
        return;
    }
    // The chosen name stays selected even where an earlier name has the same size.
    const QScopedValueRollback guard(filling_, true);
    // Both textChanged signals arrive inside this call, while the guard still holds filling_ at
    // true.
    SetFrameSize(width, height);
}

// Runs on every change of text: typing 1280 looks up 1, 12, 128 and 1280, so the selected name can
// vanish or change on the way. An empty field takes part as -1.
void CResolutionDlg::OnSizeEdited() {
    if (filling_) {
        return;
    }
    const QString name = QString::fromStdString(SizeToAbbreviation(FrameWidth(), FrameHeight()));
    reference_->setCurrentIndex(name.isEmpty() ? -1 : reference_->findData(name));
}

void CResolutionDlg::accept() {
    for (QLineEdit* edit : {width_, height_}) {
        const int value = FieldValue(edit);
        // Both bounds are allowed: 1 and 65535 pass, 0 and 65536 are refused. Width is checked
        // first, and the first field out of range gets the focus with its text selected.
        if (value < kMinimum || value > kMaximum) {
            ShowWarning(this, languages_, RangeMessage());
            edit->setFocus();
            edit->selectAll();
            return;
        }
    }
    QDialog::accept();
}

}  // namespace vidmill
