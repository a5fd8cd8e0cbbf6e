/*
 * Checks that bytes 1 to 255 survive the trip to QString and back, and that an unmappable
 * character becomes "?".
 */
#include "DisplayText.h"

#include <gtest/gtest.h>

TEST(DisplayText, EightBitTextRoundTripsThroughTheScreen)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    const QString shown = FromCp1252(all);
    EXPECT_EQ(shown.size(), 255);
    // The string starts at byte 1, so byte 0x80 sits one place lower.
    EXPECT_EQ(shown[0x80 - 1], QChar(0x20AC));
    EXPECT_EQ(ToCp1252(shown), all);
    EXPECT_EQ(ToCp1252(QString::fromUtf8("\xC4\x80x")), "?x");
}
