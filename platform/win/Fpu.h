// The x87 floating-point control word. On x86 it is set for real; elsewhere there is no x87
// and the value is only kept, so that it reads back the same on every platform.
#pragma once

#include <cstdint>

// All six exceptions masked, extended precision (64-bit mantissa), round to nearest.
constexpr uint16_t Default8087CW = 0x133F;

void Set8087CW(uint16_t controlWord);
// The current word. On x86 the reserved bit 6 reads as 1 (0x133F reads back as 0x137F).
uint16_t Get8087CW();
// True where Set8087CW changes the processor's state.
bool Has8087();
