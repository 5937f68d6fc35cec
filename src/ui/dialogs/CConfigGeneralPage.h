#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;

namespace vidmill {

class LangMgr;
struct AppSettings;

// The options' general page: minimise to the notification area, automatic update
// checks, the menu bar, and the snapshot folder.
class CConfigGeneralPage : public QWidget {
    Q_OBJECT
public:
    // Shows the settings; an empty snapshot folder becomes the pictures folder at once
    // (also when the dialog is cancelled later).
    CConfigGeneralPage(AppSettings& settings, const LangMgr& languages, QWidget* parent);

    // Makes sure the snapshot folder exists, creating it with its missing parents: false
    // when it cannot be created or a file has its name.
    bool PrepareFolder();
    // Writes the controls into the settings.
    void Store();
    // Puts the focus into the folder field with its text selected.
    void FocusFolder();

    QCheckBox* TrayCheck() const { return tray_; }
    QCheckBox* UpdateCheck() const { return update_; }
    QCheckBox* MenuCheck() const { return menu_; }
    QLineEdit* FolderEdit() const { return folder_; }

private:
    void Browse();
    void OpenFolder();

    AppSettings& settings_;
    const LangMgr& languages_;
    QCheckBox* tray_;
    QCheckBox* update_;
    QCheckBox* menu_;
    QLineEdit* folder_;
};

}  // namespace vidmill
