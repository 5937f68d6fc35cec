#pragma once

#include "controls/CResizableDialog.h"
#include "jobs/VideoTask.h"

#include <QSize>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vidmill {

class CVideoManager;
class VidmillCore;
class VolumeSpin;

// The parameter panel: frame size, video and audio quality, subtitles, splitting,
// volume and keeping the aspect ratio of the tasks selected in the task list. It shows
// one merged view of those tasks and writes every change to all of them: parameter
// values through the frame to the task list, per-task choices straight to the tasks.
class CParamWnd : public CResizableDialog {
    Q_OBJECT
public:
    // The questions the panel asks through dialogs; tests answer them themselves.
    struct Dialogs {
        // A custom split value (mode 0 size in MB, 1 time in minutes); none on Cancel.
        std::function<std::optional<double>(int mode)> splitValue;
        // A custom frame size starting from the given one; none on Cancel.
        std::function<std::optional<QSize>(const QSize& start)> frameSize;
        // A subtitle file, browsing from the folder given (the first shown task's source
        // folder); empty on Cancel.
        std::function<QString(const QString& folder)> subtitleFile;
    };

    CParamWnd(VidmillCore& core, CVideoManager& tasks, QWidget* parent);

    // The frame's offset for the panel's own controls (minus the menu bar's height while
    // the menu bar shows above the panel).
    void SetTopOffset(int offset) { topOffset_ = offset; }
    int TopOffset() const { return topOffset_; }
    void SetDialogs(Dialogs dialogs) { dialogs_ = std::move(dialogs); }

    // Shows the tasks (the selection's ids in order); none empties the file name and
    // disables the controls.
    void ShowTasks(const std::vector<int>& ids);
    void EnableControls(bool on);
    void SetFileName(const QString& text);
    void ApplyLanguage() override;

    const std::vector<int>& ShownIds() const { return ids_; }
    const VideoTask& Merged() const { return merged_; }
    QLineEdit* FileName() const { return fileName_; }
    QComboBox* FrameSizeList() const { return frameSize_; }
    QComboBox* VideoQualityList() const { return videoQuality_; }
    QComboBox* AudioQualityList() const { return audioQuality_; }
    QComboBox* SubtitleList() const { return subtitles_; }
    QComboBox* SplitList() const { return split_; }
    QCheckBox* AspectBox() const { return aspect_; }
    VolumeSpin* Volume() const { return volume_; }

    // What choosing list entries and leaving the volume edit do (the lists call them
    // when the user picks an entry).
    void OnFrameSizeChosen(int index);
    void OnVideoQualityChosen(int index);
    void OnAudioQualityChosen(int index);
    void OnSubtitleChosen(int index);
    void OnSplitChosen(int index);
    void OnVolumeLeft();
    void OnAspectClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void CreateControls();
    Dialogs DefaultDialogs();
    void RefreshControls();
    void FillSubtitles();
    void SetSubtitle(int choice, const std::string& path);
    // Sends the change to the selected tasks, then applies it to the merged view.
    void ApplyText(const std::string& key, const std::string& text);
    void ApplyIndex(const std::string& key, int index);

    VidmillCore& core_;
    CVideoManager& tasks_;
    Dialogs dialogs_;
    std::vector<int> ids_;
    VideoTask merged_;
    int topOffset_ = 0;
    QLabel* labels_[7] = {};
    QLineEdit* fileName_ = nullptr;
    QComboBox* frameSize_ = nullptr;
    QComboBox* videoQuality_ = nullptr;
    QComboBox* audioQuality_ = nullptr;
    QComboBox* subtitles_ = nullptr;
    QComboBox* split_ = nullptr;
    QPushButton* advanced_ = nullptr;
    QCheckBox* aspect_ = nullptr;
    VolumeSpin* volume_ = nullptr;
};

}  // namespace vidmill
