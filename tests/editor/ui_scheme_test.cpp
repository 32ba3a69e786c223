// The "velto-ui" scheme serves the UI folder and nothing outside it.
#include "editor/ui_scheme.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace velto {
namespace {

namespace fs = std::filesystem;

class UiSchemeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name carries the process id, and remove_all first clears anything left from
        // an earlier run with the same id.
        base = fs::temp_directory_path() / ("velto-ui-scheme-" + std::to_string(getpid()));
        fs::remove_all(base);
        root = base / "ui";
        fs::create_directories(root / "app");
        // The sibling folder's name starts with the root's name, so a check that only compares
        // string prefixes would wrongly let it through.
        fs::create_directories(base / "ui-sibling");
        write(root / "index.html", "<!doctype html>");
        write(root / "app" / "main.js", "1;");
        write(root / "STYLE.CSS", "body{}");
        write(root / "data.bin", "x");
        write(base / "secret.txt", "secret");
        write(base / "ui-sibling" / "a.txt", "sibling");
        // The two links sit inside the root but point outside it, one at the parent folder and one
        // at a file. A path through them looks inside the root but resolves outside.
        fs::create_directory_symlink(base, root / "escape");
        fs::create_symlink(base / "secret.txt", root / "secret-link.txt");
    }
    void TearDown() override { fs::remove_all(base); }

    // The temporary stream closes at the end of the statement, so each file is complete before the
    // next step.
    static void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

    fs::path base;
    fs::path root;
};

// An empty path and "/" both serve index.html. %6D is the escape for 'm', so it decodes to
// main.js. The type comes from the extension regardless of case, an unknown extension gets
// octet-stream, and a "." segment is accepted.
TEST_F(UiSchemeTest, ServesFilesInsideTheRootWithTheirTypes) {
    struct Case {
        const char* path;
        const char* body;
        const char* mime;
    } cases[] = {
        {"", "<!doctype html>", "text/html"},
        {"/", "<!doctype html>", "text/html"},
        {"/index.html", "<!doctype html>", "text/html"},
        {"/app/main.js", "1;", "text/javascript"},
        {"/app/%6Dain.js", "1;", "text/javascript"},
        {"/STYLE.CSS", "body{}", "text/css"},
        {"/data.bin", "x", "application/octet-stream"},
        {"/app/./main.js", "1;", "text/javascript"},
    };
    for (const Case& c : cases) {
        UiResponse response;
        ASSERT_TRUE(serveUiRequest(root.string(), c.path, response)) << c.path;
        EXPECT_EQ(response.body, c.body) << c.path;
        EXPECT_STREQ(response.mimeType, c.mime) << c.path;
    }
}

// Each path is refused whether it leaves the root by parent steps, by escaped dots or slashes, by
// a link, or by sharing only a name prefix, and also when it is no regular file or carries a NUL
// or a broken escape.
TEST_F(UiSchemeTest, RefusesEverythingThatLeavesTheRootOrIsNoFile) {
    const char* refused[] = {
        "/../secret.txt",         // plain parent step
        "/app/../../secret.txt",  // parent step after a folder
        "/%2e%2e/secret.txt",     // encoded dots
        "/..%2Fsecret.txt",       // encoded slash
        "/app%2F..%2F..%2Fsecret.txt",
        "/escape/secret.txt",    // a link to a folder outside
        "/secret-link.txt",      // a link to a file outside
        "/../ui-sibling/a.txt",  // a sibling whose name starts like the root's
        "/missing.html",         // no such file
        "/app",                  // a folder
        "/index.html%00.png",    // an embedded NUL
        "/bad%zzescape",         // a broken escape
    };
    for (const char* path : refused) {
        UiResponse response;
        EXPECT_FALSE(serveUiRequest(root.string(), path, response)) << path;
    }
    UiResponse response;
    // An empty root and a root that does not exist are both refused, even for a file name that
    // would otherwise be served.
    EXPECT_FALSE(serveUiRequest("", "/index.html", response));
    EXPECT_FALSE(serveUiRequest((base / "nowhere").string(), "/index.html", response));
}

TEST(UiMimeType, CoversTheTableCaseInsensitively) {
    const std::pair<const char*, const char*> cases[] = {
        {"a.css", "text/css"},
        {"a.gif", "image/gif"},
        {"a.htm", "text/html"},
        {"a.HTML", "text/html"},
        {"a.ico", "image/x-icon"},
        {"a.jpeg", "image/jpeg"},
        {"a.jpg", "image/jpeg"},
        {"a.js", "text/javascript"},
        {"a.json", "application/json"},
        {"a.map", "application/json"},
        {"a.mjs", "text/javascript"},
        {"a.png", "image/png"},
        {"a.svg", "image/svg+xml"},
        {"a.ttf", "font/ttf"},
        {"a.txt", "text/plain"},
        {"a.wasm", "application/wasm"},
        {"a.woff", "font/woff"},
        {"a.woff2", "font/woff2"},
        {"a.exe", "application/octet-stream"},
        {"dir.d/noext", "application/octet-stream"},
    };
    // The extension lookup ignores case. A dot only in a folder name counts as no extension, which
    // gives octet-stream.
    for (const auto& [name, mime] : cases) EXPECT_STREQ(uiMimeType(name), mime) << name;
}

// The label comes only from the root path: the same root always gives the same address, and a
// different root gives a different one.
TEST(UiPageAddress, OneLabelPerRoot) {
    const std::string a = uiPageAddress("/a/Contents/Resources/ui");
    EXPECT_EQ(a, uiPageAddress("/a/Contents/Resources/ui"));
    EXPECT_NE(a, uiPageAddress("/b/Contents/Resources/ui"));
    EXPECT_EQ(a.rfind("velto-ui://bundle-", 0), 0u);
    // Comparing against a sample with 16 hex digits makes the label fixed in width.
    EXPECT_EQ(a.size(), std::string("velto-ui://bundle-0123456789abcdef/index.html").size());
    // FNV-1a from the basis over no bytes is the basis itself.
    EXPECT_EQ(uiPageAddress(""), "velto-ui://bundle-14650fb0739d0383/index.html");
}

}  // namespace
}  // namespace velto
