// Zip archives written in memory with libarchive, hostile ones included:
// entries may carry any path, links and any size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velto::test {

struct ZipEntry {
    enum Kind { kFile, kFolder, kSymlink, kHardlink } kind = kFile;
    std::string path;
    std::string content;  // file bytes, or the link target
};

std::vector<std::uint8_t> zipArchive(const std::vector<ZipEntry>& entries);

}  // namespace velto::test
