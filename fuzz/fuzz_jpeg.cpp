// The JPEG reader at full size, and at 1/2 and 1/8 of it (at 1/8 a progressive file takes the
// path that stops after its DC scans).
#include "ReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzReader(data, size, LoadJpeg, JpegInfo);
    TPGHeaderInfo header;
    try {
        header = JpegInfo(TPGBytes(data, size));
    } catch (const Exception&) {
        return 0;
    }
    if (std::int64_t{header.ImageWidth} * header.ImageHeight > FuzzPixelLimit)
        return 0;
    for (const int denom : {2, 8}) {
        TPGPicture picture;
        TPGLoadOptions options;
        options.ReadWarnings = denom == 8 ? pgwaIgnore : pgwaFail;
        options.JpegScaleDenom = denom;
        try {
            LoadJpeg(TPGBytes(data, size), picture, options);
        } catch (const Exception&) {
        }
    }
    return 0;
}
