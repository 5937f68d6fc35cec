/*
 * Shows the general options and the snapshot folder, and writes them back in Store. Browse changes
 * just the text field, and OpenFolder works on that field too, so both deal with what is shown
 * rather than what is stored. PrepareFolder and Store are separate steps: the caller checks the
 * folder first and stores once that succeeded, with FocusFolder to lead the user back to the field
 * after a failure.
 */
#include "CConfigGeneralPage.h"

#include "OptionCheck.h"
#include "app/Settings.h"
#include "app/UserFolders.h"
#include "controls/BrowseForFolder.h"
#include "controls/LangText.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>

namespace vidmill {

CConfigGeneralPage::CConfigGeneralPage(AppSettings& settings, const LangMgr& languages, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      languages_(languages),
      tray_(OptionCheck("1240", LangText(languages, "mintotray"), settings.istray, this)),
      update_(OptionCheck("1038", LangText(languages, "autoupdate"), settings.autoupdate, this)),
      menu_(OptionCheck("1241", LangText(languages, "showmenu"), settings.showmenu, this)),
      folder_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("ConfigGeneralPage"));
    if (settings_.snap_path.empty()) {
        settings_.snap_path = DefaultPictureFolder();
    }
    folder_->setObjectName(QStringLiteral("1200"));
    folder_->setText(QString::fromStdString(settings_.snap_path));

    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("1139"));
    auto* label = new QLabel(LangText(languages, "snap_folder"), group);
    label->setObjectName(QStringLiteral("1103"));
    label->setBuddy(folder_);
    auto* browse = new QPushButton(LangText(languages, "snap_browse"), group);
    browse->setObjectName(QStringLiteral("1023"));
    auto* open = new QPushButton(LangText(languages, "snap_opendir"), group);
    open->setObjectName(QStringLiteral("1026"));
    auto* grid = new QGridLayout(group);
    grid->addWidget(label, 0, 0, 1, 3);
    // The field was created as a child of the page; adding it to this grid makes it a child of the
    // group box.
    grid->addWidget(folder_, 1, 0, 1, 3);
    // Column 0 is empty in the button row and takes the spare width, which pushes both buttons to
    // the right.
    grid->setColumnStretch(0, 1);
    grid->addWidget(browse, 2, 1);
    grid->addWidget(open, 2, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tray_);
    layout->addWidget(update_);
    layout->addWidget(menu_);
    layout->addWidget(group);
    layout->addStretch(1);

    connect(browse, &QPushButton::clicked, this, &CConfigGeneralPage::Browse);
    connect(open, &QPushButton::clicked, this, &CConfigGeneralPage::OpenFolder);
}

bool CConfigGeneralPage::PrepareFolder() {
    const std::filesystem::path folder = folder_->text().toStdString();
    // The error_code overloads report a failure instead of throwing. The code itself is not
    // examined, since the last check decides the result.
    std::error_code error;
    if (!std::filesystem::exists(folder, error)) {
        std::filesystem::create_directories(folder, error);
    }
    // Covers each outcome at once: a failed creation leaves no directory, a plain file of that
    // name exists but is not one, and an empty field is refused.
    return !folder.empty() && std::filesystem::is_directory(folder, error);
}

void CConfigGeneralPage::Store() {
    settings_.snap_path = folder_->text().toStdString();
    settings_.autoupdate = update_->isChecked();
    settings_.istray = tray_->isChecked();
    settings_.showmenu = menu_->isChecked();
}

void CConfigGeneralPage::FocusFolder() {
    folder_->setFocus();
    folder_->selectAll();
}

void CConfigGeneralPage::Browse() {
    const QString folder = BrowseForFolder(this, languages_, folder_->text());
    // An empty result leaves the field as it was.
    if (!folder.isEmpty()) {
        folder_->setText(folder);
    }
}

void CConfigGeneralPage::OpenFolder() {
    const QString folder = folder_->text().trimmed();
    if (!folder.isEmpty()) {
        // Building the address from a local path keeps characters such as # part of the name
        // instead of having them read as URL syntax.
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    }
}

}  // namespace vidmill
