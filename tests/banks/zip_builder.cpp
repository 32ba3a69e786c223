#include "zip_builder.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstdlib>

namespace velto::test {

namespace {

la_ssize_t appendBytes(archive*, void* user, const void* bytes, size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(user);
    const auto* begin = static_cast<const std::uint8_t*>(bytes);
    out->insert(out->end(), begin, begin + length);
    return static_cast<la_ssize_t>(length);
}

void addEntry(archive* writer, const ZipEntry& entry) {
    archive_entry* header = archive_entry_new();
    archive_entry_set_pathname(header, entry.path.c_str());
    archive_entry_set_perm(header, 0644);
    switch (entry.kind) {
        case ZipEntry::kFile:
            archive_entry_set_filetype(header, AE_IFREG);
            archive_entry_set_size(header, static_cast<la_int64_t>(entry.content.size()));
            break;
        case ZipEntry::kFolder: archive_entry_set_filetype(header, AE_IFDIR); break;
        case ZipEntry::kSymlink:
            archive_entry_set_filetype(header, AE_IFLNK);
            archive_entry_set_symlink(header, entry.content.c_str());
            break;
        case ZipEntry::kHardlink:
            archive_entry_set_filetype(header, AE_IFREG);
            archive_entry_set_hardlink(header, entry.content.c_str());
            break;
    }
    if (archive_write_header(writer, header) != ARCHIVE_OK) std::abort();
    if (entry.kind == ZipEntry::kFile && !entry.content.empty())
        archive_write_data(writer, entry.content.data(), entry.content.size());
    archive_entry_free(header);
}

}  // namespace

std::vector<std::uint8_t> zipArchive(const std::vector<ZipEntry>& entries) {
    std::vector<std::uint8_t> out;
    archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    archive_write_set_bytes_in_last_block(writer, 1);
    if (archive_write_open(writer, &out, nullptr, appendBytes, nullptr) != ARCHIVE_OK) std::abort();
    for (const ZipEntry& entry : entries) addEntry(writer, entry);
    archive_write_close(writer);
    archive_write_free(writer);
    return out;
}

}  // namespace velto::test
