// The TIFF reader: header info, strict and tolerant loads, and a load that drops alpha.
#include "ReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzReader(data, size, LoadTiff, TiffInfo);
    TPGHeaderInfo header;
    try {
        header = TiffInfo(TPGBytes(data, size));
    } catch (const Exception&) {
        return 0;
    }
    if (std::int64_t{header.ImageWidth} * header.ImageHeight > FuzzPixelLimit)
        return 0;
    TPGPicture picture;
    TPGLoadOptions options;
    options.DropAlpha = true;
    try {
        LoadTiff(TPGBytes(data, size), picture, options);
    } catch (const Exception&) {
    }
    return 0;
}
