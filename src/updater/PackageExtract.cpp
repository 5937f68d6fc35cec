#include "PackageExtract.h"

#include "i18n/AsciiCase.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace vidmill {

namespace {

struct ReaderDeleter {
    void operator()(archive* reader) const { archive_read_free(reader); }
};
struct WriterDeleter {
    void operator()(archive* writer) const { archive_write_free(writer); }
};
using ArchivePtr = std::unique_ptr<archive, ReaderDeleter>;

constexpr size_t kReadBlock = 64 * 1024;
constexpr int kExtractFlags = ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                              ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS |
                              ARCHIVE_EXTRACT_SAFE_WRITES;

std::string ArchiveError(archive* handle, const char* fallback) {
    const char* text = archive_error_string(handle);
    return text != nullptr ? text : fallback;
}

ArchivePtr OpenArchive(const std::filesystem::path& file, std::string& error) {
    ArchivePtr reader(archive_read_new());
    if (!reader) {
        error = "out of memory";
        return nullptr;
    }
    archive_read_support_filter_all(reader.get());
    archive_read_support_format_zip(reader.get());
    archive_read_support_format_tar(reader.get());
    if (archive_read_open_filename(reader.get(), file.c_str(), kReadBlock) != ARCHIVE_OK) {
        error = ArchiveError(reader.get(), "cannot open the package");
        return nullptr;
    }
    return reader;
}

// Calls visit(reader, entry) for every entry until it returns false; false also for a
// package that cannot be read to its end.
template <typename Visit>
bool ForEachEntry(const std::filesystem::path& file, std::string& error, Visit visit) {
    const ArchivePtr reader = OpenArchive(file, error);
    if (!reader) {
        return false;
    }
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        if (!visit(reader.get(), entry)) {
            return false;
        }
    }
    if (status != ARCHIVE_EOF) {
        error = ArchiveError(reader.get(), "damaged package");
        return false;
    }
    return true;
}

// Entry names are UTF-8, as the program's own file names are; libarchive converts them
// by the character set of the locale, so this thread uses a UTF-8 one meanwhile.
class Utf8Names {
public:
    Utf8Names() : utf8_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {
        if (utf8_ != static_cast<locale_t>(nullptr)) {
            previous_ = uselocale(utf8_);
        }
    }
    ~Utf8Names() {
        if (utf8_ != static_cast<locale_t>(nullptr)) {
            uselocale(previous_);
            freelocale(utf8_);
        }
    }
    Utf8Names(const Utf8Names&) = delete;
    Utf8Names& operator=(const Utf8Names&) = delete;

private:
    locale_t utf8_;
    locale_t previous_ = static_cast<locale_t>(nullptr);
};

// Runs in the target folder and returns to the previous working folder at the end:
// the secure extraction flags judge paths relative to the working folder.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::filesystem::path& folder) {
        std::error_code ec;
        previous_ = std::filesystem::current_path(ec);
        if (!ec) {
            std::filesystem::current_path(folder, ec);
            entered_ = !ec;
        }
    }
    ~WorkingFolder() {
        std::error_code ec;
        if (entered_) {
            std::filesystem::current_path(previous_, ec);
        }
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;
    bool entered() const { return entered_; }

private:
    std::filesystem::path previous_;
    bool entered_ = false;
};

bool HasParentStep(const std::string& name) {
    for (const auto& part : std::filesystem::path(name)) {
        if (part == "..") {
            return true;
        }
    }
    return false;
}

// Entry names are written as they stand, so they may not step up at all.
bool IsEntryName(const std::string& name) {
    return !name.empty() && !std::filesystem::path(name).is_absolute() && !HasParentStep(name);
}

std::string EntryError(const char* name, const char* what) { return std::string(name ? name : "(no name)") + ": " + what; }

// What the check needs of an entry, kept so the package is read once for checking.
struct EntryInfo {
    std::string name;
    std::optional<std::string> hardlink;
    std::optional<std::string> symlink;
    mode_t type = 0;
};

// Symbolic links a path may not pass through: those of the package and those already
// in the program folder. Where a path through a link leads depends on the link's
// target rather than on the path's text, so such paths are refused.
class Links {
public:
    explicit Links(std::filesystem::path folder) : folder_(std::move(folder)) {}
    void Add(const std::string& name) { names_.insert(Normal(name)); }
    bool Contains(const std::string& normal) const {
        std::error_code ec;
        return names_.count(normal) != 0 || std::filesystem::is_symlink(folder_ / normal, ec);
    }

    // Whether the relative path stays inside the folder without passing through a
    // link; its last part may be a link only when lastMayBeLink.
    bool Reaches(const std::filesystem::path& path, bool lastMayBeLink) const {
        if (path.is_absolute()) {
            return false;
        }
        const std::vector<std::string> steps = Parts(path);
        std::vector<std::string> reached;
        for (size_t i = 0; i < steps.size(); ++i) {
            if (steps[i] == "..") {
                if (reached.empty()) {
                    return false;
                }
                reached.pop_back();
                continue;
            }
            reached.push_back(steps[i]);
            const bool last = i + 1 == steps.size();
            if ((!last || !lastMayBeLink) && Contains(Join(reached))) {
                return false;
            }
        }
        return true;
    }

private:
    // The parts of a path without empty ones and ".".
    static std::vector<std::string> Parts(const std::filesystem::path& path) {
        std::vector<std::string> parts;
        for (const auto& part : path) {
            if (!part.empty() && part != ".") {
                parts.push_back(part.string());
            }
        }
        return parts;
    }
    static std::string Join(const std::vector<std::string>& parts) {
        std::string joined;
        for (const std::string& part : parts) {
            joined += (joined.empty() ? "" : "/") + part;
        }
        return joined;
    }
    static std::string Normal(const std::string& name) { return Join(Parts(name)); }

    std::filesystem::path folder_;
    std::set<std::string> names_;
};

// Whether an entry may be written into the folder: a file, folder or link whose path,
// and whose link target, stay inside without passing through a link.
bool EntryAllowed(const EntryInfo& entry, const Links& links, std::string& error) {
    const char* name = entry.name.c_str();
    if (!IsEntryName(entry.name) || !links.Reaches(entry.name, true)) {
        error = EntryError(name, "lands outside the program folder");
        return false;
    }
    if (entry.hardlink) {
        // A hard link to a symbolic link is a copy of it in another folder, where its
        // target may point elsewhere.
        if (!IsEntryName(*entry.hardlink) || !links.Reaches(*entry.hardlink, false)) {
            error = EntryError(name, "links outside the program folder");
            return false;
        }
        return true;
    }
    switch (entry.type) {
    case AE_IFREG:
    case AE_IFDIR:
        return true;
    case AE_IFLNK: {
        // Judged from the link's folder, before any ".." is resolved.
        if (!entry.symlink || entry.symlink->empty() ||
            !links.Reaches(std::filesystem::path(entry.name).parent_path() / *entry.symlink, true)) {
            error = EntryError(name, "links outside the program folder");
            return false;
        }
        return true;
    }
    default:
        error = EntryError(name, "is not a file, folder or link");
        return false;
    }
}

// Whether the entry is, or lies under, one of the names a package may not carry.
bool IsReserved(const std::string& name, const std::vector<std::string>& reserved) {
    std::filesystem::path first;
    for (const auto& part : std::filesystem::path(name)) {
        if (!part.empty() && part != ".") {
            first = part;
            break;
        }
    }
    return std::any_of(reserved.begin(), reserved.end(),
                       [&first](const std::string& r) { return EqualsIgnoreCase(first.string(), r); });
}

std::string TooManyEntries(const ExtractLimits& limits) {
    return "the package has more than " + std::to_string(limits.entries) + " entries";
}

std::string TooManyBytes(const ExtractLimits& limits) {
    return "the package unpacks to more than " + std::to_string(limits.bytes) + " bytes";
}

bool CheckEntries(const std::filesystem::path& file, const std::filesystem::path& folder,
                  const std::vector<std::string>& reserved, const ExtractLimits& limits, std::string& error) {
    std::vector<EntryInfo> entries;
    Links links(folder);
    std::int64_t declared = 0;
    const bool read = ForEachEntry(file, error, [&](archive*, archive_entry* entry) {
        if (entries.size() >= limits.entries) {
            error = TooManyEntries(limits);
            return false;
        }
        if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0) {
            declared += std::min<std::int64_t>(archive_entry_size(entry), limits.bytes + 1);
            if (declared > limits.bytes) {
                error = TooManyBytes(limits);
                return false;
            }
        }
        const char* name = archive_entry_pathname(entry);
        const char* hardlink = archive_entry_hardlink(entry);
        const char* symlink = archive_entry_symlink(entry);
        if (name == nullptr) {
            error = "an entry has no name";
            return false;
        }
        if (IsReserved(name, reserved)) {
            error = EntryError(name, "may not come with a package");
            return false;
        }
        EntryInfo info{name, {}, {}, archive_entry_filetype(entry)};
        if (hardlink != nullptr) {
            info.hardlink = hardlink;
        } else if (info.type == AE_IFLNK) {
            links.Add(name);
            if (symlink != nullptr) {
                info.symlink = symlink;
            }
        }
        entries.push_back(std::move(info));
        return true;
    });
    return read && std::all_of(entries.begin(), entries.end(),
                               [&](const EntryInfo& entry) { return EntryAllowed(entry, links, error); });
}

// Copies an entry's bytes, counting them into unpacked; false once that passes the
// limit (a package may declare less than it holds).
bool CopyData(archive* reader, archive* writer, std::int64_t& unpacked, const ExtractLimits& limits,
              std::string& error) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    int status = ARCHIVE_OK;
    while ((status = archive_read_data_block(reader, &block, &size, &offset)) == ARCHIVE_OK) {
        unpacked += static_cast<std::int64_t>(size);
        if (unpacked > limits.bytes) {
            error = TooManyBytes(limits);
            return false;
        }
        if (archive_write_data_block(writer, block, size, offset) != ARCHIVE_OK) {
            return false;
        }
    }
    return status == ARCHIVE_EOF;
}

// Files are executable for everyone or for no one, folders open to all; only the owner
// writes, and no set-id or sticky bit is kept. Links keep theirs (they are not used).
void NormaliseMode(archive_entry* entry) {
    const mode_t type = archive_entry_filetype(entry);
    if (type == AE_IFDIR) {
        archive_entry_set_perm(entry, 0755);
    } else if (type == AE_IFREG || archive_entry_hardlink(entry) != nullptr) {
        archive_entry_set_perm(entry, (archive_entry_perm(entry) & 0111) != 0 ? 0755 : 0644);
    }
}

// What was written for an entry, checked again once the whole package is out.
struct WrittenEntry {
    std::string name;
    mode_t type = 0;       // 0 for a hard link: it only has to exist
    la_int64_t size = -1;  // -1 when the package does not say
};

WrittenEntry Written(archive_entry* entry) {
    if (archive_entry_hardlink(entry) != nullptr) {
        return {archive_entry_pathname(entry), 0, -1};
    }
    return {archive_entry_pathname(entry), archive_entry_filetype(entry),
            archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1};
}

bool WriteEntries(const std::filesystem::path& file, std::vector<WrittenEntry>& written, std::string& error,
                  const std::function<void()>& afterEntry, const ExtractLimits& limits) {
    std::int64_t unpacked = 0;
    const std::unique_ptr<archive, WriterDeleter> writer(archive_write_disk_new());
    if (!writer) {
        error = "out of memory";
        return false;
    }
    archive_write_disk_set_options(writer.get(), kExtractFlags);
    archive_write_disk_set_standard_lookup(writer.get());
    const bool complete = ForEachEntry(file, error, [&](archive* reader, archive_entry* entry) {
        NormaliseMode(entry);
        if (archive_write_header(writer.get(), entry) == ARCHIVE_OK &&
            CopyData(reader, writer.get(), unpacked, limits, error) &&
            archive_write_finish_entry(writer.get()) == ARCHIVE_OK) {
            written.push_back(Written(entry));
            if (afterEntry) {
                afterEntry();
            }
            return true;
        }
        if (unpacked > limits.bytes) {
            return false;
        }
        std::string why = ArchiveError(writer.get(), "");
        if (why.empty()) {
            why = ArchiveError(reader, "cannot be written");
        }
        error = EntryError(archive_entry_pathname(entry), why.c_str());
        return false;
    });
    return complete && archive_write_close(writer.get()) == ARCHIVE_OK;
}

// Every file and folder of the package stands in the folder as it was written: a later
// entry of the package did not replace it by something else.
bool VerifyWritten(const std::filesystem::path& folder, const std::vector<WrittenEntry>& written, std::string& error) {
    for (const WrittenEntry& entry : written) {
        std::error_code ec;
        const auto status = std::filesystem::symlink_status(folder / entry.name, ec);
        bool fits = std::filesystem::exists(status);
        if (entry.type == AE_IFDIR) {
            fits = std::filesystem::is_directory(status);
        } else if (entry.type == AE_IFREG) {
            fits = std::filesystem::is_regular_file(status) &&
                   (entry.size < 0 ||
                    std::filesystem::file_size(folder / entry.name, ec) == static_cast<std::uintmax_t>(entry.size));
        }
        if (!fits) {
            error = EntryError(entry.name.c_str(), "does not stand as packaged");
            return false;
        }
    }
    return true;
}

}  // namespace

bool ExtractPackage(const std::filesystem::path& archive, const std::filesystem::path& folder, std::string& error,
                    const std::function<void()>& afterEntry, const std::vector<std::string>& reserved,
                    const ExtractLimits& limits) {
    const Utf8Names names;
    const std::filesystem::path absolute = std::filesystem::absolute(archive);
    if (!CheckEntries(absolute, folder, reserved, limits, error)) {
        return false;
    }
    std::vector<WrittenEntry> written;
    {
        const WorkingFolder inFolder(folder);
        if (!inFolder.entered()) {
            error = "cannot enter " + folder.string();
            return false;
        }
        if (!WriteEntries(absolute, written, error, afterEntry, limits)) {
            return false;
        }
    }
    return VerifyWritten(folder, written, error);
}

}  // namespace vidmill
