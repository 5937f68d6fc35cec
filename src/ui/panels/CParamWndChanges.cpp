// The parameter panel's changes: what choosing an entry does, and the dialogs it asks.
#include "CParamWnd.h"

#include "ParamLists.h"
#include "catalogue/Parameters.h"
#include "catalogue/SplitPresets.h"
#include "controls/LangText.h"
#include "controls/VolumeSpin.h"
#include "core/VidmillCore.h"
#include "dialogs/CCustomSplitDlg.h"
#include "dialogs/CResolutionDlg.h"
#include "dialogs/LeadingNumber.h"
#include "frame/FrameEvents.h"
#include "jobs/VideoManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <cmath>

namespace vidmill {

namespace {

constexpr double kMebibyte = 1048576.0;

// The width and height of "WxH" when the "x" comes after the first character.
QSize SizeOf(const std::string& value) {
    // The search starts at the second character, so "1280x720" splits at index 4 into 1280 and
    // 720, while "x480" or an empty value finds no separator. Those give a default QSize, which is
    // invalid, and the frame size dialog then keeps its own starting values.
    const size_t x = value.find('x', 1);
    if (x == std::string::npos) {
        return {};
    }
    return {std::atoi(value.substr(0, x).c_str()), std::atoi(value.substr(x + 1).c_str())};
}

}  // namespace

// The event can live on the stack because sendEvent delivers it before returning and takes no
// ownership. The merged profile is changed and the controls refreshed only after the receiver has
// handled it.
void CParamWnd::ApplyText(const std::string& key, const std::string& text) {
    ParamChangeEvent change(key, text);
    QCoreApplication::sendEvent(window(), &change);
    SetParameterByKey(merged_.profile, key, text);
    RefreshControls();
}

void CParamWnd::ApplyIndex(const std::string& key, int index) {
    ParamChangeEvent change(key, index);
    QCoreApplication::sendEvent(window(), &change);
    SetListParameterByIndex(merged_.profile, key, index);
    RefreshControls();
}

// The list holds the profile's steps followed by the custom entry, so with five steps, 0 to 4 pick
// a step and 5 or more opens the dialog. A negative index sends an empty text, which clears the
// size.
void CParamWnd::OnFrameSizeChosen(int index) {
    const SubParameters* size = PanelParameter(merged_.profile, "video", "s");
    if (size == nullptr) {
        return;
    }
    if (index < 0) {
        ApplyText("s", {});
        return;
    }
    if (static_cast<size_t>(index) < size->stepList.size()) {
        ApplyText("s", size->stepList[static_cast<size_t>(index)]);
        return;
    }
    const std::optional<QSize> chosen = dialogs_.frameSize(SizeOf(size->value));
    if (chosen) {
        ApplyText("s", QStringLiteral("%1x%2").arg(chosen->width()).arg(chosen->height()).toStdString());
    } else {
        // On Cancel no change was sent, but the list still stands on the custom entry; refreshing
        // brings it back to the merged value.
        RefreshControls();
    }
}

// The list serves two parameters: "vb" when the merged profile has it, otherwise "target". An
// index outside the steps of the one in use is ignored, and "target" is not tried as a fallback
// for a bad "vb" index.
void CParamWnd::OnVideoQualityChosen(int index) {
    const SubParameters* vb = PanelParameter(merged_.profile, "video", "vb");
    const SubParameters* target = PanelParameter(merged_.profile, "normal", "target");
    if (vb != nullptr) {
        if (index >= 0 && static_cast<size_t>(index) < vb->stepList.size()) {
            ApplyIndex("vb", index);
        }
    } else if (target != nullptr && index >= 0 && static_cast<size_t>(index) < target->stepList.size()) {
        ApplyIndex("target", index);
    }
}

void CParamWnd::OnAudioQualityChosen(int index) {
    const SubParameters* ab = PanelParameter(merged_.profile, "audio", "ab");
    if (ab != nullptr && index >= 0 && static_cast<size_t>(index) < ab->stepList.size()) {
        ApplyIndex("ab", index);
    }
}

void CParamWnd::OnSubtitleChosen(int index) {
    switch (index) {
    case 0:
    case 1:
        SetSubtitle(index, {});
        break;
    case 2: {
        // The first shown task may no longer be found; the dialog then gets an empty folder
        // instead of the source's one.
        const VideoTask* first = ids_.empty() ? nullptr : tasks_.FindTask(ids_.front());
        const QString folder =
            first == nullptr ? QString() : QFileInfo(QString::fromStdString(first->path)).absolutePath();
        const QString file = dialogs_.subtitleFile(folder);
        if (file.isEmpty()) {
            // Refilling the list after Cancel takes it off the browse entry and back to the stored
            // choice.
            FillSubtitles();
        } else {
            SetSubtitle(2, file.toStdString());
        }
        break;
    }
    default:
        // The file already chosen.
        break;
    }
}

// Ids that no longer resolve to a task are skipped. The merged view is set before FillSubtitles
// runs, so that the list is rebuilt for the new choice and path; choices 0 and 1 come with an
// empty path, which drops a file chosen earlier.
void CParamWnd::SetSubtitle(int choice, const std::string& path) {
    for (const int id : ids_) {
        if (VideoTask* task = tasks_.FindTask(id)) {
            task->subtitleChoice = choice;
            task->subtitlePath = path;
        }
    }
    merged_.subtitleChoice = choice;
    merged_.subtitlePath = path;
    FillSubtitles();
}

// Splitting by time ("t") and by size ("fs") exclude each other, so each branch that sets one
// clears the other first. Entry 0 clears both, and entries from 1 to the preset count map to
// presets one lower: entry 3 uses presets[2].
void CParamWnd::OnSplitChosen(int index) {
    const auto presets = SplitPresets();
    const int presetCount = static_cast<int>(presets.size());
    if (index <= 0) {
        ApplyText("t", {});
        ApplyText("fs", {});
    } else if (index <= presetCount) {
        ApplyText("t", {});
        ApplyText("fs", std::to_string(presets[static_cast<size_t>(index - 1)].bytes));
    } else if (index == kSplitCustomSize || index == kSplitCustomTime) {
        const bool bySize = index == kSplitCustomSize;
        const std::optional<double> value =
            dialogs_.splitValue(bySize ? CCustomSplitDlg::kBySize : CCustomSplitDlg::kByTime);
        if (!value) {
            RefreshControls();
        } else if (bySize) {
            ApplyText("t", {});
            // Megabytes become whole bytes: 1.5 gives 1.5 * 1048576 = 1572864.
            ApplyText("fs", std::to_string(std::llround(*value * kMebibyte)));
        } else {
            ApplyText("fs", {});
            // Minutes become whole seconds: 2.5 gives 150. Rounding to the nearest keeps a
            // fraction such as 1.999 from being cut to 119.
            ApplyText("t", std::to_string(std::llround(*value * 60)));
        }
    }
}

// A blank edit is not a change: leaving it empty keeps the tasks' volumes as they are.
void CParamWnd::OnVolumeLeft() {
    if (!ids_.empty() && !volume_->Text().isEmpty()) {
        ApplyText("vol", volume_->Text().toStdString());
    }
}

void CParamWnd::OnAspectClicked() {
    // A click on the mixed (grey) box moves it on as a three-state box does, from mixed
    // to unchecked: the tasks then stop keeping their aspect, one more click turns it on.
    const bool wasMixed = merged_.keepAspect < 0;
    // A negative merged value stands for tasks that differ. Such a click yields 0 whatever state
    // the box reached; otherwise the box's new state decides.
    const int keep = !wasMixed && aspect_->checkState() == Qt::Checked ? 1 : 0;
    for (const int id : ids_) {
        if (VideoTask* task = tasks_.FindTask(id)) {
            task->keepAspect = keep;
        }
    }
    merged_.keepAspect = keep;
    // Signals are held back so that setting the box here does not announce another change. Turning
    // the third state off makes later clicks alternate between checked and unchecked.
    const QSignalBlocker blocker(aspect_);
    aspect_->setTristate(false);
    aspect_->setChecked(keep == 1);
}

// The callbacks capture this panel, so they must not be called after it is gone. Languages and the
// parent window are looked up at each call rather than when the callbacks are made.
CParamWnd::Dialogs CParamWnd::DefaultDialogs() {
    Dialogs dialogs;
    dialogs.splitValue = [this](int mode) -> std::optional<double> {
        CCustomSplitDlg dialog(core_.languages(), mode, window());
        if (dialog.exec() != QDialog::Accepted) {
            return std::nullopt;
        }
        return LeadingNumber(dialog.Value());
    };
    dialogs.frameSize = [this](const QSize& start) -> std::optional<QSize> {
        CResolutionDlg dialog(core_.languages(), window());
        if (start.isValid()) {
            dialog.SetFrameSize(start.width(), start.height());
        }
        if (dialog.exec() != QDialog::Accepted) {
            return std::nullopt;
        }
        return QSize(dialog.FrameWidth(), dialog.FrameHeight());
    };
    dialogs.subtitleFile = [this](const QString& folder) {
        const QString filter =
            QStringLiteral("SRT (*.srt);;%1 (*)").arg(LangText(core_.languages(), "file_all"));
        // The file dialog returns a null string on Cancel, which OnSubtitleChosen recognises as an
        // empty path.
        return QFileDialog::getOpenFileName(window(), QString(), folder, filter);
    };
    return dialogs;
}

}  // namespace vidmill
