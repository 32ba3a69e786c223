// The rules of the "velto-ui" scheme: which file of the UI folder a request
// path names, and the type it is served as. Pure file-system code, so the
// helper program serves exactly what the tests check.
#pragma once

#include <string>
#include <string_view>

namespace velto {

// The MIME type for a file name's lower-cased extension; any other extension,
// or none, is "application/octet-stream".
const char* uiMimeType(std::string_view fileName);

// The file a request's URL path names inside `root`, or "" when it must be
// refused. The path is percent-decoded first (an encoded ".." or "/" counts as
// written plainly); "" and "/" mean "/index.html"; a ".." component, a NUL
// byte or a broken escape refuse the request; and the file, with every link
// resolved, must lie inside the root's own resolved path.
std::string resolveUiFile(const std::string& root, std::string_view urlPath);

struct UiResponse {
    std::string body;
    const char* mimeType = nullptr;
};

// Serves one request: false when it is refused or the file cannot be read
// (missing, a folder, unreadable); the helper then fails the request.
bool serveUiRequest(const std::string& root, std::string_view urlPath, UiResponse& response);

// The page's address for a UI root: "velto-ui://bundle-<16 hex digits>/index.html",
// the label a 64-bit FNV-1a hash of the root's bytes from the basis
// 0x14650FB0739D0383, so one root always loads under one origin.
std::string uiPageAddress(std::string_view root);

}  // namespace velto
