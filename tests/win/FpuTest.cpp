#include "Fpu.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

// Keeps the test program's control word across a test.
class ControlWord : public ::testing::Test {
protected:
    void SetUp() override { Saved = Get8087CW(); }
    void TearDown() override { Set8087CW(Saved); }
    uint16_t Saved = 0;
};

// Bit 6 is reserved: the processor reads it back as 1 whatever was written.
TEST_F(ControlWord, ReadsBackWhatWasSet)
{
    constexpr uint16_t Reserved = 0x0040;
    Set8087CW(Default8087CW);
    EXPECT_EQ(Get8087CW() & ~Reserved, 0x133F);
    Set8087CW(0x027F);
    EXPECT_EQ(Get8087CW() & ~Reserved, 0x023F);
}

// Only the precision bits differ between the two words, so the sum shows that the processor
// took them: with a 53-bit mantissa the smallest extended step is rounded away.
TEST_F(ControlWord, PrecisionIsSetForReal)
{
    if (!Has8087())
        GTEST_SKIP() << "no x87 on this processor";
    volatile long double one = 1.0L;
    volatile long double step = LDBL_EPSILON;
    Set8087CW(0x027F);
    const bool doubleRoundsAway = (one + step) == one;
    Set8087CW(Default8087CW);
    const bool extendedKeepsStep = (one + step) != one;
    EXPECT_TRUE(doubleRoundsAway);
    EXPECT_TRUE(extendedKeepsStep);
}

// With every exception masked, a division by zero gives infinity instead of a trap.
TEST_F(ControlWord, ExceptionsMasked)
{
    Set8087CW(Default8087CW);
    volatile long double zero = 0.0L;
    const long double result = 1.0L / zero;
    EXPECT_TRUE(result > LDBL_MAX);
}

} // namespace
