// The body of every image reader's fuzz target: header info, then strict, tolerant and
// alpha-dropping loads, and any further options the target names, each on the readers' own limits
// (nothing is skipped for its declared size: a small input must not take much time or memory
// whatever it declares). Any exception of the system is a clean failure; anything else (a crash,
// a sanitizer report, a foreign exception, a hang, running out of memory) is a finding.
#pragma once

#include "PGReaders.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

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
    try {
        info(bytes);
    } catch (const Exception&) {
    }
    for (const TPGLoadOptions& options :
         {FuzzOptions(pgwaFail), FuzzOptions(pgwaIgnore), FuzzOptions(pgwaIgnore, true)})
        FuzzLoad(bytes, load, options);
    for (const TPGLoadOptions& options : extra)
        FuzzLoad(bytes, load, options);
    return 0;
}
