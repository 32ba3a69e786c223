// The loader's JSON reader: escapes and UTF-8, surrogate pairs, nesting depth,
// separators, literals, numbers, and member order.
#include <gtest/gtest.h>

#include <string>

#include "banks/bank_json.h"

namespace velto::test {
namespace {

bool parses(const std::string& text, JsonValue& value) { return parseJsonDocument(text.data(), text.size(), value); }

std::string stringValue(const std::string& text) {
    JsonValue value;
    EXPECT_TRUE(parses(text, value)) << text;
    return value.string;
}

TEST(BankJson, StringEscapes) {
    EXPECT_EQ(stringValue(R"("a\"\\\/\b\f\n\r\t")"), "a\"\\/\b\f\n\r\t");
    EXPECT_EQ(stringValue(R"("\u00e9\u20AC")"), "\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(stringValue(R"("\ud83c\udfb5")"), "\xF0\x9F\x8E\xB5");  // one four-byte sequence
    EXPECT_EQ(stringValue(R"("\ud83cx")"),
              "\xED\xA0\xBC"
              "x");                                         // a lone high surrogate
    EXPECT_EQ(stringValue(R"("\udfb5")"), "\xED\xBE\xB5");  // a lone low surrogate
    EXPECT_EQ(stringValue(R"("\ud83c\u0041")"),
              "\xED\xA0\xBC"
              "A");  // no low surrogate follows
    EXPECT_EQ(stringValue("\"raw\ttab\x01\""), "raw\ttab\x01");
    JsonValue value;
    for (const char* bad : {R"("\x")", R"("\u12")", R"("\u12g4")", "\"open", "\"\\"})
        EXPECT_FALSE(parses(bad, value)) << bad;
}

TEST(BankJson, Structure) {
    JsonValue value;
    ASSERT_TRUE(parses(" {\"b\":[1,true,null],\"a\":{\"x\":-2.5e1},\"b\":false} \r\n\t", value));
    ASSERT_TRUE(value.isObject());
    EXPECT_EQ(value.object.begin()->first, "a");  // ascending key order
    EXPECT_TRUE(value.find("b")->isBool());       // the last of a repeated key
    EXPECT_EQ(value.find("a")->find("x")->number, -25.0);
    EXPECT_EQ(value.find("missing"), nullptr);
    for (const char* bad : {"[1,]", "{\"a\":1,}", "[1 2]", "{\"a\" 1}", "{1:2}", "tru", "nul", "", "1 2", "[", "{\f}"})
        EXPECT_FALSE(parses(bad, value)) << bad;
    ASSERT_TRUE(parses("+5", value));  // strtod's forms pass
    EXPECT_EQ(value.number, 5.0);
    ASSERT_TRUE(parses("0x10", value));
    EXPECT_EQ(value.number, 16.0);
}

TEST(BankJson, NestingDepth) {
    JsonValue value;
    const std::string ok = std::string(32, '[') + "1" + std::string(32, ']');
    const std::string deep = std::string(33, '[') + "1" + std::string(33, ']');
    EXPECT_TRUE(parses(ok, value));
    EXPECT_FALSE(parses(deep, value));
}

}  // namespace
}  // namespace velto::test
