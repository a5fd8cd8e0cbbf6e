// The body of every image reader's fuzz target: header info, then strict, tolerant and
// alpha-dropping loads, and any further options the target names. Any exception of the system is
// a clean failure; anything else (a crash, a sanitizer report, a foreign exception, a hang) is a
// finding.
#pragma once

#include "PGReaders.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

// Inputs declaring more pixels than this are only header-checked: a full-size picture of the
// pack's limit (about 800 MB) per input would make the fuzzer crawl, and its allocation is the same
// code path as a small one.
constexpr std::int64_t FuzzPixelLimit = std::int64_t{1} << 22;

inline void FuzzLoad(const TPGBytes& bytes, TPGLoadFunction load, const TPGLoadOptions& options)
{
    TPGPicture picture;
    picture.BackgroundColor = {1, 2, 3};
    try {
        load(bytes, picture, options);
    } catch (const Exception&) {
    }
}

inline TPGLoadOptions FuzzOptions(TPGReadWarnings warnings, bool dropAlpha = false)
{
    TPGLoadOptions options;
    options.ReadWarnings = warnings;
    options.DropAlpha = dropAlpha;
    return options;
}

inline int FuzzReader(const std::uint8_t* data, std::size_t size, TPGLoadFunction load,
                      TPGInfoFunction info, std::initializer_list<TPGLoadOptions> extra = {})
{
    const TPGBytes bytes(data, size);
    TPGHeaderInfo header;
    try {
        header = info(bytes);
    } catch (const Exception&) {
    }
    if (std::int64_t{header.ImageWidth} * header.ImageHeight > FuzzPixelLimit)
        return 0;
    for (const TPGLoadOptions& options :
         {FuzzOptions(pgwaFail), FuzzOptions(pgwaIgnore), FuzzOptions(pgwaIgnore, true)})
        FuzzLoad(bytes, load, options);
    for (const TPGLoadOptions& options : extra)
        FuzzLoad(bytes, load, options);
    return 0;
}
