#pragma once

#include "controls/CResizableDialog.h"

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

namespace vidmill {

class CHyperLink;
class ChooserButton;
class CommandTable;
class IProfileTarget;
class VidmillCore;

// The main panel: the output profile chooser and the output folder with its history.
class CMainWnd : public CResizableDialog {
    Q_OBJECT
public:
    // Command ids of the panel's buttons.
    static constexpr int kBrowseCommand = 1010;
    static constexpr int kOpenCommand = 1012;
    static constexpr int kLogCommand = 1236;

    CMainWnd(VidmillCore& core, IProfileTarget& target, QWidget* parent);

    // The folder converted files go to: the text of the folder box as typed.
    QString OutputFolder() const;
    // Handles the panel's button commands in the table; the buttons run them there.
    void BindCommands(CommandTable& commands);
    void ApplyLanguage() override;

    // Checks the typed folder (done when the folder box loses the focus): a missing
    // folder is created, and the folder goes to the top of the history, which is
    // written. A folder that cannot be created is refused with a message and the
    // first history entry comes back. False when refused.
    bool ValidateOutputFolder();
    // Opens the profile chooser above its button and applies what the user chose.
    void OpenChooser();
    // Applies the catalogue's profile: to the selected tasks, as the profile of new
    // tasks, as "param_sel", on the chooser button. False (nothing changes) for indices
    // that name no profile.
    bool ChooseProfile(int group, int profile);

    void BrowseOutputFolder();
    void OpenOutputFolder();
    // Asks the frame to open the log window.
    void RequestLog();

    const std::vector<std::string>& History() const { return history_; }
    ChooserButton* Chooser() const { return chooser_; }
    QComboBox* FolderBox() const { return folders_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void CreateControls();
    void LoadHistory();
    void ShowHistory();
    void RefreshChooserLabel();

    VidmillCore& core_;
    IProfileTarget& target_;
    QLabel* formatLabel_ = nullptr;
    QLabel* folderLabel_ = nullptr;
    ChooserButton* chooser_ = nullptr;
    QComboBox* folders_ = nullptr;
    QPushButton* browse_ = nullptr;
    QPushButton* open_ = nullptr;
    QPushButton* log_ = nullptr;
    CHyperLink* link_ = nullptr;
    std::vector<std::string> history_;
    bool validating_ = false;
};

}  // namespace vidmill
