#include "PackageExtract.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

#include <memory>
#include <system_error>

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

// A relative path that stays inside the folder it is taken from.
bool IsContainedPath(const std::string& name) {
    const std::filesystem::path path(name);
    if (name.empty() || path.is_absolute()) {
        return false;
    }
    int depth = 0;
    for (const auto& part : path) {
        if (part == "..") {
            if (--depth < 0) {
                return false;
            }
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
    }
    return true;
}

bool HasParentStep(const std::string& name) {
    for (const auto& part : std::filesystem::path(name)) {
        if (part == "..") {
            return true;
        }
    }
    return false;
}

// Entry names are written as they stand, so they may not step up at all.
bool IsEntryName(const std::string& name) { return IsContainedPath(name) && !HasParentStep(name); }

std::string EntryError(const char* name, const char* what) { return std::string(name ? name : "(no name)") + ": " + what; }

// Whether an entry may be written into the folder: a file, folder or link whose path,
// and whose link target, stay inside.
bool EntryAllowed(archive_entry* entry, std::string& error) {
    const char* name = archive_entry_pathname(entry);
    if (name == nullptr || !IsEntryName(name)) {
        error = EntryError(name, "lands outside the program folder");
        return false;
    }
    if (const char* hardlink = archive_entry_hardlink(entry)) {
        if (!IsEntryName(hardlink)) {
            error = EntryError(name, "links outside the program folder");
            return false;
        }
        return true;
    }
    switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
    case AE_IFDIR:
        return true;
    case AE_IFLNK: {
        const char* target = archive_entry_symlink(entry);
        const std::filesystem::path resolved = std::filesystem::path(name).parent_path() / (target ? target : "");
        if (target == nullptr || *target == '/' || !IsContainedPath(resolved.string())) {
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

bool CheckEntries(const std::filesystem::path& file, std::string& error) {
    return ForEachEntry(file, error, [&](archive*, archive_entry* entry) { return EntryAllowed(entry, error); });
}

bool CopyData(archive* reader, archive* writer) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    int status = ARCHIVE_OK;
    while ((status = archive_read_data_block(reader, &block, &size, &offset)) == ARCHIVE_OK) {
        if (archive_write_data_block(writer, block, size, offset) != ARCHIVE_OK) {
            return false;
        }
    }
    return status == ARCHIVE_EOF;
}

bool WriteEntries(const std::filesystem::path& file, std::string& error) {
    const std::unique_ptr<archive, WriterDeleter> writer(archive_write_disk_new());
    if (!writer) {
        error = "out of memory";
        return false;
    }
    archive_write_disk_set_options(writer.get(), kExtractFlags);
    archive_write_disk_set_standard_lookup(writer.get());
    const bool written = ForEachEntry(file, error, [&](archive* reader, archive_entry* entry) {
        if (archive_write_header(writer.get(), entry) == ARCHIVE_OK && CopyData(reader, writer.get()) &&
            archive_write_finish_entry(writer.get()) == ARCHIVE_OK) {
            return true;
        }
        std::string why = ArchiveError(writer.get(), "");
        if (why.empty()) {
            why = ArchiveError(reader, "cannot be written");
        }
        error = EntryError(archive_entry_pathname(entry), why.c_str());
        return false;
    });
    return written && archive_write_close(writer.get()) == ARCHIVE_OK;
}

}  // namespace

bool ExtractPackage(const std::filesystem::path& archive, const std::filesystem::path& folder, std::string& error) {
    const Utf8Names names;
    const std::filesystem::path absolute = std::filesystem::absolute(archive);
    if (!CheckEntries(absolute, error)) {
        return false;
    }
    const WorkingFolder inFolder(folder);
    if (!inFolder.entered()) {
        error = "cannot enter " + folder.string();
        return false;
    }
    return WriteEntries(absolute, error);
}

}  // namespace vidmill
