// The JPEG reader also at the thumbnail path's DCT scales (at 1/8 a progressive file takes the
// path that stops after its DC scans), strict and tolerant.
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
    return FuzzReader(
        data, size, LoadJpeg, JpegInfo,
        {Scaled(2, pgwaFail), Scaled(4, pgwaIgnore), Scaled(8, pgwaIgnore), Scaled(8, pgwaFail)});
}
