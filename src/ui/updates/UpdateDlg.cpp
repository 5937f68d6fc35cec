/*
 * Shows the update procedure by polling: a timer calls ShowState, which reads the state through
 * IUpdateStatus and passes it to ApplyState when it differs from the one shown last. ApplyState
 * sets the text and decides which controls are visible; ShowProgress then adds the byte counts
 * while a download runs. The buttons only forward the user's wish to the status object and look at
 * the state again. Nothing calls back into the window, so a change made elsewhere appears at the
 * next tick.
 */
#include "UpdateDlg.h"

#include "KeyText.h"
#include "UpdateStatus.h"
#include "controls/DialogUnits.h"
#include "updates/UpdateState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vidmill {

namespace {

// The status text of a state; none for an offered update, which changes nothing here
// (the offer window is up).
const char* StatusTextKey(int state) {
    // The null result also covers states not listed here; ApplyState then leaves the window as it
    // is.
    switch (state) {
    case kUpdateIdle:
        return "update_menual_wait";
    case kUpdateChecking:
        return "update_check";
    case kUpdateDownloading:
        return "update_download";
    case kUpdateVerified:
        return "update_restart";
    case kUpdateNewest:
        return "update_newest";
    case kUpdateCancelled:
        return "update_err_abort";
    case kUpdateError:
        return "update_err";
    case kUpdateNetError:
        return "update_net";
    default:
        return nullptr;
    }
}

// Auto-default is switched off because a QPushButton in a dialog has it by default, and Enter
// could then start a check or abort a download without the button being chosen.
QPushButton* MakeButton(const QString& text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    button->setMinimumSize(DialogUnits(50, 14));
    return button;
}

}  // namespace

UpdateDlg::UpdateDlg(const LangMgr& languages, IUpdateStatus& status, QWidget* parent)
    : QDialog(parent), languages_(languages), status_(status) {
    setObjectName(QStringLiteral("UpdateDlg"));
    setWindowTitle(Text("update_title"));

    statusText_ = new QLabel(this);
    statusText_->setObjectName(QStringLiteral("StatusText"));
    statusText_->setWordWrap(true);
    statusText_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for the longer messages, so the window keeps its size between states.
    statusText_->setMinimumHeight(3 * statusText_->fontMetrics().lineSpacing());
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("Progress"));
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    // The bar keeps its place while hidden, so the window does not jump when it shows.
    QSizePolicy barPolicy = progress_->sizePolicy();
    barPolicy.setRetainSizeWhenHidden(true);
    progress_->setSizePolicy(barPolicy);
    progress_->hide();
    abort_ = MakeButton(Text("update_btn_ignore"), "AbortButton", this);
    abort_->hide();
    check_ = MakeButton(Text("update_btn_check"), "CheckButton", this);
    QPushButton* close = MakeButton(Text("idclose"), "CloseButton", this);
    connect(abort_, &QPushButton::clicked, this, &UpdateDlg::OnAbort);
    connect(check_, &QPushButton::clicked, this, &UpdateDlg::OnCheck);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(abort_);
    buttons->addWidget(check_);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(statusText_);
    layout->addWidget(progress_);
    layout->addStretch();
    layout->addLayout(buttons);
    // The size hint wins where it is larger, so long translated button texts are not cut off.
    resize(DialogUnits(241, 69).expandedTo(sizeHint()));

    refresh_.setInterval(kRefreshMs);
    connect(&refresh_, &QTimer::timeout, this, &UpdateDlg::ShowState);
    refresh_.start();
    // The first tick comes only after a full interval, so the window is filled once here.
    ShowState();
}

QString UpdateDlg::Text(const char* key) const { return KeyText(languages_, key); }

void UpdateDlg::ShowState() {
    // Read once, so that both tests below judge the same value even if the state moves on
    // meanwhile.
    const int state = status_.State();
    // An empty optional differs from any number, so the first call always applies the state.
    if (state != shownState_) {
        shownState_ = state;
        ApplyState(state);
    }
    // Comes after ApplyState, which writes the plain download text; the text with the counts has
    // to replace it, not the other way round.
    if (state == kUpdateDownloading) {
        ShowProgress();
    }
}

void UpdateDlg::ApplyState(int state) {
    const char* key = StatusTextKey(state);
    if (key == nullptr) {
        return;
    }
    QString text = Text(key);
    const QString failure = status_.Failure();
    // The reason goes on a line of its own and only under the two error states; an aborted
    // download shows just its text.
    if ((state == kUpdateError || state == kUpdateNetError) && !failure.isEmpty()) {
        text += QLatin1Char('\n') + failure;
    }
    statusText_->setText(text);
    const bool downloading = state == kUpdateDownloading;
    progress_->setVisible(downloading);
    abort_->setVisible(downloading || state == kUpdateChecking);
    check_->setVisible(state == kUpdateIdle || state == kUpdateNewest || state == kUpdateCancelled ||
                       state == kUpdateError || state == kUpdateNetError);
}

// Until the expected size is known the plain download text stays, which also keeps the division
// below from dividing by zero. With 512 of 2048 bytes done the text ends in "(512/2048)" and the
// bar stands at 512 * 100 / 2048 = 25.
void UpdateDlg::ShowProgress() {
    const auto [done, expected] = status_.Progress();
    if (expected <= 0) {
        return;
    }
    statusText_->setText(Text("update_download") + QStringLiteral("(%1/%2)").arg(done).arg(expected));
    // Multiplying before dividing keeps the integer percentage from dropping to 0, and the clamp
    // holds the bar at 100 if more arrives than was expected.
    progress_->setValue(static_cast<int>(std::clamp<qint64>(done * 100 / expected, 0, 100)));
}

void UpdateDlg::OnCheck() {
    // The state is looked at straight after the request, so the buttons need not wait up to a
    // second for the next tick.
    status_.StartCheck();
    ShowState();
}

void UpdateDlg::OnAbort() {
    status_.AbortDownload();
    ShowState();
}

}  // namespace vidmill
