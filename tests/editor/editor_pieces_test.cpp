// The editor's small rules: sizes, deliveries and the manifest's facts.
#include <gtest/gtest.h>

#include <cstring>

#include "controller/ui_bundle.h"
#include "editor/helper_channel.h"
#include "editor/page_delivery.h"
#include "editor/web_view_plug_view.h"

namespace velto {
namespace {

using Steinberg::ViewRect;

// Each case clamps the width into 480..1400 and the height into 360..1100 while left and top stay
// where they were. For example (10,20,110,120) is 100 by 100, so it is raised to 480 by 360,
// giving right 10+480=490 and bottom 20+360=380. The last case has right below left, a width of
// -40, and it is still raised to the minimum, giving right 530.
TEST(EditorSize, ClampsToTheSupportedRangeKeepingTheOrigin) {
    struct Case {
        ViewRect in;
        ViewRect out;
    } cases[] = {
        {ViewRect(0, 0, 100, 100), ViewRect(0, 0, 480, 360)},
        {ViewRect(0, 0, 2000, 2000), ViewRect(0, 0, 1400, 1100)},
        {ViewRect(10, 20, 110, 120), ViewRect(10, 20, 490, 380)},
        {ViewRect(0, 0, 800, 600), ViewRect(0, 0, 800, 600)},
        {ViewRect(50, 50, 10, 10), ViewRect(50, 50, 530, 410)},
    };
    // The loop takes each case by reference because clampEditorRect rewrites c.in in place, and
    // the checks then read that same rect back.
    for (Case& c : cases) {
        clampEditorRect(c.in);
        EXPECT_EQ(c.in.left, c.out.left);
        EXPECT_EQ(c.in.top, c.out.top);
        EXPECT_EQ(c.in.right, c.out.right);
        EXPECT_EQ(c.in.bottom, c.out.bottom);
    }
}

TEST(PageDelivery, ControlBytesInStringsAreEscapedAndNothingElseChanges) {
    EXPECT_EQ(escapeControlBytesInStrings("{\"host\":\"A\nB\tC\"}"), "{\"host\":\"A\\u000aB\\u0009C\"}");
    // Escapes the writer made stay as they are, an escaped quote included.
    EXPECT_EQ(escapeControlBytesInStrings("{\"a\":\"q\\\"\x01\",\"b\":\"\\\\\"}"),
              "{\"a\":\"q\\\"\\u0001\",\"b\":\"\\\\\"}");
    // Text whose strings hold no control bytes comes back byte for byte.
    EXPECT_EQ(escapeControlBytesInStrings("[1,2,{\"x\":true}]"), "[1,2,{\"x\":true}]");
    // The script tests window.veltoHost before calling _deliver, so on a page that lacks the
    // object the script does nothing instead of throwing.
    EXPECT_EQ(pageDeliveryScript("{}"), "window.veltoHost && window.veltoHost._deliver({});");
}

TEST(LineSplitter, HandsOutWholeLinesAcrossPieces) {
    LineSplitter splitter;
    std::vector<std::string> lines;
    auto keep = [&](std::string_view line) { lines.emplace_back(line); };
    auto feed = [&](const char* text) { splitter.feed(text, std::strlen(text), keep); };
    // This first piece holds no line feed, so nothing is handed out and the text waits inside the
    // splitter for the piece that ends the line.
    feed("M {\"a\"");
    EXPECT_TRUE(lines.empty());
    // This piece finishes the held line and adds a whole "P" line. The trailing "L x" has no line
    // feed yet, so it stays held.
    feed(":1}\nP\nL x");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "M {\"a\":1}");
    EXPECT_EQ(lines[1], "P");
    // A lone line feed is enough to release the held "L x".
    feed("\n");
    EXPECT_EQ(lines.back(), "L x");
}

// Only the string value of a top-level key is read. A nested key and a number value both leave out
// empty, and a string value that equals the key's name is not taken for the key. An escaped quote
// ends the value, so "a\"b" reads as "a".
TEST(UiManifest, ReadsTopLevelStringsWithinTheirCapacity) {
    char out[64];
    uiManifestString(R"({"buildTime":"2026-01-01T00:00:00Z","sha256":"abc"})", "buildTime", out, sizeof out);
    EXPECT_STREQ(out, "2026-01-01T00:00:00Z");
    uiManifestString(R"({"nested":{"buildTime":"x"}})", "buildTime", out, sizeof out);
    EXPECT_STREQ(out, "");
    uiManifestString(R"({"buildTime" : 12})", "buildTime", out, sizeof out);
    EXPECT_STREQ(out, "");
    uiManifestString(R"({"note":"buildTime","buildTime":"y"})", "buildTime", out, sizeof out);
    EXPECT_STREQ(out, "y");
    uiManifestString(R"({"buildTime":"a\"b"})", "buildTime", out, sizeof out);
    EXPECT_STREQ(out, "a");

    // With a 64-byte buffer, a 62-character value is kept whole. A 63-character value is refused
    // outright and leaves an empty string, not a shortened one.
    const std::string kept(62, 'r');
    const std::string dropped(63, 'r');
    uiManifestString("{\"sourceRevision\":\"" + kept + "\"}", "sourceRevision", out, sizeof out);
    EXPECT_EQ(std::string(out), kept);
    uiManifestString("{\"sourceRevision\":\"" + dropped + "\"}", "sourceRevision", out, sizeof out);
    EXPECT_STREQ(out, "");
}

}  // namespace
}  // namespace velto
