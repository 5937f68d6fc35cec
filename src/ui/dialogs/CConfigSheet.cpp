/*
 * Hosts the two option pages in tabs, building each on its first showing and keeping it for the
 * life of the dialog. ShowPage creates a page inside the empty place of its tab; accept checks the
 * folder and then stores the pages that exist. A null page pointer therefore means that the tab
 * was never opened and has nothing to store.
 */
#include "CConfigSheet.h"

#include "CConfigConvertPage.h"
#include "CConfigGeneralPage.h"
#include "WarningBox.h"
#include "controls/DialogUnits.h"
#include "controls/LangText.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vidmill {

namespace {

// The values are tab positions and must match the order of the keys in the constructor's loop.
enum PageIndex { kGeneral = 0, kConvert = 1 };

}  // namespace

CConfigSheet::CConfigSheet(AppSettings& settings, const LangMgr& languages, CVideoManager& tasks, QWidget* parent)
    : QDialog(parent), settings_(settings), languages_(languages), tasks_(tasks), tabs_(new QTabWidget(this)) {
    setObjectName(QStringLiteral("ConfigSheet"));
    setWindowTitle(LangText(languages, "option"));
    // Each tab holds an empty place until its page is first shown.
    for (const char* key : {"general", "convert"}) {
        auto* place = new QWidget(tabs_);
        new QVBoxLayout(place);
        place->layout()->setContentsMargins(0, 0, 0, 0);
        tabs_->addTab(place, LangText(languages, key));
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(LangText(languages, "idok"));
    buttons->button(QDialogButtonBox::Cancel)->setText(LangText(languages, "idcancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addWidget(buttons);

    // The first tab became current while the tabs were being added, before currentChanged was
    // connected, so its page has to be made by hand. Doing it here also lets sizeHint below take
    // the page into account.
    ShowPage(kGeneral);
    // Wide enough for the conversion page, which is made only when it is first shown.
    resize(DialogUnits(310, 190).expandedTo(sizeHint()));
    connect(tabs_, &QTabWidget::currentChanged, this, &CConfigSheet::ShowPage);
    connect(buttons, &QDialogButtonBox::accepted, this, &CConfigSheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CConfigSheet::ShowPage(int index) {
    QWidget* place = tabs_->widget(index);
    // The null check keeps a return to the tab from building a second page and losing the user's
    // edits.
    if (index == kGeneral && general_ == nullptr) {
        general_ = new CConfigGeneralPage(settings_, languages_, place);
        place->layout()->addWidget(general_);
    } else if (index == kConvert && convert_ == nullptr) {
        convert_ = new CConfigConvertPage(settings_, languages_, tasks_, place);
        place->layout()->addWidget(convert_);
    }
}

void CConfigSheet::accept() {
    // This comes before any Store, so a folder that cannot be used leaves both pages unstored and
    // the dialog open.
    if (general_ != nullptr && !general_->PrepareFolder()) {
        // The user may have pressed OK on the conversion tab; the folder field must be visible
        // before it gets the focus.
        tabs_->setCurrentIndex(kGeneral);
        ShowWarning(this, languages_, LangText(languages_, "err_create_dir"));
        general_->FocusFolder();
        return;
    }
    if (general_ != nullptr) {
        general_->Store();
    }
    // If the conversion tab was never opened, its settings and the task limit stay untouched.
    if (convert_ != nullptr) {
        convert_->Store();
    }
    QDialog::accept();
}

}  // namespace vidmill
