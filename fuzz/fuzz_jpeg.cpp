// The JPEG reader also at 1/2 and 1/8 of full size (at 1/8 a progressive file takes the path that
// stops after its DC scans).
#include "ReaderFuzz.h"

namespace {

TPGLoadOptions Scaled(int denom, TPGReadWarnings warnings)
{
    TPGLoadOptions options = FuzzOptions(warnings);
    options.JpegScaleDenom = denom;
    return options;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzReader(data, size, LoadJpeg, JpegInfo, {Scaled(2, pgwaFail), Scaled(8, pgwaIgnore)});
}
