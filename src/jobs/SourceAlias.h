#pragma once

#include <string>

namespace vidmill {

// The name under which the transcoder is given a job's source. An argument string
// cannot carry a double quote, so a source whose path holds one is opened here and
// named by its descriptor ("/proc/self/fd/N"), which stays open as long as this object.
class SourceAlias {
public:
    explicit SourceAlias(const std::string& source);
    ~SourceAlias();
    SourceAlias(const SourceAlias&) = delete;
    SourceAlias& operator=(const SourceAlias&) = delete;

    const std::string& path() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
};

}  // namespace vidmill
