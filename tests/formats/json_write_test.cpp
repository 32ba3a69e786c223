#include "formats/json_write.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <limits>

namespace velto {
namespace {

std::string number(double value) {
    std::string text;
    jsonAppendNumber(text, value);
    return text;
}

std::string quoted(const char* value) {
    std::string text;
    jsonAppendQuoted(text, value);
    return text;
}

TEST(JsonAppendNumber, WritesShortestRoundTripForm) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1.0, "1"},
        {0.1, "0.1"},
        {100.0, "100"},
        {100000.0, "1e+05"},
        {1e21, "1e+21"},
        {1e-5, "1e-05"},
        {-0.0, "-0"},
        {0.0, "0"},
        {0.55, "0.55"},
        {-2.5, "-2.5"},
        {1.0 / 3.0, "0.3333333333333333"},
        {0.8 / 2.3, "0.3478260869565218"},
        {127.0, "127"},
        {123456.0, "123456"},
        {DBL_MAX, "1.7976931348623157e+308"},
        {5e-324, "5e-324"},
    };
    for (const auto& c : cases) EXPECT_EQ(number(c.value), c.text) << c.text;
}

TEST(JsonAppendNumber, WritesNullForNonFiniteValues) {
    EXPECT_EQ(number(std::numeric_limits<double>::quiet_NaN()), "null");
    EXPECT_EQ(number(-std::numeric_limits<double>::quiet_NaN()), "null");
    EXPECT_EQ(number(std::numeric_limits<double>::infinity()), "null");
    EXPECT_EQ(number(-std::numeric_limits<double>::infinity()), "null");
}

TEST(JsonAppendNumber, AppendsAndIgnoresTheProcessLocale) {
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "de_DE locale not installed";
    std::string text = "[";
    jsonAppendNumber(text, 2.5);
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(text, "[2.5");
}

TEST(JsonAppendInteger, WritesPlainDecimalDigits) {
    std::string text;
    jsonAppendInteger(text, 100000);
    text += ',';
    jsonAppendInteger(text, -7);
    text += ',';
    jsonAppendInteger(text, 4294967295LL);
    EXPECT_EQ(text, "100000,-7,4294967295");
}

TEST(JsonAppendQuoted, EscapesOnlyQuoteAndBackslash) {
    EXPECT_EQ(quoted(""), "\"\"");
    EXPECT_EQ(quoted("Voradez 17"), "\"Voradez 17\"");
    EXPECT_EQ(quoted("say \"hi\""), "\"say \\\"hi\\\"\"");
    EXPECT_EQ(quoted("C:\\banks"), "\"C:\\\\banks\"");
    EXPECT_EQ(quoted("line\nnext\ttab"), "\"line\nnext\ttab\"");
    EXPECT_EQ(quoted("\xC3\xA9t\xC3\xA9/\x01"), "\"\xC3\xA9t\xC3\xA9/\x01\"");
}

}  // namespace
}  // namespace velto
