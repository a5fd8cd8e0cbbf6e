// The form layer's 24-bit bitmap: resizing, row access, its BMP-only loader and the picture's
// take-over of its pixels.
#include "Bitmap24.h"

#include "BmpWriter.h"
#include "PGTestUtil.h"
#include "PngWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace {

// Growing or shrinking must carry pixels over although the row stride changes, and a refused size
// must leave the bitmap untouched.
TEST(TBitmap, ResizingKeepsTheSharedArea)
{
    TBitmap bitmap;
    bitmap.SetSize(3, 2);
    // Rows are padded to a multiple of 4 bytes: 3 pixels take 9, stored as 12; after widening, 5
    // take 15, stored as 16.
    EXPECT_EQ(bitmap.RowSize(), 12u);
    bitmap.ScanLine(1)[6] = 77; // pixel (2, 1), blue
    bitmap.SetWidth(5);
    EXPECT_EQ(bitmap.Width(), 5);
    EXPECT_EQ(bitmap.RowSize(), 16u);
    EXPECT_EQ(bitmap.ScanLine(1)[6], 77);
    // Byte 9 starts pixel 3, the first added column, which must read as zero.
    EXPECT_EQ(bitmap.ScanLine(1)[9], 0);
    bitmap.SetHeight(1);
    EXPECT_THROW(bitmap.ScanLine(1), Exception);
    EXPECT_THROW(bitmap.ScanLine(-1), Exception);
    EXPECT_THROW(bitmap.SetSize(-1, 4), EReadError);
    // 65536 x 65536 is 2^32 pixels, a product that wraps to 0 in 32-bit arithmetic.
    EXPECT_THROW(bitmap.SetSize(1 << 16, 1 << 16), EReadError);
    EXPECT_EQ(bitmap.Width(), 5); // unchanged by the refused sizes
}

TEST(TBitmap, LoadsWindowsBitmapsWhateverTheExtension)
{
    const auto folder = std::filesystem::temp_directory_path() /
                        ("swatchery-bitmap-" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(folder);
    const TRgbaImage image = PatternImage(7, 5);
    // Each name contradicts its content, so a loader that trusted the extension would fail one of
    // the two checks.
    const std::string bmpNamedPng = (folder / "really-a-bmp.png").string();
    SaveBytes(bmpNamedPng, EncodeBmp(image));
    TPngWriteSpec png;
    png.Width = png.Height = 4;
    png.Rows.assign(48, 9);
    const std::string pngNamedBmp = (folder / "really-a-png.bmp").string();
    SaveBytes(pngNamedBmp, EncodePng(png));

    TBitmap bitmap;
    bitmap.LoadFromFile(bmpNamedPng);
    // Asserted, since row 4 is read below and a shorter bitmap would throw there.
    ASSERT_EQ(bitmap.Width(), 7);
    ASSERT_EQ(bitmap.Height(), 5);
    EXPECT_EQ(bitmap.ScanLine(4)[0], image.At(0, 4)[2]); // blue first, top row 0

    EXPECT_THROW(bitmap.LoadFromFile(pngNamedBmp), EReadError);
    EXPECT_THROW(bitmap.LoadFromFile((folder / "missing.bmp").string()), EFileError);
    EXPECT_EQ(bitmap.Width(), 7); // a failed load leaves the bitmap as it was

    TPGPicture picture;
    // The take-over empties the bitmap, so the pixels are compared with the source image instead.
    TakeOverBitmap(picture, bitmap);
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_TRUE(SamePixels(picture, image));
    std::filesystem::remove_all(folder);
}

} // namespace
