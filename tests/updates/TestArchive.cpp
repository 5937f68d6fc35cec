/*
 * Writes small zip and tar archives with libarchive from a list of items and returns the finished
 * file's bytes. Each item passes through one entry object: name, type, permissions and size or
 * link target first, then the header, then the data. DeclareTarSize works on such bytes
 * afterwards, making a tar header claim another size.
 */
#include "TestArchive.h"

#include "TempDir.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace vidmill::test {

namespace {

struct WriterDeleter {
    void operator()(archive* writer) const { archive_write_free(writer); }
};
struct EntryDeleter {
    void operator()(archive_entry* entry) const { archive_entry_free(entry); }
};

}  // namespace

const char* FormatName(ArchiveFormat format) {
    switch (format) {
    case ArchiveFormat::kZip:
        return "zip";
    case ArchiveFormat::kTarGz:
        return "tar_gz";
    case ArchiveFormat::kTar:
        break;
    }
    return "tar";
}

void PrintTo(ArchiveFormat format, std::ostream* out) { *out << FormatName(format); }

std::string WriteArchive(const std::filesystem::path& file, ArchiveFormat format, const std::vector<ArchiveItem>& items) {
    const std::unique_ptr<archive, WriterDeleter> writer(archive_write_new());
    if (format == ArchiveFormat::kZip) {
        archive_write_set_format_zip(writer.get());
        // Names are stored as UTF-8 and flagged so, as common zip tools do.
        archive_write_set_options(writer.get(), "hdrcharset=UTF-8");
    } else {
        // This format adds extended headers only where a plain tar header is not enough, so short
        // names stand at the start of their own header block, where DeclareTarSize looks for them.
        archive_write_set_format_pax_restricted(writer.get());
        if (format == ArchiveFormat::kTarGz) {
            archive_write_add_filter_gzip(writer.get());
        }
    }
    if (archive_write_open_filename(writer.get(), file.c_str()) != ARCHIVE_OK) {
        throw std::runtime_error("cannot write " + file.string());
    }
    for (const ArchiveItem& item : items) {
        const std::unique_ptr<archive_entry, EntryDeleter> entry(archive_entry_new());
        if (format == ArchiveFormat::kZip) {
            archive_entry_set_pathname_utf8(entry.get(), item.name.c_str());
        } else {
            archive_entry_set_pathname(entry.get(), item.name.c_str());
        }
        switch (item.kind) {
        case ArchiveItem::kFile:
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_perm(entry.get(), 0644);
            // The size has to be known before the header is written, as the header carries it.
            archive_entry_set_size(entry.get(), static_cast<la_int64_t>(item.content.size()));
            break;
        case ArchiveItem::kFolder:
            archive_entry_set_filetype(entry.get(), AE_IFDIR);
            archive_entry_set_perm(entry.get(), 0755);
            break;
        case ArchiveItem::kSymlink:
            archive_entry_set_filetype(entry.get(), AE_IFLNK);
            archive_entry_set_perm(entry.get(), 0777);
            archive_entry_set_symlink(entry.get(), item.content.c_str());
            break;
        case ArchiveItem::kHardlink:
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_perm(entry.get(), 0644);
            archive_entry_set_hardlink(entry.get(), item.content.c_str());
            break;
        }
        // Zero keeps the default set above for the kind, so a mode of 0 cannot be asked for.
        if (item.mode != 0) {
            archive_entry_set_perm(entry.get(), item.mode);
        }
        archive_write_header(writer.get(), entry.get());
        if (item.kind == ArchiveItem::kFile && !item.content.empty()) {
            archive_write_data(writer.get(), item.content.data(), item.content.size());
        }
    }
    // Closing writes the end of the archive and flushes it; read back earlier, the file would be
    // incomplete.
    archive_write_close(writer.get());
    return ReadFileBytes(file);
}

std::string DeclareTarSize(std::string tar, const std::string& name, std::uint64_t size) {
    constexpr size_t kBlock = 512, kSizeField = 124, kSumField = 148;
    for (size_t at = 0; at + kBlock <= tar.size(); at += kBlock) {
        // Comparing one character more takes in the terminating NUL, so "huge.bin" does not match
        // "huge.bin2".
        if (tar.compare(at, name.size() + 1, name.c_str(), name.size() + 1) != 0) {
            continue;
        }
        // Eleven octal digits and a NUL fill the 12-byte field, which holds sizes up to 8 GiB
        // minus 1.
        std::snprintf(&tar[at + kSizeField], 12, "%011llo", static_cast<unsigned long long>(size));
        // The tar checksum is defined over the header with its own field read as eight spaces, so
        // these must be in place before summing.
        tar.replace(at + kSumField, 8, 8, ' ');
        unsigned sum = 0;
        for (size_t i = 0; i < kBlock; ++i) {
            sum += static_cast<unsigned char>(tar[at + i]);
        }
        // Six digits are enough, since 512 * 255 = 130560 is 377000 in octal. They take bytes 0 to
        // 5, the NUL byte 6, and byte 7 keeps its space, as the format wants.
        std::snprintf(&tar[at + kSumField], 8, "%06o", sum);
        return tar;
    }
    throw std::runtime_error("no entry " + name);
}

}  // namespace vidmill::test
