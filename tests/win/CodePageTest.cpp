/*
 * Checks the conversion between Windows-1252 bytes, UTF-16 code units and UTF-8, including bytes
 * and characters without a counterpart.
 */
#include "CodePage.h"

#include <gtest/gtest.h>

TEST(CodePage, EveryByteRoundTrips)
{
    // An int counter, because an unsigned char could never reach 256.
    for (int b = 0; b < 256; ++b) {
        const char16_t code = Cp1252ToUnicode(static_cast<unsigned char>(b));
        ASSERT_EQ(UnicodeToCp1252(code), static_cast<unsigned char>(b)) << b;
    }
}

TEST(CodePage, KnownCharacters)
{
    EXPECT_EQ(Cp1252ToUnicode(0x80), u'\u20AC');
    EXPECT_EQ(Cp1252ToUnicode(0x81), u'\u0081'); // undefined: the control character
    EXPECT_EQ(Cp1252ToUnicode(0xE9), u'\u00E9');
    EXPECT_EQ(UnicodeToCp1252(u'\u0100'), std::nullopt);
    EXPECT_EQ(UnicodeToCp1252(u'\u0080'), std::nullopt); // C1 control 0x80 is not in the page
    // One input byte becomes two UTF-8 bytes for E9 and three for 80.
    EXPECT_EQ(Cp1252ToUtf8("Caf\xE9 \x80"), "Caf\xC3\xA9 \xE2\x82\xAC");
}
