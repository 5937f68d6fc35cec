/*
 * Builds a small form of prompt, text field and unit, worded by the mode given to the constructor.
 * The value stays text throughout: SetValue puts it in, Value returns it as typed, and accept only
 * decides whether the dialog may close with it. The language table is held by reference for the
 * warning, so it must outlive the dialog.
 */
#include "CCustomSplitDlg.h"

#include "LeadingNumber.h"
#include "WarningBox.h"
#include "controls/DialogUnits.h"
#include "controls/LangText.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vidmill {

CCustomSplitDlg::CCustomSplitDlg(const LangMgr& languages, int mode, QWidget* parent)
    : QDialog(parent), languages_(languages), edit_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("CustomSplitDialog"));
    edit_->setObjectName(QStringLiteral("1205"));
    auto* prompt = new QLabel(this);
    prompt->setObjectName(QStringLiteral("1203"));
    prompt->setBuddy(edit_);
    auto* unit = new QLabel(this);
    unit->setObjectName(QStringLiteral("1208"));
    if (mode == kBySize) {
        setWindowTitle(LangText(languages, "customsplit_size_title"));
        prompt->setText(LangText(languages, "customsplit_size_input"));
        unit->setText(QStringLiteral("MB"));
    } else if (mode == kByTime) {
        setWindowTitle(LangText(languages, "customsplit_time_title"));
        prompt->setText(LangText(languages, "customsplit_time_input"));
        unit->setText(LangText(languages, "customsplit_time_size"));
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(LangText(languages, "idok"));
    buttons->button(QDialogButtonBox::Cancel)->setText(LangText(languages, "idcancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CCustomSplitDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(14, 14, 14, 12);
    layout->setVerticalSpacing(10);
    layout->addWidget(prompt, 0, 0, 1, 2);
    layout->addWidget(edit_, 1, 0);
    layout->addWidget(unit, 1, 1);
    // The empty row 2 takes the spare height, which keeps the buttons at the bottom edge.
    layout->setRowStretch(2, 1);
    layout->addWidget(buttons, 3, 0, 1, 2);
    layout->setColumnStretch(0, 1);
    resize(DialogUnits(159, 72).expandedTo(sizeHint()));
}

QString CCustomSplitDlg::Value() const { return edit_->text(); }

void CCustomSplitDlg::SetValue(const QString& text) { edit_->setText(text); }

void CCustomSplitDlg::accept() {
    // The negated comparison refuses 0 and negative results, and NaN too, which a test for <= 0
    // would let through. Returning without the base call keeps the dialog open, with the whole
    // entry selected so that typing replaces it.
    if (!(LeadingNumber(edit_->text()) > 0.0)) {
        ShowWarning(this, languages_, LangText(languages_, "err_input_positive"));
        edit_->setFocus();
        edit_->selectAll();
        return;
    }
    QDialog::accept();
}

}  // namespace vidmill
