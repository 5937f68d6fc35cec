/*
 * Starts a program, sends its two output streams to files and returns their contents with its exit
 * status. RunCli and RunShell only build the argument list and choose the files and folder; Spawn
 * does the rest. Because the output goes to files, the child cannot stall on a full pipe, and the
 * text so far can be read again while it runs.
 */
#include "CliTestSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

extern char** environ;

namespace vidmill::test {
namespace {

namespace fs = std::filesystem;

// Follows the shell's convention: an end by SIGINT, signal 2, gives 130.
int ExitStatus(int status) {
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

// Spawns argv with its output into two files; waits, calling watch meanwhile.
CliResult Spawn(const std::vector<std::string>& argv, const fs::path& out_file, const fs::path& err_file,
                const std::function<void(const std::string& out, int pid)>& watch, const char* folder) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (folder != nullptr) {
        posix_spawn_file_actions_addchdir_np(&actions, folder);
    }
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    // posix_spawn finds the end of the arguments by this null.
    args.push_back(nullptr);
    pid_t pid = 0;
    CliResult result;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // No child exists here, so there is nothing to wait for and the status stays at -1.
    if (spawned != 0) {
        result.err = "cannot start " + argv[0];
        return result;
    }
    int status = 0;
    // With a watch, waitpid returns 0 at once while the child runs, and the body polls. Without
    // one it blocks until the end and returns the process id, so the empty function is never
    // called.
    while (waitpid(pid, &status, watch ? WNOHANG : 0) == 0) {
        watch(ReadFileBytes(out_file), pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    result.status = ExitStatus(status);
    result.out = ReadFileBytes(out_file);
    result.err = ReadFileBytes(err_file);
    return result;
}

}  // namespace

std::string CliPath() { return std::string(VIDMILL_PROGRAM_DIR) + "/vidmill-cli"; }

CliProgramFolder::CliProgramFolder() {
    for (const char* data : {"lang", "profiles"}) {
        fs::copy(fs::path(VIDMILL_PROGRAM_DIR) / data, dir_ / data, fs::copy_options::recursive);
    }
}

CliResult RunCli(const CliProgramFolder& folder, const std::vector<std::string>& args,
                 const std::function<void(const std::string& out, int pid)>& watch) {
    std::vector<std::string> argv{CliPath(), "--program-folder", folder.path()};
    argv.insert(argv.end(), args.begin(), args.end());
    return Spawn(argv, folder.dir() / "cli.out", folder.dir() / "cli.err", watch, nullptr);
}

CliResult RunShell(const std::string& command, const std::string& folder) {
    // Apart from the command's folder, so the two files do not appear among its contents.
    const TempDir output;
    return Spawn({"/bin/sh", "-c", command}, output / "sh.out", output / "sh.err", {}, folder.c_str());
}

}  // namespace vidmill::test
