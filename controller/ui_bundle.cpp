#include "controller/ui_bundle.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace velto {
namespace {

constexpr std::size_t kManifestLimit = 1048576;

// <bundle>/Contents/x86_64-linux/<binary> becomes <bundle>/Contents/Resources/ui.
std::filesystem::path uiFolderBesideImage(const std::string& imagePath) {
    return std::filesystem::path(imagePath).parent_path().parent_path() / "Resources" / "ui";
}

std::string readManifestText(const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return {};
    std::string text;
    char piece[4096];
    std::size_t got = 0;
    while ((got = std::fread(piece, 1, sizeof piece, file)) > 0) {
        text.append(piece, got);
        if (text.size() > kManifestLimit) {
            text.clear();
            break;
        }
    }
    std::fclose(file);
    return text;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// An opening quote is escaped when an odd number of backslashes precede it.
bool escapedAt(std::string_view json, std::size_t at) {
    std::size_t slashes = 0;
    while (at > slashes && json[at - slashes - 1] == '\\') ++slashes;
    return slashes % 2 == 1;
}

// With `at` on the opening quote of a matched key: the value's text, or
// false when the key is not followed by a colon (an ordinary string then).
// `ended` reports a malformed member that ends the scan.
bool readMemberValue(std::string_view json, std::size_t at, std::size_t keyLength, std::string_view& value,
                     bool& ended) {
    std::size_t i = at + keyLength;
    while (i < json.size() && isSpace(json[i])) ++i;
    if (i >= json.size() || json[i] != ':') return false;
    ++i;
    while (i < json.size() && isSpace(json[i])) ++i;
    if (i >= json.size() || json[i] != '"') {
        ended = true;
        return false;
    }
    const std::size_t start = ++i;
    while (i < json.size() && json[i] != '"' && json[i] != '\\') ++i;
    if (i >= json.size()) {
        ended = true;
        return false;
    }
    value = json.substr(start, i - start);
    return true;
}

}  // namespace

std::string imagePathOf(const void* address) {
    if (address == nullptr) return {};
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr || info.dli_fname[0] == '\0') return {};
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(info.dli_fname, error);
    return error ? std::string{} : path.lexically_normal().string();
}

std::string uiRootForImageAddress(const void* address) {
    const std::string image = imagePathOf(address);
    if (image.empty()) return {};
    const std::filesystem::path root = uiFolderBesideImage(image).lexically_normal();
    std::error_code error;
    if (!std::filesystem::is_directory(root, error)) return {};
    return root.string();
}

std::string pluginUiRoot() { return uiRootForImageAddress(reinterpret_cast<const void*>(&pluginUiRoot)); }

UiBundleFacts readUiBundleFacts() {
    UiBundleFacts facts;
    const std::string image = imagePathOf(reinterpret_cast<const void*>(&readUiBundleFacts));
    if (image.empty()) return facts;
    const std::string text = readManifestText(uiFolderBesideImage(image) / "manifest.json");
    if (text.empty()) return facts;
    uiManifestString(text, "buildTime", facts.buildTime, sizeof facts.buildTime);
    uiManifestString(text, "sourceRevision", facts.sourceRevision, sizeof facts.sourceRevision);
    uiManifestString(text, "sha256", facts.sha256, sizeof facts.sha256);
    return facts;
}

const UiBundleFacts& uiBundleFacts() {
    static const UiBundleFacts facts = readUiBundleFacts();
    return facts;
}

void uiManifestString(std::string_view json, const char* key, char* out, std::size_t capacity) {
    if (out == nullptr || capacity == 0) return;
    out[0] = '\0';
    const std::string quotedKey = std::string("\"") + key + "\"";
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '"' && !escapedAt(json, i)) inString = false;
            continue;
        }
        if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            if (depth == 0) return;
            --depth;
        } else if (c == '"') {
            if (depth == 1 && json.compare(i, quotedKey.size(), quotedKey) == 0) {
                std::string_view value;
                bool ended = false;
                if (readMemberValue(json, i, quotedKey.size(), value, ended)) {
                    if (value.size() >= capacity - 1) return;
                    std::memcpy(out, value.data(), value.size());
                    out[value.size()] = '\0';
                    return;
                }
                if (ended) return;
            }
            inString = true;
        }
    }
}

}  // namespace velto

extern "C" const char* veltoPluginUiRootForDiagnostics() {
    static std::string root;
    root = velto::pluginUiRoot();
    return root.c_str();
}
