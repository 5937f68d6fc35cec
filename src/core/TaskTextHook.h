#pragma once

#include <functional>
#include <string>

// The hook through which conversion text reaches the front end: every line that
// the log routing of the jobs attributes to a running job is handed to it with
// the job's id. A front end sets it at the end of its start-up (the window
// program posts the line to its main window, a command-line front end prints or
// collects it); VidmillCore::ExitInstance empties it.
namespace vidmill {

// Runs on the conversion thread that logged the line, so it must only hand the
// text on (post, queue) and never wait for the thread that stops or removes jobs.
using TaskTextHook = std::function<void(int jobId, const std::string& text)>;

// Sets the hook; an empty function empties it. Once it returns, no call of the
// previous hook is still running.
void SetTaskTextHook(TaskTextHook hook);

// Passes the text to the hook. False (the text is dropped) while the hook is empty.
bool PostTaskText(int jobId, const std::string& text);

}  // namespace vidmill
