/*
 * Carries out one conversion run of the command line program, from options to exit status. The
 * profile and output folder are settled first; then the inputs become tasks in a ConvertRun, which
 * starts them, polls until they end or a stop signal comes, and prints a closing table. Its three
 * stages, AddTasks, Run and Report, share the task manager, the labels and the end times, and must
 * be called in that order. Inputs that yield no task are kept as finished rows, so the table and
 * the exit status can still account for them.
 */
#include "app/ProcessFlags.h"
#include "app/TextFormat.h"
#include "cli/Commands.h"
#include "cli/ExistingOutputs.h"
#include "cli/InputFiles.h"
#include "cli/ProfileLookup.h"
#include "cli/ProgressView.h"
#include "cli/QuietStandardError.h"
#include "cli/RunSignals.h"
#include "cli/SummaryTable.h"
#include "cli/TaskTextQueue.h"
#include "jobs/EncoderRegistry.h"
#include "jobs/VideoManager.h"
#include "jobs/WorkerEncoder.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>

#include <unistd.h>

namespace vidmill::cli {
namespace {

namespace fs = std::filesystem;

// Bounds how old the displayed progress can get; Wake ends the wait earlier.
constexpr std::chrono::milliseconds kPollInterval{1000};
// Lines of a failed task's log shown as its reason.
constexpr size_t kReasonLines = 3;

// The profile the options name, with the run's choices applied; false (with a message)
// for a usage error.
bool ChooseProfile(VidmillCore& core, const ConvertOptions& options, std::FILE* err, ConvertSetting& profile) {
    // Without a name in the options, the profile currently selected in the core is taken. The
    // choices are then written into the caller's object.
    if (options.profile.empty()) {
        profile = core.currentProfile();
    } else if (!FindProfileByName(core.catalogue(), core.languages(), options.profile, profile)) {
        // The line is left open on purpose: the next print ends it, either with a hint or with the
        // heading for similar names.
        std::fprintf(err, "vidmill-cli: no profile \"%s\"", options.profile.c_str());
        const auto near = NearProfileNames(core.catalogue(), core.languages(), options.profile);
        std::fprintf(err, "%s\n", near.empty() ? " (vidmill-cli profiles lists them)" : "; did you mean:");
        for (const std::string& name : near) {
            std::fprintf(err, "  %s\n", name.c_str());
        }
        return false;
    }
    std::string error;
    if (!ApplyChoices(options.choices, profile, error)) {
        std::fprintf(err, "vidmill-cli: %s: %s\n", DisplayText(core.languages(), profile.name).c_str(), error.c_str());
        return false;
    }
    return true;
}

// The output folder as an absolute path, created when missing; empty (with a message)
// when there can be none.
std::string PrepareOutputFolder(const std::string& folder, std::FILE* err) {
    // The calls with an error code report failure without throwing. The result of creating the
    // folder is not looked at, because the directory test after it settles the matter for new and
    // existing folders alike.
    std::error_code error;
    const fs::path path = fs::absolute(folder.empty() ? fs::path(".") : fs::path(folder), error).lexically_normal();
    fs::create_directories(path, error);
    if (!fs::is_directory(path, error)) {
        std::fprintf(err, "vidmill-cli: cannot create the output folder \"%s\"\n", path.c_str());
        return {};
    }
    // Creating files in a directory takes both write and search permission, hence the two flags.
    if (::access(path.c_str(), W_OK | X_OK) != 0) {
        std::fprintf(err, "vidmill-cli: cannot write into the output folder \"%s\"\n", path.c_str());
        return {};
    }
    std::string text = path.string();
    // Normalizing keeps a trailing slash, so "/videos/out/" is cut to "/videos/out". The size test
    // keeps the root folder "/" from becoming empty, which the caller would read as a failure.
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

// The names of the files a task's job made, with their size in bytes (-1 without any).
std::vector<std::string> OutputsOf(const VideoTask& task, std::int64_t& bytes) {
    std::vector<std::string> outputs;
    // The value -1 lets the table tell "no files" from "files of zero bytes". The first file found
    // lifts it to 0 before its size is added: sizes 500 and 300 give 800.
    bytes = -1;
    for (const std::string& path : task.outputFiles) {
        std::error_code error;
        // A listed file that cannot be sized, for instance because it is gone, is left out of both
        // the names and the sum.
        const auto size = fs::file_size(path, error);
        if (!error) {
            outputs.push_back(fs::path(path).filename().string());
            bytes = std::max<std::int64_t>(bytes, 0) + static_cast<std::int64_t>(size);
        }
    }
    return outputs;
}

// The last lines of a task's log.
std::vector<std::string> LastLines(const std::string& log, size_t count) {
    // Walks backwards from the end of the log, so a long log is not split as a whole. Blank lines
    // are dropped and do not count: from "a", "b" and an empty line, a count of 1 gives "b".
    std::vector<std::string> lines;
    size_t end = log.size();
    while (end > 0 && lines.size() < count) {
        const size_t start = log.rfind('\n', end - 1);
        const size_t from = start == std::string::npos ? 0 : start + 1;
        std::string line = log.substr(from, end - from);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) {
            line.pop_back();
        }
        if (!line.empty()) {
            // Lines are found last to first; inserting at the front restores their order.
            lines.insert(lines.begin(), line);
        }
        // The next search ends before this line break; 0 ends the loop once the first line has
        // been taken.
        end = start == std::string::npos ? 0 : start;
    }
    return lines;
}

// A ready task is one that was added but not started, as when a signal ends the run while files
// are still being read. States not listed count as failed.
const char* ResultOf(int state) {
    switch (state) {
    case kTaskCompleted:
        return "completed";
    case kTaskStopped:
        return "stopped";
    case kTaskReady:
        return "not started";
    default:
        return "failed";
    }
}

// One run's tasks together with what the closing table needs beyond them: labels, end times, and
// rows for inputs that gave no task.
class ConvertRun {
public:
    explicit ConvertRun(VidmillCore& core) : manager_(Encoders(), core.settings()) {}

    // Filled by AddTasks, which is why RunConvert builds the view for the conversion after that
    // call.
    const std::map<int, std::string>& labels() const { return labels_; }
    CVideoManager& manager() { return manager_; }

    // Adds a task for every file that can be converted; the others become rows of
    // the closing table. The ids of the tasks. A stop signal ends the adding: *signal
    // is then its number.
    // With skipExisting, a file whose outputs are already complete in the folder gives a
    // skipped row instead of a task.
    std::vector<int> AddTasks(const std::vector<InputFile>& inputs, const ConvertSetting& profile,
                              const ConvertChoices& choices, const std::string& folder, bool skipExisting,
                              ProgressView& view, RunSignals& signals, int& signal) {
        // The converter program loads its libraries while the files are probed.
        StartWorkersAhead();
        std::vector<int> ids;
        for (size_t i = 0; i < inputs.size(); ++i) {
            // A wait of zero just asks whether a signal has come. It is asked before each file, so
            // a probe already under way is finished first.
            signal = signals.Wait(std::chrono::milliseconds(0));
            if (signal != 0) {
                break;
            }
            view.Probing(i, inputs.size());
            const InputFile& input = inputs[i];
            std::string reason;
            const int id =
                manager_.AddConvertibleTask(fs::path(input.path).filename().string(), input.path, profile, &reason);
            // A refused file shows up as an id that finds no task; the reason was filled in by the
            // call before.
            VideoTask* task = manager_.FindTask(id);
            if (task == nullptr) {
                NotConverted(input, reason);
                continue;
            }
            task->keepAspect = choices.stretch ? 0 : 1;
            task->deinterlace = choices.deinterlace;
            // A choice from the command line wins; without one the saved setting applies.
            task->copyStreams = choices.copyStreams.value_or(manager_.Settings().copy_streams);
            task->subtitleChoice = choices.subtitleChoice;
            task->subtitlePath = choices.subtitlePath;
            if (skipExisting) {
                // The check needs the task with its choices filled in, so the task is made first
                // and removed again when its outputs exist.
                const std::vector<std::string> existing = ExistingOutputs(*task, folder);
                if (!existing.empty()) {
                    AlreadyConverted(input, existing);
                    manager_.RemoveTask(id);
                    continue;
                }
            }
            // Skipped files do not get here, so the labels and the returned ids cover the same
            // tasks.
            labels_[id] = input.label;
            ids.push_back(id);
        }
        view.Probing(inputs.size(), inputs.size());
        return ids;
    }

    void NotConverted(const InputFile& input, const std::string& reason) {
        SummaryRow row;
        row.task = input.label;
        // "refused" makes Report return false, "skipped" does not; the input's named flag decides
        // between them.
        row.result = input.named ? "refused" : "skipped";
        notConverted_.push_back(row);
        reasons_.push_back(input.label + ": " + row.result + ": " + reason);
    }
    void AlreadyConverted(const InputFile& input, const std::vector<std::string>& outputs) {
        SummaryRow row;
        row.task = input.label;
        row.result = "skipped";
        // Starts at 0 because sizes are added below. An output that cannot be sized adds nothing
        // but is still listed.
        row.bytes = 0;
        for (const std::string& output : outputs) {
            std::error_code error;
            const auto size = fs::file_size(output, error);
            row.outputs.push_back(fs::path(output).filename().string());
            row.bytes += error ? 0 : static_cast<std::int64_t>(size);
        }
        notConverted_.push_back(row);
        reasons_.push_back(input.label + ": skipped: already converted");
        // Counted apart from other skipped inputs, since RunConvert treats a run with nothing left
        // to do as success only for these.
        ++alreadyConverted_;
    }
    int alreadyConverted() const { return alreadyConverted_; }
    // The counterpart for inputs that were rejected while they were collected, before any task
    // existed.
    void NotConverted(const InputProblem& problem) {
        SummaryRow row;
        row.task = problem.label;
        row.result = problem.named ? "refused" : "skipped";
        notConverted_.push_back(row);
        reasons_.push_back(problem.label + ": " + row.result + ": " + problem.reason);
    }

    // Starts the tasks and polls them every second, and at once when a job ends (so
    // that its slot is filled without waiting), until all have ended or a stop signal
    // came: that signal's number, or 0.
    int Run(const std::string& folder, const std::vector<int>& ids, ProgressView& view, RunSignals& signals,
            TaskTextQueue& text) {
        // The notice refers to the caller's signals object and wakes the wait below. It is taken
        // back after the loop, so no later job end uses it.
        manager_.SetJobEndNotice([&signals] { signals.Wake(); });
        manager_.StartTasks(folder, ids);
        int signal = 0;
        for (;;) {
            // Text and view are brought up to date before the test for the end. After a stop or
            // the last job, the loop thus passes here once more and delivers what was still queued
            // before Report reads the logs.
            Deliver(text);
            view.Update(manager_, NowTicks());
            // The signal is tested on the round after Stop, so the final states are shown once
            // before the loop ends.
            if (signal != 0 || !Busy()) {
                break;
            }
            signal = signals.Wait(kPollInterval);
            if (signal != 0) {
                Stop(ids);
            } else {
                manager_.PollProgress();
            }
            // Runs after both branches, so tasks ended by a stop get an end time too.
            RecordEnds();
        }
        manager_.SetJobEndNotice({});
        view.End();
        return signal;
    }

    // The closing table and the reasons of what did not complete. True when every file
    // was converted.
    bool Report(std::FILE* out, const Terminal& terminal, const std::string& folder) {
        std::vector<SummaryRow> rows;
        std::vector<std::string> failures;
        int completed = 0;
        int failed = 0;
        for (const auto& task : manager_.tasks()) {
            SummaryRow row;
            row.task = labels_[task->id];
            // A completed task whose result falls short is shown as a warning, yet it counts as
            // completed and does not make the run a failure.
            const bool warned = task->state == kTaskCompleted && task->shortfall.kind != ShortfallKind::kNone;
            row.result = warned ? "warning" : ResultOf(task->state);
            row.outputs = OutputsOf(*task, row.bytes);
            const auto end = ends_.find(task->id);
            // A task without a job, or without a recorded end, gets no time. The tick difference
            // is divided by 1000 with the remainder dropped: 95,500 becomes 95.
            if (task->jobId > 0 && end != ends_.end()) {
                row.time = FormatDuration(static_cast<int>((end->second - task->startTicks) / 1000));
            }
            completed += task->state == kTaskCompleted ? 1 : 0;
            if (warned) {
                failures.push_back(row.task + ": completed with a warning: " + ShortfallText(task->shortfall));
            }
            if (task->state != kTaskCompleted) {
                ++failed;
                // The colon is added just for a failed task, as the last lines of its log follow
                // indented below it.
                failures.push_back(row.task + ": " + row.result + (task->state == kTaskFailed ? ":" : ""));
                if (task->state == kTaskFailed) {
                    for (const std::string& line : LastLines(task->log, kReasonLines)) {
                        failures.push_back("    " + line);
                    }
                }
            }
            rows.push_back(std::move(row));
        }
        // Rows without a task come after those of the tasks, and the reasons below are printed in
        // the same order: first those for unconverted inputs, then the failures.
        rows.insert(rows.end(), notConverted_.begin(), notConverted_.end());
        std::fprintf(out, "\n");
        PrintSummary(out, terminal, rows);
        std::fprintf(out, "\nOutput folder: %s\n", folder.c_str());
        for (const std::string& line : reasons_) {
            std::fprintf(out, "%s\n", line.c_str());
        }
        for (const std::string& line : failures) {
            std::fprintf(out, "%s\n", line.c_str());
        }
        const auto refused = std::count_if(notConverted_.begin(), notConverted_.end(),
                                           [](const SummaryRow& row) { return row.result == "refused"; });
        // The rows hold one of two results, so what is not refused was skipped: 5 rows with 2
        // refused leave 3.
        const auto skipped = static_cast<std::ptrdiff_t>(notConverted_.size()) - refused;
        std::string counts = std::to_string(completed) + " completed";
        counts += failed > 0 ? ", " + std::to_string(failed) + " not completed" : "";
        counts += refused > 0 ? ", " + std::to_string(refused) + " refused" : "";
        counts += skipped > 0 ? ", " + std::to_string(skipped) + " skipped" : "";
        std::fprintf(out, "%s\n", counts.c_str());
        std::fflush(out);
        // Skipped files do not count against the run. With no tasks and nothing refused this is
        // true, so the caller also has to check that there was work.
        return failed == 0 && refused == 0;
    }

private:
    // Stops the run: the queued tasks first, so that no job starts any more; then the
    // jobs that completed since the last poll are counted as such, and the others stop.
    void Stop(const std::vector<int>& ids) {
        std::vector<int> queued;
        for (const int id : ids) {
            const VideoTask* task = manager_.FindTask(id);
            // An id that finds no task is passed over.
            if (task != nullptr && task->state == kTaskQueued) {
                queued.push_back(id);
            }
        }
        if (!queued.empty()) {
            manager_.StopTasks(queued);
        }
        manager_.PollProgress();
        manager_.StopTasks(ids);
    }
    void Deliver(TaskTextQueue& text) {
        // The queue names jobs, not tasks, so the text is handed on by job id.
        for (const auto& [jobId, line] : text.Take()) {
            manager_.AppendTaskText(jobId, line);
        }
    }
    bool Busy() const {
        return std::any_of(manager_.tasks().begin(), manager_.tasks().end(), [](const auto& task) {
            // A paused task counts as busy and keeps the loop going until it ends or a signal
            // comes.
            return task->state == kTaskRunning || task->state == kTaskQueued || task->state == kTaskPaused;
        });
    }
    void RecordEnds() {
        const std::int64_t now = NowTicks();
        for (const auto& task : manager_.tasks()) {
            const bool ended = task->state == kTaskCompleted || task->state == kTaskFailed || task->state == kTaskStopped;
            if (ended) {
                // emplace leaves an existing entry alone, so the first time a task is seen as
                // ended is kept through later polls. That is the time of the poll, not the exact
                // moment the job ended.
                ends_.emplace(task->id, now);
            }
        }
    }

    CVideoManager manager_;
    // By task id; the label stands for the file in the progress view, the table and the failure
    // lines.
    std::map<int, std::string> labels_;
    std::map<int, std::int64_t> ends_;
    std::vector<SummaryRow> notConverted_;
    std::vector<std::string> reasons_;
    int alreadyConverted_ = 0;
};

}  // namespace

// Returns the usage status for a bad profile or choice, 128 plus the signal number after a stop,
// and otherwise 0 or the failure status.
int RunConvert(VidmillCore& core, const ConvertOptions& options) {
    const QuietStandardError quiet;
    std::FILE* err = quiet.stream();
    ConvertSetting profile;
    // Settled before the folder, so a usage error does not leave a newly created folder behind.
    if (!ChooseProfile(core, options, err, profile)) {
        return kExitUsage;
    }
    const std::string folder =
        PrepareOutputFolder(options.output.empty() ? core.settings().output_path : options.output, err);
    if (folder.empty()) {
        return kExitFailed;
    }
    // A positive count from the options wins; otherwise the setting applies, raised to at least 1
    // so that tasks can start. It is set before the tasks are started.
    g_maxTasks = options.maxTasks > 0 ? options.maxTasks : std::max(1, core.settings().max_tasks);

    // Declared before the run and so destroyed after it, because the run's job end notice refers
    // to this object.
    RunSignals signals;
    TaskTextQueue text;
    const Terminal terminal = Terminal::For(stdout);
    ConvertRun run(core);
    std::vector<InputProblem> problems;
    const std::vector<InputFile> inputs = CollectInputs(options.inputs, problems);
    for (const InputProblem& problem : problems) {
        run.NotConverted(problem);
    }
    // A view of its own without labels, since those exist only once the files have been read.
    ProgressView probing(stdout, terminal, {});
    int signal = 0;
    const std::vector<int> ids =
        run.AddTasks(inputs, profile, options.choices, folder, options.skipExisting, probing, signals, signal);

    ProgressView view(stdout, terminal, run.labels());
    if (signal != 0) {
        view.Print("Stopped while reading the files");
    } else if (ids.empty()) {
        view.Print("Nothing to convert");
    } else {
        // The number at a time is the smaller of files and slots: 3 files with 4 slots are
        // announced as 3 at a time.
        view.Print("Converting " + std::to_string(ids.size()) + (ids.size() == 1 ? " file" : " files") + " to " +
                   DisplayText(core.languages(), profile.name) + " (." + profile.extname + ") into " + folder + ", " +
                   std::to_string(std::min<size_t>(ids.size(), static_cast<size_t>(g_maxTasks.load()))) + " at a time");
        signal = run.Run(folder, ids, view, signals, text);
    }
    // Reads states, logs and output files from the tasks, so it has to come before they are
    // removed. It also runs after a stop or with no tasks.
    const bool converted = run.Report(stdout, terminal, folder);
    run.manager().RemoveAllTasks();
    if (signal != 0) {
        // The shell convention for an end by signal: an interrupt, number 2, gives 130. It takes
        // precedence over the result of the report.
        return 128 + signal;
    }
    // Every file already converted is success too: nothing is missing.
    return converted && (!ids.empty() || run.alreadyConverted() > 0) ? 0 : kExitFailed;
}

}  // namespace vidmill::cli
