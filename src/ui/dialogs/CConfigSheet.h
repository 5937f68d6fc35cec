#pragma once

#include <QDialog>

class QTabWidget;

namespace vidmill {

class CConfigConvertPage;
class CConfigGeneralPage;
class CVideoManager;
class LangMgr;
struct AppSettings;

// The options dialog: a general and a conversion page. A page is made when it is first
// shown, so OK stores only the pages the user opened. OK is refused, with a message,
// while the snapshot folder cannot be created.
class CConfigSheet : public QDialog {
    Q_OBJECT
public:
    CConfigSheet(AppSettings& settings, const LangMgr& languages, CVideoManager& tasks, QWidget* parent);

    QTabWidget* Tabs() const { return tabs_; }
    // The pages; null while not shown yet.
    CConfigGeneralPage* GeneralPage() const { return general_; }
    CConfigConvertPage* ConvertPage() const { return convert_; }

    void accept() override;

private:
    void ShowPage(int index);

    AppSettings& settings_;
    const LangMgr& languages_;
    CVideoManager& tasks_;
    QTabWidget* tabs_;
    CConfigGeneralPage* general_ = nullptr;
    CConfigConvertPage* convert_ = nullptr;
};

}  // namespace vidmill
