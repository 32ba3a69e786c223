#include "editor/ui_scheme.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include <sys/stat.h>

namespace velto {
namespace {

struct MimeRow {
    const char* extension;
    const char* type;
};

constexpr MimeRow kMimeTypes[] = {
    {"css", "text/css"},          {"gif", "image/gif"},        {"htm", "text/html"},       {"html", "text/html"},
    {"ico", "image/x-icon"},      {"jpeg", "image/jpeg"},      {"jpg", "image/jpeg"},      {"js", "text/javascript"},
    {"json", "application/json"}, {"map", "application/json"}, {"mjs", "text/javascript"}, {"png", "image/png"},
    {"svg", "image/svg+xml"},     {"ttf", "font/ttf"},         {"txt", "text/plain"},      {"wasm", "application/wasm"},
    {"woff", "font/woff"},        {"woff2", "font/woff2"},
};

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool percentDecode(std::string_view in, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '%') {
            const int high = i + 1 < in.size() ? hexValue(in[i + 1]) : -1;
            const int low = i + 2 < in.size() ? hexValue(in[i + 2]) : -1;
            if (high < 0 || low < 0) return false;
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        if (c == '\0') return false;
        out += c;
    }
    return true;
}

bool hasParentComponent(const std::string& path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

std::string realPathOf(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string{};
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

const char* uiMimeType(std::string_view fileName) {
    const std::size_t slash = fileName.rfind('/');
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return "application/octet-stream";
    }
    std::string extension;
    for (char c : fileName.substr(dot + 1)) extension += lower(c);
    for (const MimeRow& row : kMimeTypes) {
        if (extension == row.extension) return row.type;
    }
    return "application/octet-stream";
}

std::string resolveUiFile(const std::string& root, std::string_view urlPath) {
    if (root.empty()) return {};
    std::string path;
    if (!percentDecode(urlPath, path)) return {};
    if (path.empty() || path == "/") path = "/index.html";
    if (path.front() != '/') path.insert(path.begin(), '/');
    if (hasParentComponent(path)) return {};

    const std::string realRoot = realPathOf(root);
    if (realRoot.empty()) return {};
    const std::string realFile = realPathOf(realRoot + path);
    // Inside means below the root and separated from it by a slash, so a
    // sibling folder whose name starts with the root's name stays outside.
    if (realFile.size() <= realRoot.size() + 1 || realFile.compare(0, realRoot.size(), realRoot) != 0 ||
        realFile[realRoot.size()] != '/') {
        return {};
    }
    return realFile;
}

bool serveUiRequest(const std::string& root, std::string_view urlPath, UiResponse& response) {
    const std::string file = resolveUiFile(root, urlPath);
    if (file.empty()) return false;
    struct stat info {};
    if (stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream body;
    body << in.rdbuf();
    if (in.bad()) return false;
    response.body = std::move(body).str();
    response.mimeType = uiMimeType(file);
    return true;
}

std::string uiPageAddress(std::string_view root) {
    std::uint64_t hash = 0x14650FB0739D0383ull;
    for (unsigned char byte : root) {
        hash ^= byte;
        hash *= 0x100000001B3ull;
    }
    char address[64];
    std::snprintf(address, sizeof address, "velto-ui://bundle-%016llx/index.html",
                  static_cast<unsigned long long>(hash));
    return address;
}

}  // namespace velto
