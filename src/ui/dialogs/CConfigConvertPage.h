#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;

namespace vidmill {

class CVideoManager;
class LangMgr;
struct AppSettings;

// The options' conversion page: background mode, deleting unfinished output, the number
// of tasks converted at the same time (1 to 9) and what happens when all are done.
class CConfigConvertPage : public QWidget {
    Q_OBJECT
public:
    CConfigConvertPage(AppSettings& settings, const LangMgr& languages, CVideoManager& tasks, QWidget* parent);

    // Writes the controls into the settings and applies the task limit and the background
    // flag at once: running tasks beyond a lower limit are paused, waiting tasks start
    // when a higher limit leaves room.
    void Store();

    QCheckBox* BackgroundCheck() const { return background_; }
    QCheckBox* DeleteCheck() const { return delete_; }
    QCheckBox* DeinterlaceCheck() const { return deinterlace_; }
    QCheckBox* CopyStreamsCheck() const { return copyStreams_; }
    QComboBox* TaskCountList() const { return taskCount_; }
    QComboBox* PostActionList() const { return postAction_; }

private:
    AppSettings& settings_;
    CVideoManager& tasks_;
    QCheckBox* background_;
    QCheckBox* delete_;
    QCheckBox* deinterlace_;
    QCheckBox* copyStreams_;
    QComboBox* taskCount_;
    QComboBox* postAction_;
};

}  // namespace vidmill
