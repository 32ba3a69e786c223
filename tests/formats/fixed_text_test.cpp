#include "formats/fixed_text.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(FixedText, CutCopyKeepsCapacityMinusOne) {
    char field[5];
    copyFixedTextCut(field, "abcdefg");
    EXPECT_EQ(fixedText(field), "abcd");
    copyFixedTextCut(field, "ab");
    EXPECT_EQ(fixedText(field), "ab");
    EXPECT_EQ(field[4], '\0');  // the rest is cleared, not left from before
    copyFixedTextCut(field, nullptr);
    EXPECT_EQ(fixedText(field), "");
}

TEST(FixedText, WholeCopyStoresOnlyWhatFits) {
    char field[5];
    EXPECT_TRUE(copyFixedTextWhole(field, "abcd"));
    EXPECT_EQ(fixedText(field), "abcd");
    EXPECT_FALSE(copyFixedTextWhole(field, "abcde"));
    EXPECT_EQ(fixedText(field), "");
}

TEST(FixedText, ReadsAnUnterminatedFieldToItsCapacity) {
    const char field[3] = {'x', 'y', 'z'};
    EXPECT_EQ(fixedText(field), "xyz");
}

}  // namespace
}  // namespace velto
