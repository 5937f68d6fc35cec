/*
 * Builds the conversion options from the settings and writes them back on request. The constructor
 * copies the current values into check boxes and two lists; changing a control alters nothing
 * until Store runs. Store fills the settings object first, then copies the task limit and
 * background flag into process-wide atomics, and last has the task manager act on the new limit.
 */
#include "CConfigConvertPage.h"

#include "app/ProcessFlags.h"
#include "OptionCheck.h"
#include "app/Settings.h"
#include "controls/LangText.h"
#include "jobs/VideoManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace vidmill {

namespace {

constexpr int kMaxTaskCount = 9;

}  // namespace

CConfigConvertPage::CConfigConvertPage(AppSettings& settings, const LangMgr& languages, CVideoManager& tasks,
                                       QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      tasks_(tasks),
      background_(OptionCheck("1040", LangText(languages, "background"), settings.background, this)),
      delete_(OptionCheck("1039", LangText(languages, "autodelete"), settings.del_uncompleted, this)),
      deinterlace_(OptionCheck("1041", LangText(languages, "deinterlace"), settings.deinterlace, this)),
      copyStreams_(OptionCheck("1042", LangText(languages, "copystreams"), settings.copy_streams, this)),
      taskCount_(new QComboBox(this)),
      postAction_(new QComboBox(this)) {
    setObjectName(QStringLiteral("ConfigConvertPage"));
    postAction_->setObjectName(QStringLiteral("1015"));
    // The order of the keys is the stored value: 0 none, 1 exit, 2 shutdown. Reordering them would
    // change the meaning of saved settings.
    for (const char* key : {"action_none", "action_exit", "action_shutdown"}) {
        postAction_->addItem(LangText(languages, key));
    }
    // An out-of-range setting selects the nearest entry, so 7 shows as shutdown (2), and Store
    // would then save 2.
    postAction_->setCurrentIndex(std::clamp(settings.action_completed, 0, 2));
    taskCount_->setObjectName(QStringLiteral("1239"));
    for (int count = 1; count <= kMaxTaskCount; ++count) {
        taskCount_->addItem(QString::asprintf("%d", count));
    }
    // The list shows the limit in force, not settings.max_tasks. Entries start at 1 but indexes at
    // 0: a limit of 4 selects index 3, and 12 is cut to 9, index 8.
    taskCount_->setCurrentIndex(std::clamp(g_maxTasks.load(), 1, kMaxTaskCount) - 1);

    auto* countLabel = new QLabel(LangText(languages, "maxrunningtasks"), this);
    countLabel->setObjectName(QStringLiteral("1238"));
    countLabel->setBuddy(taskCount_);
    auto* postLabel = new QLabel(LangText(languages, "convert_post"), this);
    postLabel->setObjectName(QStringLiteral("1100"));
    postLabel->setBuddy(postAction_);
    auto* form = new QFormLayout;
    form->addRow(countLabel, taskCount_);
    form->addRow(postLabel, postAction_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(background_);
    layout->addWidget(delete_);
    layout->addWidget(deinterlace_);
    layout->addWidget(copyStreams_);
    layout->addLayout(form);
    layout->addStretch(1);
}

void CConfigConvertPage::Store() {
    settings_.action_completed = postAction_->currentIndex();
    settings_.background = background_->isChecked();
    settings_.del_uncompleted = delete_->isChecked();
    settings_.deinterlace = deinterlace_->isChecked();
    settings_.copy_streams = copyStreams_->isChecked();
    // Reverses the constructor's offset: index 3 is stored as 4.
    settings_.max_tasks = taskCount_->currentIndex() + 1;
    g_maxTasks.store(settings_.max_tasks);
    g_background.store(settings_.background);
    // ApplyTaskLimit is passed no number, so the new limit is published before this call.
    // Scheduling from row 0 follows only when it returns true.
    if (tasks_.ApplyTaskLimit()) {
        tasks_.ScheduleFrom(0);
    }
}

}  // namespace vidmill
