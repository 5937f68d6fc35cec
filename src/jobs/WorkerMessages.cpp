/*
 * Turns the structs passed between task manager, launcher and workers into packets and back, and
 * moves the packets over sockets. An encoder writes a kind byte and then its fields; the matching
 * decoder takes them in the same order, and the bytes carry no field names or types, so both must
 * change together. Numbers keep the machine's own byte order, as both ends run on one host. A
 * missing field makes the reader fail for good, which each decoder reports once, at its end,
 * through Complete().
 */
#include "jobs/WorkerMessages.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace vidmill::worker {
namespace {

void AddList(MessageWriter& writer, const std::vector<std::string>& list) {
    writer.Add(static_cast<uint32_t>(list.size()));
    for (const std::string& item : list) {
        writer.Add(item);
    }
}

// The count comes from the message, so the loop also stops once the reader fails: a count of 5
// with two items present ends after a third, empty item. The caller's Complete() then rejects the
// message.
std::vector<std::string> ListOf(MessageReader& reader) {
    std::vector<std::string> list;
    const uint32_t count = reader.U32();
    for (uint32_t i = 0; i < count && reader.ok(); ++i) {
        list.push_back(reader.Text());
    }
    return list;
}

// A message header over one buffer, with room for one passed descriptor.
struct Packet {
    Packet(void* bytes, size_t size) : data{bytes, size} {
        header.msg_iov = &data;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof control;
    }
    // The header points at this object's own data and control, so a copy's header would still
    // point into the original.
    Packet(const Packet&) = delete;
    Packet& operator=(const Packet&) = delete;

    iovec data;
    // Aligned because the CMSG macros read it as a cmsghdr, and zeroed so that a failed recvmsg
    // leaves no entry that could pass for a descriptor.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr header{};
};

// Sends one message, with the descriptor unless it is -1; never raises SIGPIPE.
bool SendPacket(int socket, const std::string& message, int descriptor) {
    Packet packet(const_cast<char*>(message.data()), message.size());
    if (descriptor < 0) {
        packet.header.msg_control = nullptr;
        packet.header.msg_controllen = 0;
    } else {
        cmsghdr* passed = CMSG_FIRSTHDR(&packet.header);
        passed->cmsg_level = SOL_SOCKET;
        passed->cmsg_type = SCM_RIGHTS;
        passed->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(passed), &descriptor, sizeof(int));
    }
    while (true) {
        const ssize_t sent = sendmsg(socket, &packet.header, MSG_NOSIGNAL);
        if (sent >= 0) {
            return static_cast<size_t>(sent) == message.size();
        }
        if (errno != EINTR) {
            return false;
        }
    }
}

}  // namespace

MessageWriter& MessageWriter::Add(uint32_t value) {
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
    return *this;
}

MessageWriter& MessageWriter::Add(float value) {
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
    return *this;
}

MessageWriter& MessageWriter::Add(std::string_view text) {
    Add(static_cast<uint32_t>(text.size()));
    bytes_.append(text);
    return *this;
}

// rest_ only views the caller's bytes, so they must outlive the reader; Text() hands out copies.
// An empty input has no kind byte, so the reader starts out failed.
MessageReader::MessageReader(std::string_view bytes) {
    if (bytes.empty()) {
        ok_ = false;
        return;
    }
    kind_ = static_cast<MessageKind>(bytes.front());
    rest_ = bytes.substr(1);
}

// Takes all of size or nothing: with too few bytes left, *out is zeroed and ok_ cleared, after
// which later calls fail too, even for fields that would fit.
bool MessageReader::Take(void* out, size_t size) {
    if (!ok_ || rest_.size() < size) {
        ok_ = false;
        std::memset(out, 0, size);
        return false;
    }
    std::memcpy(out, rest_.data(), size);
    rest_.remove_prefix(size);
    return true;
}

uint32_t MessageReader::U32() {
    uint32_t value = 0;
    Take(&value, sizeof value);
    return value;
}

float MessageReader::F32() {
    float value = 0.0f;
    Take(&value, sizeof value);
    return value;
}

std::string MessageReader::Text() {
    const uint32_t size = U32();
    // The length is checked before anything is allocated: a length of 1000 with 10 bytes left
    // fails the reader instead of making a string.
    if (!ok_ || rest_.size() < size) {
        ok_ = false;
        return {};
    }
    std::string text(rest_.substr(0, size));
    rest_.remove_prefix(size);
    return text;
}

std::string EncodeJob(const WorkerJob& job) {
    MessageWriter writer(MessageKind::kJob);
    const EncoderJob& j = job.job;
    writer.Add(j.sourcePath).Add(j.outputPath).Add(j.options).Add(static_cast<uint32_t>(j.subtitleMode));
    writer.Add(j.subtitlePath).Add(static_cast<uint32_t>(j.subtitleBottomMargin));
    writer.Add(static_cast<uint32_t>(j.subtitleFontSize)).Add(static_cast<uint32_t>(j.codecThreads));
    // The writer has no 64-bit field, so the position goes as two halves, high first: 5000000000
    // is sent as 1 and 705032704.
    const auto resume = static_cast<uint64_t>(j.resumeMicroseconds);
    writer.Add(static_cast<uint32_t>(j.firstPiece)).Add(static_cast<uint32_t>(resume >> 32));
    writer.Add(static_cast<uint32_t>(resume & 0xFFFFFFFFu));
    writer.Add(job.programFolder).Add(static_cast<uint32_t>(job.background ? 1 : 0));
    writer.Add(static_cast<uint32_t>(job.logLevel));
    return writer.bytes();
}

bool DecodeJob(MessageReader& reader, WorkerJob* job) {
    EncoderJob& j = job->job;
    j.sourcePath = reader.Text();
    j.outputPath = reader.Text();
    j.options = reader.Text();
    j.subtitleMode = static_cast<int>(reader.U32());
    j.subtitlePath = reader.Text();
    j.subtitleBottomMargin = static_cast<int>(reader.U32());
    j.subtitleFontSize = static_cast<int>(reader.U32());
    j.codecThreads = static_cast<int>(reader.U32());
    j.firstPiece = static_cast<int>(reader.U32());
    // Read in a statement of its own, because the operands of | may be evaluated in either order
    // and the halves could be swapped. It is 64 bits wide so that the shift by 32 keeps its bits.
    const uint64_t resumeHigh = reader.U32();
    j.resumeMicroseconds = static_cast<int64_t>(resumeHigh << 32 | reader.U32());
    job->programFolder = reader.Text();
    job->background = reader.U32() != 0;
    job->logLevel = static_cast<int>(reader.U32());
    return reader.kind() == MessageKind::kJob && reader.Complete();
}

std::string EncodeProgress(const ProgressReport& report) {
    MessageWriter writer(MessageKind::kProgress);
    writer.Add(report.progress).Add(static_cast<uint32_t>(report.state)).Add(report.commandsDone);
    return writer.bytes();
}

// Does not look at the kind, so the caller must have chosen this decoder by reader.kind(). After a
// failure the missing fields are zero.
bool DecodeProgress(MessageReader& reader, ProgressReport* report) {
    report->progress = reader.F32();
    report->state = static_cast<int>(reader.U32());
    report->commandsDone = reader.U32();
    return reader.Complete();
}

std::string EncodeFiles(const FilesReport& report) {
    MessageWriter writer(MessageKind::kFiles);
    AddList(writer, report.newOutputs);
    AddList(writer, report.unfinished);
    return writer.bytes();
}

bool DecodeFiles(MessageReader& reader, FilesReport* report) {
    report->newOutputs = ListOf(reader);
    report->unfinished = ListOf(reader);
    return reader.Complete();
}

std::string EncodeEnd(const EndReport& report) {
    MessageWriter writer(MessageKind::kEnd);
    writer.Add(static_cast<uint32_t>(report.state)).Add(report.progress);
    writer.Add(static_cast<uint32_t>(report.shortfall.kind))
        .Add(static_cast<float>(report.shortfall.reached))
        .Add(static_cast<float>(report.shortfall.duration));
    writer.Add(static_cast<uint32_t>(report.takesAnotherJob ? 1 : 0));
    return writer.bytes();
}

bool DecodeEnd(MessageReader& reader, EndReport* report) {
    report->state = static_cast<int>(reader.U32());
    report->progress = reader.F32();
    const uint32_t kind = reader.U32();
    // A number above kNothing becomes kNone, so a kind numbered after kNothing would be lost here
    // unless the bound moves with it.
    report->shortfall.kind = kind <= static_cast<uint32_t>(ShortfallKind::kNothing) ? static_cast<ShortfallKind>(kind)
                                                                                     : ShortfallKind::kNone;
    report->shortfall.reached = reader.F32();
    report->shortfall.duration = reader.F32();
    report->takesAnotherJob = reader.U32() != 0;
    return reader.Complete();
}

std::string EncodeLaunched(const Launched& launched) {
    // bytes() refers into the temporary writer; returning by value copies the text before the
    // writer goes.
    return MessageWriter(MessageKind::kLaunched).Add(launched.pid).Add(launched.job).bytes();
}

bool DecodeLaunched(MessageReader& reader, Launched* launched) {
    launched->pid = reader.U32();
    launched->job = reader.U32();
    return reader.kind() == MessageKind::kLaunched && reader.Complete();
}

std::string EncodeText(std::string_view line) {
    MessageWriter writer(MessageKind::kText);
    // Cuts the line to 65520 bytes: with the kind byte and the 4-byte length the packet is at most
    // 65525, within the 65536 the receiver accepts.
    writer.Add(line.substr(0, kMaxMessage - 16));
    return writer.bytes();
}

std::string EncodeCommand(MessageKind kind) { return MessageWriter(kind).bytes(); }

std::string EncodeNumber(MessageKind kind, uint32_t number) { return MessageWriter(kind).Add(number).bytes(); }

bool DecodeNumber(MessageReader& reader, uint32_t* number) {
    *number = reader.U32();
    return reader.Complete();
}

bool SendMessage(int socket, const std::string& message) { return SendPacket(socket, message, -1); }

bool SendMessageWith(int socket, const std::string& message, int descriptor) {
    return SendPacket(socket, message, descriptor);
}

int ReceiveMessage(int socket, std::string* message) {
    int descriptor = -1;
    const int result = ReceiveMessageWith(socket, message, &descriptor);
    // The caller has no use for a descriptor, so one that came along is closed here rather than
    // leaked.
    if (descriptor >= 0) {
        close(descriptor);
    }
    return result;
}

// Only a result of 1 cuts *message to what arrived and may leave the caller a descriptor to close;
// otherwise *message keeps its full buffer size and is not to be read.
int ReceiveMessageWith(int socket, std::string* message, int* descriptor) {
    message->resize(kMaxMessage);
    *descriptor = -1;
    while (true) {
        // Built anew for each try, as recvmsg changes the header's lengths.
        Packet packet(message->data(), message->size());
        msghdr& header = packet.header;
        // With MSG_TRUNC the result is the packet's real length even when it did not fit, so an
        // over-long packet shows as more than kMaxMessage and is refused instead of being read cut
        // short.
        const ssize_t received = recvmsg(socket, &header, MSG_TRUNC | MSG_CMSG_CLOEXEC);
        for (cmsghdr* passed = CMSG_FIRSTHDR(&header); passed != nullptr; passed = CMSG_NXTHDR(&header, passed)) {
            if (passed->cmsg_level == SOL_SOCKET && passed->cmsg_type == SCM_RIGHTS &&
                passed->cmsg_len == CMSG_LEN(sizeof(int))) {
                std::memcpy(descriptor, CMSG_DATA(passed), sizeof(int));
            }
        }
        if (received > 0 && static_cast<size_t>(received) <= kMaxMessage) {
            message->resize(static_cast<size_t>(received));
            return 1;
        }
        if (received < 0 && errno == EINTR) {
            continue;
        }
        // A descriptor that came with no message of ours is not kept.
        if (*descriptor >= 0) {
            close(*descriptor);
            *descriptor = -1;
        }
        return received == 0 ? 0 : -1;
    }
}

}  // namespace vidmill::worker
