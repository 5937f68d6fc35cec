#include "AddingFiles.h"

#include "controls/LangText.h"
#include "jobs/ProbeQueue.h"

#include <QFileInfo>
#include <QProgressDialog>
#include <string>
#include <vector>

namespace vidmill {

namespace {

// How long adding files may take before the progress dialog shows itself.
constexpr int kProgressDelayMs = 400;

}  // namespace

AddingFiles::AddingFiles(const LangMgr& languages, QWidget* window, RowCallback addRow)
    : languages_(languages),
      addRow_(std::move(addRow)),
      progress_(std::make_unique<QProgressDialog>(LangText(languages, "adding_files"),
                                                  LangText(languages, "idcancel"), 0, 0, window)) {
    progress_->setWindowTitle(LangText(languages, "product_name"));
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setMinimumDuration(kProgressDelayMs);
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    connect(progress_.get(), &QProgressDialog::canceled, this, &AddingFiles::Cancel);
    // Called on a probe thread: the results are taken on this one.
    queue_ = std::make_unique<ProbeQueue>(kProbeThreads, [this] {
        if (!posted_.exchange(true)) {
            QMetaObject::invokeMethod(this, &AddingFiles::TakeResults, Qt::QueuedConnection);
        }
    });
}

AddingFiles::~AddingFiles() = default;

void AddingFiles::Add(const QStringList& paths) {
    std::vector<std::string> files;
    files.reserve(static_cast<size_t>(paths.size()));
    for (const QString& path : paths) {
        files.push_back(path.toStdString());
    }
    queue_->Add(files);
}

void AddingFiles::Run() {
    // The first value starts the delay after which the dialog shows itself.
    progress_->setValue(0);
    // Results arrive only as events of this loop, so it cannot miss its end; it also ends
    // early when the program quits, which counts as a cancel.
    loop_.exec();
    queue_->Cancel();
    progress_->close();
}

void AddingFiles::TakeResults() {
    posted_ = false;
    if (taking_) {
        again_ = true;
        return;
    }
    taking_ = true;
    do {
        again_ = false;
        ProbeProgress progress;
        for (ProbedSource& source : queue_->TakeReady(&progress)) {
            addRow_(std::move(source));
        }
        done_ = done_ || progress.finished;
        if (!done_) {
            ShowProgress(progress);
        }
    } while (again_ && !done_);
    taking_ = false;
    if (done_) {
        loop_.quit();
    }
}

void AddingFiles::ShowProgress(const ProbeProgress& progress) {
    QString label = LangText(languages_, "adding_files");
    if (!progress.next.empty()) {
        label += QLatin1Char('\n') + QFileInfo(QString::fromStdString(progress.next)).fileName();
    }
    progress_->setLabelText(label);
    // Until the folders are listed the count is not known: the bar then shows activity.
    progress_->setMaximum(progress.files);
    // Once the dialog is shown, setting the value also processes events: TakeResults may
    // be called again inside it.
    progress_->setValue(progress.taken);
}

void AddingFiles::Cancel() {
    queue_->Cancel();
    done_ = true;
    loop_.quit();
}

}  // namespace vidmill
