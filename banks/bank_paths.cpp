/*
 * Reads bank files and handles the paths found in bank documents: a chunked whole-file reader, a
 * join of a base folder with a relative path, and a check that a relative path stays inside the
 * bank folder.
 */
#include "banks/bank_paths.h"

#include <cstdio>

namespace velto {

// Reads 64 KiB chunks until a short read, then lets ferror tell end of file from a read error; on
// error the partial bytes are dropped.
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::uint8_t chunk[65536];
    bool ok = true;
    for (;;) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (got < sizeof chunk) {
            // A directory opens on Linux but fails its first read.
            ok = std::ferror(file) == 0;
            break;
        }
    }
    std::fclose(file);
    if (!ok) bytes.clear();
    return ok;
}

std::string joinPath(const std::string& base, const std::string& relative) {
    if (relative.empty()) return base;
    if (relative.front() == '/' || base.empty()) return relative;
    if (base.back() == '/') return base + relative;
    return base + "/" + relative;
}

bool pathIsContained(const std::string& relative) {
    if (relative.empty() || relative.front() == '/') return false;
    if (relative.find('\\') != std::string::npos) return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = relative.find('/', start);
        const std::size_t end = slash == std::string::npos ? relative.size() : slash;
        // Only a segment that is exactly ".." fails: "a/../b" fails, while "a/..b", "./a" and "a/"
        // pass, the last with an empty final segment.
        if (relative.compare(start, end - start, "..") == 0) return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

}  // namespace velto
