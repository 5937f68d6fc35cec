#pragma once

#include "catalogue/EncoderJob.h"
#include "jobs/JobFiles.h"
#include "transcoder/SourceReach.h"

#include <cstdint>
#include <string>
#include <string_view>

// The messages between the task manager, the worker program's launcher and the worker
// processes it forks, over connected SOCK_SEQPACKET sockets: one message per packet, its
// first byte its kind. The launcher's socket carries launch and kill requests and their
// answers; each job has a socket of its own between the task manager and the job's
// worker, on which the launcher adds how the worker ended when it ended with the job;
// each worker has a control socket to the launcher, on which it says that it can take
// another job and is handed the next job's socket.
namespace vidmill::worker {

// Where the launcher finds its socket, and a worker the socket of its job.
inline constexpr int kWorkerSocket = 3;
// Where a worker finds its control socket to the launcher.
inline constexpr int kControlSocket = 4;
// A packet is at most this long; longer text is cut before it is sent.
inline constexpr size_t kMaxMessage = 64 * 1024;

enum class MessageKind : uint8_t {
    // To the worker.
    kJob = 'J',     // the job and the parent's settings it runs under; the first message
    kStop = 'S',    // end the job (its unfinished output stays for the owner)
    kPause = 'P',
    kResume = 'R',
    // From the worker.
    kProgress = 'p',  // progress, state and how many commands it has acted on
    kText = 't',      // one line of the job's log
    kFiles = 'f',     // the outputs completed since the last such message, and what is unfinished
    kEnd = 'e',       // the end state and progress, and whether the worker takes another job
    // To the launcher.
    kLaunch = 'L',  // run the job of the socket passed with the message in a worker
    kKill = 'K',    // kill the worker of this job number unless it has ended with the job
    // From the launcher.
    kLaunched = 'l',     // the process id of the job's worker and the job's number
    kNotLaunched = 'n',  // the errno code of a fork that failed
    kExited = 'x',       // on the job's socket: the worker's wait status; nothing follows
    // Between a worker and the launcher, on the worker's control socket.
    kIdle = 'i',  // the worker has closed its job's socket and takes another job
    kTake = 'T',  // run the job of the socket passed with the message
};

// What a worker needs besides the job itself.
struct WorkerJob {
    EncoderJob job;
    std::string programFolder;  // where the job's helpers (the RealMedia SDK) live
    bool background = false;    // yield to the user's other work
    int logLevel = 32;          // the parent's library log level (AV_LOG_*)
};

struct ProgressReport {
    float progress = 0.0f;
    int state = 0;
    uint32_t commandsDone = 0;
};

struct FilesReport {
    std::vector<std::string> newOutputs;
    std::vector<std::string> unfinished;
};

struct EndReport {
    int state = 0;
    float progress = 0.0f;
    SourceShortfall shortfall;  // of a completed job
    // The worker goes on to take another job: the job is over for its owner once the
    // socket closes, when the launcher has the worker back.
    bool takesAnotherJob = false;
};

// The launcher's answer to a launch.
struct Launched {
    uint32_t pid = 0;  // the worker's
    uint32_t job = 0;  // the number kill requests name the job by
};

// Builds a message of its kind from fields appended in order.
class MessageWriter {
public:
    explicit MessageWriter(MessageKind kind) { bytes_.push_back(static_cast<char>(kind)); }
    MessageWriter& Add(uint32_t value);
    MessageWriter& Add(float value);
    MessageWriter& Add(std::string_view text);
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// Reads the fields of a received message in order; a field past the end makes the
// reader fail (ok() false) and gives zero or empty values from then on.
class MessageReader {
public:
    explicit MessageReader(std::string_view bytes);
    MessageKind kind() const { return kind_; }
    uint32_t U32();
    float F32();
    std::string Text();
    // True while every field read so far was there.
    bool ok() const { return ok_; }
    // True when every field was there and nothing is left over.
    bool Complete() const { return ok_ && rest_.empty(); }

private:
    bool Take(void* out, size_t size);

    MessageKind kind_{};
    std::string_view rest_;
    bool ok_ = true;
};

std::string EncodeJob(const WorkerJob& job);
bool DecodeJob(MessageReader& reader, WorkerJob* job);
std::string EncodeProgress(const ProgressReport& report);
bool DecodeProgress(MessageReader& reader, ProgressReport* report);
std::string EncodeFiles(const FilesReport& report);
bool DecodeFiles(MessageReader& reader, FilesReport* report);
std::string EncodeEnd(const EndReport& report);
bool DecodeEnd(MessageReader& reader, EndReport* report);
std::string EncodeText(std::string_view line);
std::string EncodeCommand(MessageKind kind);
std::string EncodeLaunched(const Launched& launched);
bool DecodeLaunched(MessageReader& reader, Launched* launched);
// A message of one number: a failed launch's errno code, a kill request, an exit status.
std::string EncodeNumber(MessageKind kind, uint32_t number);
bool DecodeNumber(MessageReader& reader, uint32_t* number);

// Sends one message; false when the peer is gone. Never raises SIGPIPE.
bool SendMessage(int socket, const std::string& message);
// Waits for one message: 1 with it in *message, 0 when the peer closed the socket,
// -1 on an error or a message too long to be one of ours.
int ReceiveMessage(int socket, std::string* message);
// Sends one message with a descriptor for the peer to receive as its own copy.
bool SendMessageWith(int socket, const std::string& message, int descriptor);
// As ReceiveMessage; *descriptor is the one sent with the message (close-on-exec), or -1.
int ReceiveMessageWith(int socket, std::string* message, int* descriptor);

}  // namespace vidmill::worker
