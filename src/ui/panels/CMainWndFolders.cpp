// The main panel's output folder: the history, its check and the folder buttons.
#include "CMainWnd.h"

#include "OutputFolderHistory.h"
#include "app/IniFile.h"
#include "app/UserFolders.h"
#include "controls/BrowseForFolder.h"
#include "controls/CHyperLink.h"
#include "controls/LangText.h"
#include "core/VidmillCore.h"
#include "dialogs/WarningBox.h"

#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QLineEdit>
#include <QScopedValueRollback>

namespace vidmill {

namespace {

// The folder the user means: surrounding blanks dropped, "~" for the home folder, and
// an absolute path in its plain form (no doubled or trailing separators, "." or "..").
QString NormalisedFolder(QString text) {
    text = text.trimmed();
    if (text == QLatin1String("~") || text.startsWith(QLatin1String("~/"))) {
        text.replace(0, 1, QDir::homePath());
    }
    if (QDir::isAbsolutePath(text)) {
        text = QDir::cleanPath(text);
    }
    return text;
}

}  // namespace

QString CMainWnd::OutputFolder() const { return folders_->currentText(); }

void CMainWnd::LoadHistory() {
    history_ = output_history::Load(IniFile(core_.iniPath()));
    if (history_.empty()) {
        history_.push_back(DefaultVideoFolder());
    }
    ShowHistory();
    core_.settings().output_path = history_.front();
}

void CMainWnd::ShowHistory() {
    const QSignalBlocker blocker(folders_);
    folders_->clear();
    for (const std::string& folder : history_) {
        folders_->addItem(QString::fromStdString(folder));
    }
    folders_->setCurrentIndex(0);
}

bool CMainWnd::ValidateOutputFolder() {
    // The warning itself takes the focus from the box.
    if (validating_) {
        return true;
    }
    const QScopedValueRollback guard(validating_, true);
    const std::string folder = NormalisedFolder(folders_->currentText()).toStdString();
    AppSettings& settings = core_.settings();
    if (!PrepareOutputFolder(folder)) {
        ShowHistory();
        settings.output_path = history_.front();
        ShowWarning(this, core_.languages(), LangText(core_.languages(), "err_create_dir"));
        return false;
    }
    settings.output_path = folder;
    const std::vector<std::string> before = history_;
    output_history::MoveToFront(history_, folder);
    ShowHistory();
    if (history_ != before) {
        IniFile ini(core_.iniPath());
        output_history::Save(ini, history_);
    }
    return true;
}

bool CMainWnd::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the folder box checks the folder; opening its own list does not.
    if (watched == folders_ && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        ValidateOutputFolder();
    }
    return CResizableDialog::eventFilter(watched, event);
}

void CMainWnd::BrowseOutputFolder() {
    const QString folder = BrowseForFolder(this, core_.languages(), OutputFolder());
    if (folder.isEmpty()) {
        return;
    }
    folders_->setEditText(folder);
    folders_->setFocus();
    // A folder from the picker exists: it goes to the history at once.
    ValidateOutputFolder();
}

void CMainWnd::OpenOutputFolder() {
    if (ValidateOutputFolder()) {
        OpenWithDesktop(OutputFolder());
    }
}

}  // namespace vidmill
