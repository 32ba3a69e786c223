// Zip extraction through libarchive, reading the archive from memory. Entries
// are written by our own code below one directory descriptor, component by
// component with O_NOFOLLOW, so that no entry can write outside the
// destination: absolute paths, ".." components and links of every kind are
// refused, as are entries other than files and folders, and the unpacked bytes
// and entry count are capped.
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "banks/hosted_platform.h"

namespace velto {

namespace {

struct ArchiveDeleter {
    void operator()(archive* handle) const { archive_read_free(handle); }
};

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

// Splits an entry path into its components; false for an absolute path, a
// ".." component or no component at all. "." and empty components are dropped.
bool safeComponents(const char* path, std::vector<std::string>& components) {
    components.clear();
    if (path == nullptr || path[0] == '/') return false;
    std::string part;
    for (const char* p = path;; ++p) {
        if (*p == '/' || *p == '\0') {
            if (part == "..") return false;
            if (!part.empty() && part != ".") components.push_back(part);
            part.clear();
            if (*p == '\0') break;
        } else if (*p == '\\') {
            return false;
        } else {
            part += *p;
        }
    }
    return !components.empty();
}

// Opens (creating when missing) each folder below `root` without following links.
Descriptor openFolders(int root, const std::vector<std::string>& components, std::size_t count) {
    Descriptor current(::dup(root));
    for (std::size_t i = 0; i < count && current.valid(); ++i) {
        if (::mkdirat(current.get(), components[i].c_str(), 0755) != 0 && errno != EEXIST) return Descriptor();
        current =
            Descriptor(::openat(current.get(), components[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return current;
}

bool writeAll(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

bool extractFile(archive* reader, int folder, const std::string& name, std::uint64_t& budget) {
    Descriptor file(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!file.valid()) return false;
    char buffer[65536];
    for (;;) {
        const la_ssize_t got = archive_read_data(reader, buffer, sizeof buffer);
        if (got == 0) return true;
        if (got < 0 || static_cast<std::uint64_t>(got) > budget) return false;
        budget -= static_cast<std::uint64_t>(got);
        if (!writeAll(file.get(), buffer, static_cast<std::size_t>(got))) return false;
    }
}

bool extractEntry(archive* reader, archive_entry* entry, int root, std::uint64_t& budget) {
    if (archive_entry_hardlink(entry) != nullptr || archive_entry_symlink(entry) != nullptr) return false;
    std::vector<std::string> components;
    if (!safeComponents(archive_entry_pathname(entry), components)) return false;
    const mode_t type = archive_entry_filetype(entry);
    if (type == AE_IFDIR) return openFolders(root, components, components.size()).valid();
    if (type != AE_IFREG) return false;
    if (archive_entry_size_is_set(entry) && static_cast<std::uint64_t>(archive_entry_size(entry)) > budget)
        return false;
    const Descriptor folder = openFolders(root, components, components.size() - 1);
    return folder.valid() && extractFile(reader, folder.get(), components.back(), budget);
}

}  // namespace

bool unpackZipArchive(const std::vector<std::uint8_t>& archiveBytes, const std::string& destination,
                      const HostedFetchLimits& limits) {
    std::unique_ptr<archive, ArchiveDeleter> reader(archive_read_new());
    if (!reader) return false;
    archive_read_support_format_zip(reader.get());
    if (archive_read_open_memory(reader.get(), archiveBytes.data(), archiveBytes.size()) != ARCHIVE_OK) return false;
    const Descriptor root(::open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!root.valid()) return false;
    std::uint64_t budget = limits.maxUnpackedBytes;
    std::uint64_t entries = 0;
    for (;;) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) return true;
        if ((status != ARCHIVE_OK && status != ARCHIVE_WARN) || ++entries > limits.maxArchiveEntries) return false;
        if (!extractEntry(reader.get(), entry, root.get(), budget)) return false;
    }
}

}  // namespace velto
