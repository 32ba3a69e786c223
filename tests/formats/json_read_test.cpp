#include "formats/json_read.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <memory>

namespace velto {
namespace {

// Holds the text in a heap block of exactly its length with no terminator, so
// the sanitizer reports any read past the end.
class ExactText {
public:
    explicit ExactText(std::string_view text)
        : bytes_(new char[text.size() == 0 ? 1 : text.size()]), size_(text.size()) {
        std::memcpy(bytes_.get(), text.data(), text.size());
    }
    Reader reader() const { return Reader(bytes_.get(), size_); }
    std::size_t consumed(const Reader& r) const { return static_cast<std::size_t>(r.cursor - bytes_.get()); }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_;
};

struct StringCase {
    const char* json;
    bool ok;
    const char* value;
};

TEST(ParseString, ReadsEscapesAndRawBytes) {
    const StringCase cases[] = {
        {R"("plain")", true, "plain"},
        {R"(  "after blanks")", true, "after blanks"},
        {R"("")", true, ""},
        {R"("q\"b\\s\/")", true, "q\"b\\s/"},
        {R"("\b\f\n\r\t")", true, "\b\f\n\r\t"},
        {R"("\x\'")", true, "x'"},
        {R"("a\u00e9b")", true, "a?b"},
        {R"("\uD83D\uDE00")", true, "??"},
        {R"("\uZZZZ")", true, "?"},
        {"\"raw\nline\x01\xC3\xA9\"", true, "raw\nline\x01\xC3\xA9"},
        {R"("unterminated)", false, nullptr},
        {R"("ends in backslash\)", false, nullptr},
        {R"("\u12")", false, nullptr},  // the escape swallows the closing quote
        {"", false, nullptr},
        {"   ", false, nullptr},
        {"'single'", false, nullptr},
        {"\f\"x\"", false, nullptr},  // form feed is not whitespace
    };
    for (const auto& c : cases) {
        const ExactText text(c.json);
        Reader r = text.reader();
        std::string out = "stale";
        ASSERT_EQ(parseString(r, &out), c.ok) << c.json;
        if (c.ok) {
            EXPECT_EQ(out, c.value) << c.json;
            EXPECT_EQ(text.consumed(r), std::strlen(c.json)) << c.json;
        }
    }
}

TEST(ParseString, SkipsWithoutOutput) {
    const ExactText text(R"("a\"b",1)");
    Reader r = text.reader();
    ASSERT_TRUE(parseString(r, nullptr));
    EXPECT_EQ(text.consumed(r), 6u);
}

TEST(ParseNumber, AcceptsWhatStrtodAccepts) {
    const struct {
        const char* json;
        double value;
        std::size_t consumed;
    } cases[] = {
        {"0", 0.0, 1},          {"-0.5", -0.5, 4},      {"+5", 5.0, 2},
        {"0x10", 16.0, 4},      {"1e3", 1000.0, 3},     {" \t\r\n7", 7.0, 5},
        {"2.5}", 2.5, 3},       {"1E-2,", 0.01, 4},     {"0x1p-2", 0.25, 6},
        {"12abc", 12.0, 2},     {"1e", 1.0, 1},         {"1.", 1.0, 2},
        {"1e999", HUGE_VAL, 5}, {"-inf", -HUGE_VAL, 4}, {"Infinity", HUGE_VAL, 8},
    };
    for (const auto& c : cases) {
        const ExactText text(c.json);
        Reader r = text.reader();
        double value = -123.0;
        ASSERT_TRUE(parseNumber(r, &value)) << c.json;
        EXPECT_EQ(value, c.value) << c.json;
        EXPECT_EQ(text.consumed(r), c.consumed) << c.json;
    }
    const ExactText nan("nan(1)");
    Reader r = nan.reader();
    double value = 0;
    ASSERT_TRUE(parseNumber(r, &value));
    EXPECT_TRUE(std::isnan(value));
}

TEST(ParseNumber, RejectsNonNumbers) {
    for (const char* json : {"", "  ", "-", ".", "+", "e5", "x", "\"1\"", "[1]", "true", "null"}) {
        const ExactText text(json);
        Reader r = text.reader();
        double value = -123.0;
        EXPECT_FALSE(parseNumber(r, &value)) << json;
        EXPECT_EQ(value, -123.0) << json;
    }
}

TEST(ParseNumber, StopsAtTheEndPointer) {
    const char digits[] = "12345";
    Reader r(digits, 2);
    double value = 0;
    ASSERT_TRUE(parseNumber(r, &value));
    EXPECT_EQ(value, 12.0);
    EXPECT_EQ(r.cursor, digits + 2);

    Reader exponentCut(digits, 0);
    EXPECT_FALSE(parseNumber(exponentCut, &value));

    const char exponent[] = "1e5";
    Reader cut(exponent, 2);
    ASSERT_TRUE(parseNumber(cut, &value));
    EXPECT_EQ(value, 1.0);
}

TEST(ParseNumber, ReadsLongNumbers) {
    const std::string json = "0." + std::string(300, '0') + "1";
    const ExactText text(json);
    Reader r = text.reader();
    double value = 0;
    ASSERT_TRUE(parseNumber(r, &value));
    EXPECT_EQ(value, 1e-301);
    EXPECT_EQ(text.consumed(r), json.size());
}

TEST(ParseNumber, IgnoresADecimalCommaLocale) {
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "de_DE locale not installed";
    const ExactText text("2.5");
    Reader r = text.reader();
    double value = 0;
    const bool ok = parseNumber(r, &value);
    std::setlocale(LC_NUMERIC, "C");
    ASSERT_TRUE(ok);
    EXPECT_EQ(value, 2.5);
}

TEST(ParseLiteral, MatchesWholeLiteralWithinTheText) {
    const char json[] = "true";
    Reader whole(json, 4);
    EXPECT_TRUE(parseLiteral(whole, "true"));
    EXPECT_TRUE(whole.atEnd());
    Reader cut(json, 3);
    EXPECT_FALSE(parseLiteral(cut, "true"));
    Reader other(json, 4);
    EXPECT_FALSE(parseLiteral(other, "false"));
}

TEST(SkipValue, SkipsEveryKindOfValue) {
    const char* values[] = {
        R"("text")",
        "-1.5e3",
        "+5",
        "0x10",
        "true",
        "false",
        "null",
        "nan",
        "[]",
        "[ ]",
        "[1, \"two\" ,[3],{\"four\":4}]",
        "{}",
        "{ }",
        R"({"a":1,"b":[true,false,null],"c":{"d":"}"}})",
        " \n\t\r{ \"a\" : [ 1 , 2 ] }",
    };
    for (const char* json : values) {
        const std::string withTail = std::string(json) + ",";
        const ExactText text(withTail);
        Reader r = text.reader();
        ASSERT_TRUE(skipValue(r, 0)) << json;
        EXPECT_EQ(text.consumed(r), std::strlen(json)) << json;
    }
}

TEST(SkipValue, RejectsMalformedValues) {
    const char* values[] = {
        "",
        "   ",
        "[1,]",
        "[,1]",
        "[1 2]",
        "[1",
        "[",
        "{",
        "{\"a\":1,}",
        "{\"a\" 1}",
        "{\"a\":}",
        "{a:1}",
        "{\"a\":1 \"b\":2}",
        "{\"a\":1",
        "tru",
        "nul",
        "fals",
        "]",
        "}",
        ":",
        "\"open",
        "\f{}",
    };
    for (const char* json : values) {
        const ExactText text(json);
        Reader r = text.reader();
        EXPECT_FALSE(skipValue(r, 0)) << json;
    }
}

std::string nestedArraysInMember(int count) {
    return "{\"unknown\":" + std::string(count, '[') + "1" + std::string(count, ']') + "}";
}

TEST(SkipValue, LimitsNestingDepth) {
    const struct {
        std::string json;
        bool ok;
    } cases[] = {
        // The member value sits at depth 1, so 31 arrays put the number at depth 32.
        {nestedArraysInMember(31), true},
        {nestedArraysInMember(32), false},
        {std::string(32, '[') + std::string(32, ']'), true},
        {std::string(33, '[') + std::string(33, ']'), true},
        {std::string(34, '[') + std::string(34, ']'), false},
        {std::string(100000, '['), false},  // deep input fails without deep recursion
        {std::string(100000, '{'), false},
    };
    for (const auto& c : cases) {
        const ExactText text(c.json);
        Reader r = text.reader();
        EXPECT_EQ(skipValue(r, 0), c.ok) << c.json.substr(0, 40) << "... (" << c.json.size() << " bytes)";
    }
}

TEST(SkipValue, EveryTruncationOfADocumentFails) {
    const std::string json = R"({"a":[1,-2.5e3,"x\"y\u0041",true,false,null,{}],"b":{"c":"d"}})";
    for (std::size_t length = 0; length < json.size(); ++length) {
        const ExactText text(std::string_view(json).substr(0, length));
        Reader r = text.reader();
        EXPECT_FALSE(skipValue(r, 0)) << length;
    }
    const ExactText whole(json);
    Reader r = whole.reader();
    EXPECT_TRUE(skipValue(r, 0));
    EXPECT_TRUE(r.atEnd());
}

}  // namespace
}  // namespace velto
