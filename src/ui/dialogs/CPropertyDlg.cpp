/*
 * Steps through task rows by number: Step checks the range, moves index_, refills the page,
 * updates the buttons and then reports the row through select. The rows are reached only through
 * two callbacks, either of which may be empty. The row count is taken once, at construction, and
 * the starting row is not reported.
 */
#include "CPropertyDlg.h"

#include "CPropGeneralPage.h"
#include "controls/DialogUnits.h"
#include "controls/LangText.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vidmill {

CPropertyDlg::CPropertyDlg(const LangMgr& languages, PropertyRows rows, int index, int count, QWidget* parent)
    : QDialog(parent),
      rows_(std::move(rows)),
      index_(index),
      count_(count),
      page_(new CPropGeneralPage(languages, this)),
      previous_(new QPushButton(LangText(languages, "prop_btn_prev"), this)),
      next_(new QPushButton(LangText(languages, "prop_btn_next"), this)) {
    setObjectName(QStringLiteral("PropertyDialog"));
    setWindowTitle(LangText(languages, "property"));
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("1016"));
    tabs->addTab(page_, LangText(languages, "general"));
    previous_->setObjectName(QStringLiteral("1019"));
    next_->setObjectName(QStringLiteral("1020"));
    auto* close = new QPushButton(LangText(languages, "idok"), this);
    close->setObjectName(QStringLiteral("1"));
    close->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(previous_);
    buttons->addWidget(next_);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addLayout(buttons);
    resize(DialogUnits(262, 294).expandedTo(sizeHint()));

    connect(previous_, &QPushButton::clicked, this, &CPropertyDlg::ShowPrevious);
    connect(next_, &QPushButton::clicked, this, &CPropertyDlg::ShowNext);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    FillPage();
    UpdateButtons();
    close->setFocus();
}

void CPropertyDlg::ShowPrevious() { Step(-1); }

void CPropertyDlg::ShowNext() { Step(1); }

void CPropertyDlg::Step(int delta) {
    const int index = index_ + delta;
    // With 3 rows the index stays in 0 to 2, and a step from 2 returns before anything changes.
    // The buttons are disabled at the ends as well, but ShowPrevious and ShowNext can also be
    // called directly.
    if (index < 0 || index >= count_) {
        return;
    }
    index_ = index;
    FillPage();
    UpdateButtons();
    if (rows_.select) {
        rows_.select(index_);
    }
}

void CPropertyDlg::FillPage() {
    // The task is looked up anew for each fill and its pointer is not kept. Without a task the
    // page keeps its texts.
    const VideoTask* task = rows_.taskAt ? rows_.taskAt(index_) : nullptr;
    if (task != nullptr) {
        page_->Fill(MakePropertyTexts(*task));
    }
}

void CPropertyDlg::UpdateButtons() {
    // A single row disables both buttons, since index_ and count_ - 1 are then both 0.
    previous_->setEnabled(index_ > 0);
    next_->setEnabled(index_ < count_ - 1);
}

}  // namespace vidmill
