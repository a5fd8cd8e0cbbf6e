/*
 * Runs the PNG reader through the shared information and load passes.
 */
#include "ReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzReader(data, size, LoadPng, PngInfo);
}
