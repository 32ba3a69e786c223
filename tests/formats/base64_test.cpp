#include "formats/base64.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::string encode(const Bytes& bytes) {
    std::string text;
    base64Append(text, bytes.data(), bytes.size());
    return text;
}

Bytes ascii(std::string_view text) { return Bytes(text.begin(), text.end()); }

TEST(Base64Append, EncodesWithPadding) {
    EXPECT_EQ(encode({}), "");
    EXPECT_EQ(encode(ascii("A")), "QQ==");
    EXPECT_EQ(encode(ascii("fo")), "Zm8=");
    EXPECT_EQ(encode(ascii("foo")), "Zm9v");
    EXPECT_EQ(encode(ascii("foobar")), "Zm9vYmFy");
    EXPECT_EQ(encode({0xFB, 0xFF, 0xBF}), "+/+/");
    EXPECT_EQ(encode({0x00, 0x00}), "AAA=");

    std::string text = "x";
    base64Append(text, nullptr, 0);
    EXPECT_EQ(text, "x");
}

TEST(Base64Decode, RoundTripsEveryByteValueAndLength) {
    Bytes all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
    for (std::size_t n : {1u, 2u, 3u, 4u, 5u, 255u, 256u}) {
        const Bytes input(all.begin(), all.begin() + n);
        Bytes out;
        ASSERT_TRUE(base64Decode(encode(input), out, 256)) << n;
        EXPECT_EQ(out, input) << n;
    }
}

TEST(Base64Decode, AcceptsAndRejects) {
    const struct {
        const char* text;
        bool ok;
        Bytes bytes;
    } cases[] = {
        {"", true, {}},
        {"QQ==", true, {0x41}},
        {"Zm8=", true, {'f', 'o'}},
        {"Zm9vYmFy", true, ascii("foobar")},
        {"QQ=", false, {}},         // length not a multiple of four
        {"Q===", false, {}},        // padding in the second place
        {"=QQQ", false, {}},        // padding in the first place
        {"QQ==QQ==", false, {}},    // padding before the last group
        {"Zm9v\nYmFy", false, {}},  // whitespace is not part of the alphabet
        {"Zm9 ", false, {}},
        {"Zm9-", false, {}},  // no URL-safe alphabet
        {"Zm9_", false, {}},
    };
    for (const auto& c : cases) {
        Bytes out{0xEE};
        EXPECT_EQ(base64Decode(c.text, out, 64), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out, c.bytes) << c.text;
        }
    }
}

TEST(Base64Decode, EmptyTextClearsOutput) {
    Bytes out{1, 2, 3};
    EXPECT_TRUE(base64Decode("", out, 0));
    EXPECT_TRUE(out.empty());
}

TEST(Base64Decode, RefusesMoreThanTheMaximumBeforeDecoding) {
    Bytes out{7};
    EXPECT_TRUE(base64Decode("Zm9vYmFy", out, 6));
    out = {7};
    EXPECT_FALSE(base64Decode("Zm9vYmFy", out, 5));
    EXPECT_EQ(out, Bytes{7});  // untouched: nothing was decoded
    // An invalid text that is too large also fails before its characters are looked at.
    EXPECT_FALSE(base64Decode("!!!!!!!!", out, 5));
    EXPECT_EQ(out, Bytes{7});
}

TEST(Base64Digit, MapsTheAlphabet) {
    EXPECT_EQ(base64Digit('A'), 0);
    EXPECT_EQ(base64Digit('Z'), 25);
    EXPECT_EQ(base64Digit('a'), 26);
    EXPECT_EQ(base64Digit('z'), 51);
    EXPECT_EQ(base64Digit('0'), 52);
    EXPECT_EQ(base64Digit('9'), 61);
    EXPECT_EQ(base64Digit('+'), 62);
    EXPECT_EQ(base64Digit('/'), 63);
    for (char c : {'=', '-', '_', ' ', '\0', '\x80'}) EXPECT_EQ(base64Digit(c), -1) << int(c);
}

}  // namespace
}  // namespace velto
