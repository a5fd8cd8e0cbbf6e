/*
 * Sets and reads the x87 control word with inline assembly on x86, and elsewhere keeps it in one
 * variable.
 */
#include "Fpu.h"

#if defined(__i386__) || defined(__x86_64__)

void Set8087CW(uint16_t controlWord)
{
    asm volatile("fldcw %0" : : "m"(controlWord));
}

uint16_t Get8087CW()
{
    uint16_t controlWord = 0;
    // volatile makes each call read the register again, as the asm declares no input.
    asm volatile("fnstcw %0" : "=m"(controlWord));
    return controlWord;
}

bool Has8087()
{
    return true;
}

#else

namespace {
// x87 reset value: exceptions masked, extended precision, round to nearest.
uint16_t StoredControlWord = 0x037F;
} // namespace

void Set8087CW(uint16_t controlWord)
{
    StoredControlWord = controlWord;
}

uint16_t Get8087CW()
{
    return StoredControlWord;
}

bool Has8087()
{
    return false;
}

#endif
