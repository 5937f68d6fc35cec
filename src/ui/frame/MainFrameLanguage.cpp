#include "CButtonBarWnd.h"
#include "CMainFrame.h"
#include "controls/CResizableDialog.h"
#include "core/VidmillCore.h"
#include "i18n/AsciiCase.h"
#include "panels/CListWnd.h"
#include "panels/CMainWnd.h"
#include "panels/CParamWnd.h"
#include "panels/CPlayerWnd.h"

namespace vidmill {

void CMainFrame::SwitchLanguage(int index) {
    LangMgr& languages = core_.languages();
    if (index < 0 || index >= languages.GetLanguageCount()) {
        return;
    }
    const std::string name = languages.GetLanguageName(index);
    if (name.empty() || EqualsIgnoreCase(name, settings_.language)) {
        update();
        return;
    }
    if (!languages.SelectLanguage(name)) {
        // A file that failed may have emptied the string table: the current language
        // comes back, so that nothing changes.
        languages.SelectLanguage(settings_.language);
        update();
        return;
    }
    settings_.language = name;
    ApplyLanguage();
}

void CMainFrame::ApplyLanguage() {
    BuildMainMenu();
    buttonBar_->ApplyLanguage();
    listWnd_->ApplyLanguage();
    mainWnd_->ApplyLanguage();
    paramWnd_->ApplyLanguage();
    playerWnd_->ApplyLanguage();
    if (auto* log = qobject_cast<CResizableDialog*>(logWindow_.data())) {
        log->ApplyLanguage();
    }
    setWindowTitle(QString::fromStdString(Languages().GetText("product_name")));
    commands_.Update();
    // The menu bar's height follows the new texts' font.
    RecalcLayout();
}

}  // namespace vidmill
