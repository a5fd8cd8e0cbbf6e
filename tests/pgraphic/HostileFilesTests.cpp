// Every reader on small hostile files (tools/imagewriters/HostileImages.cpp): each load, strict or
// with read warnings ignored (and JPEG at the thumbnail's 1/8), whether it fails or not, leaves a
// picture within the allowance plus four times what the file's data can fill, the valid sparse
// RLE bitmap included (its stream sets 255 pixels of 805 MB).
#include "HostileImages.h"
#include "PGTestUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(HostileFiles, NoLoadTakesMoreThanTheFilesDataCanFill)
{
    for (const THostileFile& file : HostileImages()) {
        const TPGReader* reader = FindReader(file.Name);
        ASSERT_NE(reader, nullptr) << file.Name;
        for (const TPGReadWarnings warnings : {pgwaFail, pgwaIgnore}) {
            for (const int denom : {1, 8}) {
                TPGLoadOptions options;
                options.ReadWarnings = warnings;
                options.JpegScaleDenom = denom;
                const std::string what = file.Name + (warnings == pgwaIgnore ? " tolerant" : "") +
                                         " 1/" + std::to_string(denom);
                TPGPicture picture;
                try {
                    reader->Load(file.Bytes, picture, options);
                } catch (const EReadError&) {
                }
                EXPECT_LE(picture.Pixels().size(), HostileMemoryBound(file)) << what;
            }
        }
    }
}

TEST(HostileFiles, PaletteIndexesPastThePalette)
{
    for (const THostileFile& file : HostileImages()) {
        if (file.Name.find("past-palette") == std::string::npos)
            continue;
        EXPECT_EQ(DecodeError(FindReader(file.Name)->Load, file.Bytes, Strict()), ErrBadIndex);
        EXPECT_EQ(DecodeError(FindReader(file.Name)->Load, file.Bytes, Tolerant()), "");
    }
}

} // namespace
