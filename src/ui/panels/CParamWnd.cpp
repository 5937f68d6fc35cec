/*
 * Shows the conversion parameters of one or more tasks in a single set of controls. ShowTasks
 * keeps the ids the manager knows and folds their tasks into merged_, and RefreshControls fills
 * the controls from that copy. merged_ does not follow the tasks by itself, so after a change from
 * outside the tasks have to be shown again. RefreshControls also switches the controls on, so a
 * caller that wants them off must call EnableControls(false) afterwards. The lists are filled with
 * their signals blocked, which keeps showing a task apart from editing it.
 */
#include "CParamWnd.h"

#include "PanelFrame.h"
#include "PanelTemplates.h"
#include "ParamLists.h"
#include "catalogue/Parameters.h"
#include "controls/LangText.h"
#include "controls/VolumeSpin.h"
#include "core/VidmillCore.h"
#include "jobs/VideoManager.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QScreen>
#include <QStyle>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace vidmill {

namespace {

// In the order of the panel's rows: entry i labels entry i of the controls array in
// CreateControls, so the two must be changed together.
constexpr const char* kLabelKeys[7] = {"param_file_name", "param_video_resolution", "param_video_quality",
                                       "param_audio_quality", "param_subtitle", "param_split",
                                       "param_audio_volume"};

// In pixels; it also stands in for the screen's width when the list has no screen.
constexpr int kWidestPopup = 900;

QComboBox* MakeList(QWidget* parent, const char* id) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(id));
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(8);
    list->setMaxVisibleItems(16);
    // Works for changes the user makes. Fill blocks this signal, so WidenPopup sets the tooltip
    // itself.
    QObject::connect(list, &QComboBox::currentTextChanged, list, &QComboBox::setToolTip);
    return list;
}

// The popup is as wide as the longest entry needs (the box itself keeps the panel's
// width, with the whole text in its tooltip: see MakeList); only a path wider than the screen allows is
// cut, in the middle, so its file name stays readable.
void WidenPopup(QComboBox* list) {
    QAbstractItemView* view = list->view();
    const QFontMetrics metrics = view->fontMetrics();
    int widest = 0;
    for (int i = 0; i < list->count(); ++i) {
        const QString text = list->itemText(i);
        // An entry may be cut in the popup, so each one carries its whole text as a tooltip.
        list->setItemData(i, text, Qt::ToolTipRole);
        widest = std::max(widest, metrics.horizontalAdvance(text));
    }
    // Room for two average characters and for the scroll bar, which would otherwise cover the end
    // of the longest entry.
    const int padding = 2 * metrics.averageCharWidth() + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int screenWidth = list->screen() != nullptr ? list->screen()->availableGeometry().width() : kWidestPopup;
    view->setTextElideMode(Qt::ElideMiddle);
    // With a padding of 40, a longest entry of 300 gives 340. One of 1200 gives 900 on a screen
    // 1920 wide and 800 on a screen 800 wide.
    view->setMinimumWidth(std::min(widest + padding, std::min(screenWidth, kWidestPopup)));
    list->setToolTip(list->currentText());
}

// Puts the entries into the list without reporting a change.
void Fill(QComboBox* list, const ListFill& fill) {
    const QSignalBlocker blocker(list);
    // Read before clear(), which sets the current index to -1.
    const int previous = list->currentIndex();
    list->clear();
    list->addItems(fill.entries);
    // A kept selection is held within the new list: index 5 becomes 3 when only four entries are
    // left, and -1 when there are none. An index of -1 shows an empty box.
    list->setCurrentIndex(fill.keepSelection ? std::min(previous, static_cast<int>(list->count()) - 1)
                                             : fill.selected);
    list->setEnabled(fill.enabled);
    WidenPopup(list);
}

}  // namespace

CParamWnd::CParamWnd(VidmillCore& core, CVideoManager& tasks, QWidget* parent)
    : CResizableDialog(panel::kParamPanelSize, parent), core_(core), tasks_(tasks) {
    setObjectName(QStringLiteral("ParamPanel"));
    dialogs_ = DefaultDialogs();
    CreateControls();
    ApplyLanguage();
    ShowTasks({});
}

void CParamWnd::CreateControls() {
    // The loop variable is a reference to the pointer, so that the new label ends up in labels_
    // itself.
    for (QLabel*& label : labels_) {
        label = new QLabel(this);
    }
    fileName_ = new QLineEdit(this);
    fileName_->setObjectName(QStringLiteral("1001"));
    fileName_->setReadOnly(true);
    frameSize_ = MakeList(this, "1002");
    videoQuality_ = MakeList(this, "1005");
    audioQuality_ = MakeList(this, "1007");
    subtitles_ = MakeList(this, "1009");
    split_ = MakeList(this, "1011");
    advanced_ = new QPushButton(this);
    advanced_->setObjectName(QStringLiteral("1003"));
    aspect_ = new QCheckBox(this);
    aspect_->setObjectName(QStringLiteral("1241"));
    volume_ = new VolumeSpin(this);
    volume_->setObjectName(QStringLiteral("1246"));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 12, 10, 10);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(9);
    QWidget* const controls[] = {fileName_, frameSize_, videoQuality_, audioQuality_, subtitles_, split_, volume_};
    for (int row = 0; row < 7; ++row) {
        // The buddy gets the focus when the user presses the shortcut marked in the label's text.
        labels_[row]->setBuddy(controls[row]);
        grid->addWidget(labels_[row], row, 0);
        grid->addWidget(controls[row], row, 1);
    }
    grid->addWidget(aspect_, 7, 0, 1, 2);
    grid->addWidget(advanced_, 8, 1, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    // Row 9 is empty and takes the spare height, which keeps the controls together at the top.
    grid->setRowStretch(9, 1);

    // activated and clicked are sent for the user's actions only, not when the program sets an
    // index or a check state, so filling the panel does not call these handlers.
    connect(frameSize_, &QComboBox::activated, this, &CParamWnd::OnFrameSizeChosen);
    connect(videoQuality_, &QComboBox::activated, this, &CParamWnd::OnVideoQualityChosen);
    connect(audioQuality_, &QComboBox::activated, this, &CParamWnd::OnAudioQualityChosen);
    connect(subtitles_, &QComboBox::activated, this, &CParamWnd::OnSubtitleChosen);
    connect(split_, &QComboBox::activated, this, &CParamWnd::OnSplitChosen);
    connect(volume_, &VolumeSpin::editingFinished, this, &CParamWnd::OnVolumeLeft);
    connect(aspect_, &QCheckBox::clicked, this, &CParamWnd::OnAspectClicked);
}

void CParamWnd::ApplyLanguage() {
    const LangMgr& languages = core_.languages();
    for (int i = 0; i < 7; ++i) {
        labels_[i]->setText(LangText(languages, kLabelKeys[i]));
    }
    aspect_->setText(LangText(languages, "param_video_ratio"));
    advanced_->setText(LangText(languages, "param_btn_super"));
    advanced_->setToolTip(LangText(languages, "tip_param_super"));
    // The lists' own texts come from the language too.
    if (ids_.empty()) {
        ShowTasks({});
    } else {
        RefreshControls();
    }
}

void CParamWnd::SetFileName(const QString& text) { fileName_->setText(text); }

// Leaves out the advanced button and the read-only file name, which keep their state when the rest
// is greyed.
void CParamWnd::EnableControls(bool on) {
    for (QWidget* control : std::initializer_list<QWidget*>{frameSize_, videoQuality_, audioQuality_, subtitles_,
                                                            split_, volume_, aspect_}) {
        control->setEnabled(on);
    }
}

// Takes the first known task as the base and compares the others with it. If the manager knows
// none of the ids, the panel goes into its empty, disabled state.
void CParamWnd::ShowTasks(const std::vector<int>& ids) {
    ids_.clear();
    for (const int id : ids) {
        if (tasks_.FindTask(id) != nullptr) {
            ids_.push_back(id);
        }
    }
    if (ids_.empty()) {
        merged_ = VideoTask();
        fileName_->clear();
        // The lists keep their fixed entries while nothing is shown.
        const LangMgr& languages = core_.languages();
        ListFill quality;
        for (int level = 0; level < kQualityLevels; ++level) {
            quality.entries << LangText(languages, QualityKeys()[level]);
        }
        // The third quality level, for both lists, is there only to be seen: the controls are
        // switched off below.
        quality.selected = 2;
        Fill(frameSize_, ListFill());
        Fill(videoQuality_, quality);
        Fill(audioQuality_, quality);
        FillSubtitles();
        Fill(split_, SplitFill(ConvertSetting(), languages));
        volume_->SetText(QString());
        // Comes last because Fill sets each list's enabled state from its ListFill and would undo
        // an earlier call.
        EnableControls(false);
        return;
    }
    // A copy, so that merging does not alter the task itself. The pointer needs no test here or in
    // the loop, as unknown ids were dropped above.
    merged_ = *tasks_.FindTask(ids_.front());
    for (size_t i = 1; i < ids_.size(); ++i) {
        const VideoTask& task = *tasks_.FindTask(ids_[i]);
        ReconcileProfiles(merged_.profile, task.profile);
        // -1 stands for differing choices and is final: choices 0, 2, 0 give -1 at the second
        // task, and the third cannot bring the 0 back. The path counts as well, so two tasks with
        // different subtitle files are mixed although both have choice 2.
        if (merged_.subtitleChoice != -1 &&
            (merged_.subtitleChoice != task.subtitleChoice || merged_.subtitlePath != task.subtitlePath)) {
            merged_.subtitleChoice = -1;
        }
        // The same rule for the aspect setting; RefreshControls shows its -1 as a half-checked
        // box.
        if (merged_.keepAspect >= 0 && merged_.keepAspect != task.keepAspect) {
            merged_.keepAspect = -1;
        }
    }
    RefreshControls();
}

void CParamWnd::RefreshControls() {
    // Holds back painting while the lists are emptied and refilled, so the steps in between are
    // not seen.
    setUpdatesEnabled(false);
    // Done first, because the fills below may switch single controls off again and FillSubtitles
    // takes over the state it finds.
    EnableControls(true);
    const LangMgr& languages = core_.languages();
    const ConvertSetting& profile = merged_.profile;
    Fill(frameSize_, FrameSizeFill(profile, languages));
    Fill(videoQuality_, VideoQualityFill(profile, languages));
    Fill(audioQuality_, AudioQualityFill(profile, languages));
    FillSubtitles();
    Fill(split_, SplitFill(profile, languages));
    // Null when the profile has no volume parameter to show; the field is then greyed and blank.
    const SubParameters* volume = PanelParameter(profile, "audio", "vol");
    volume_->setEnabled(volume != nullptr);
    // An empty value shows as blank, not as 0. The number is read as a signed 16-bit value, so
    // "100" shows as 100 and "65526" as -10.
    volume_->SetText(volume == nullptr || volume->value.empty()
                         ? QString()
                         : QString::number(static_cast<qint16>(std::atoi(volume->value.c_str()))));
    {
        const QSignalBlocker blocker(aspect_);
        // The third state is offered only while the tasks differ; otherwise a click would step
        // through it as well.
        aspect_->setTristate(merged_.keepAspect < 0);
        aspect_->setCheckState(merged_.keepAspect > 0   ? Qt::Checked
                               : merged_.keepAspect == 0 ? Qt::Unchecked
                                                         : Qt::PartiallyChecked);
    }
    setUpdatesEnabled(true);
    update();
}

void CParamWnd::FillSubtitles() {
    const LangMgr& languages = core_.languages();
    ListFill fill;
    // Fill sets the enabled state from the ListFill, so the present one is passed through and an
    // earlier EnableControls call keeps its effect.
    fill.enabled = subtitles_->isEnabled();
    fill.entries << LangText(languages, "auto") << LangText(languages, "none") << LangText(languages, "browse");
    if (ids_.empty()) {
        fill.selected = 0;
    } else if (merged_.subtitleChoice == 2) {
        // The chosen file becomes a fourth entry, index 3, and is selected in place of "browse" at
        // index 2, which stays free for picking another file.
        fill.entries << QString::fromStdString(merged_.subtitlePath);
        fill.selected = 3;
    } else {
        // Choices 0 and 1 are also the positions of "auto" and "none"; -1, for tasks that differ,
        // leaves the box empty.
        fill.selected = merged_.subtitleChoice;
    }
    Fill(subtitles_, fill);
}

void CParamWnd::paintEvent(QPaintEvent*) { PaintPanelEdges(this, false, true); }

}  // namespace vidmill
