/*
 * Starts a program through posix_spawn, with file actions that change the folder and close
 * descriptors in the child only. The parent's own folder and descriptors stay as they are, and
 * nothing here waits for the child.
 */
#include "ProcessLaunch.h"

#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace vidmill {

namespace {

// posix_spawn file actions, released on every path.
class SpawnActions {
public:
    // Whether init succeeded is remembered because destroy may only be called on an initialised
    // object.
    SpawnActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
    ~SpawnActions() {
        if (ok_) {
            posix_spawn_file_actions_destroy(&actions_);
        }
    }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;

    bool ok() const { return ok_; }
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_{};
    bool ok_ = false;
};

}  // namespace

int SpawnProcess(const std::vector<std::string>& args, const std::filesystem::path& folder) {
    if (args.empty()) {
        return -1;
    }
    SpawnActions actions;
    if (!actions.ok() || posix_spawn_file_actions_addchdir_np(actions.get(), folder.c_str()) != 0 ||
        posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1) != 0) {
        return -1;
    }
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        // The pointers borrow from args, which outlives the call; posix_spawn does not write
        // through them.
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so args[0] must be a path.
    if (posix_spawn(&pid, argv[0], actions.get(), nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    return pid;
}

}  // namespace vidmill
