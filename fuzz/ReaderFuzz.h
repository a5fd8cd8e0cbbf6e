// The body of every image reader's fuzz target: header info, then a strict and a tolerant load.
// Any exception of the system is a clean failure; anything else (a crash, a sanitizer report, a
// foreign exception, a hang) is a finding.
#pragma once

#include "PGReaders.h"

#include <cstddef>
#include <cstdint>

// Inputs declaring more pixels than this are only header-checked: a full-size picture of the
// pack's limit (about 800 MB) per input would make the fuzzer crawl, and its allocation is the same
// code path as a small one.
constexpr std::int64_t FuzzPixelLimit = std::int64_t{1} << 22;

inline int FuzzReader(const std::uint8_t* data, std::size_t size, TPGLoadFunction load,
                      TPGInfoFunction info)
{
    const TPGBytes bytes(data, size);
    TPGHeaderInfo header;
    try {
        header = info(bytes);
    } catch (const Exception&) {
    }
    if (std::int64_t{header.ImageWidth} * header.ImageHeight > FuzzPixelLimit)
        return 0;
    for (const TPGReadWarnings warnings : {pgwaFail, pgwaIgnore}) {
        TPGPicture picture;
        picture.BackgroundColor = {1, 2, 3};
        TPGLoadOptions options;
        options.ReadWarnings = warnings;
        try {
            load(bytes, picture, options);
        } catch (const Exception&) {
        }
    }
    return 0;
}
