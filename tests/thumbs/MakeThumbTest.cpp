// Making thumbnails: placement and scaling, the bitmap route by extension, failures, and the JPEG
// scale shortcut.
#include "PGThumbs.h"

#include "JpegWriter.h"
#include "PGReaders.h"
#include "ThumbFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr TPGColor Silver{192, 192, 192};
constexpr TPGColor Red{200, 30, 40};

// One image size and thumbnail size with the rectangle expected for them, given as left, top,
// width and height. The rectangle may start at a negative offset or have no height.
struct PlacementCase {
    const char* name;
    int imageW, imageH, thumbW, thumbH;
    TPGRect expected;
};

class ThumbPlacementTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(ThumbPlacementTest, FitsTheLongerEdgeAndCentres)
{
    // The longer edge is fitted, the other follows in proportion and is cut to whole pixels, then
    // both are centred. For 100 x 90 in 56 x 30 the width becomes 56, the height 50.4 becomes 50,
    // and the top is (30 - 50) / 2 = -10.
    const PlacementCase& c = GetParam();
    EXPECT_EQ(ThumbPlacement(c.imageW, c.imageH, c.thumbW, c.thumbH), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThumbPlacementTest,
    testing::Values(
        PlacementCase{"Landscape", 100, 50, 56, 56, Bounds(0, 14, 56, 28)},
        PlacementCase{"SmallNotEnlarged", 30, 20, 56, 56, Bounds(13, 18, 30, 20)},
        // Square images are fitted by their height: with a low thumbnail that shows.
        PlacementCase{"SquareByHeight", 200, 200, 56, 30, Bounds(13, 0, 30, 30)},
        // Only the longer edge is fitted; the other may overflow a non-square thumbnail.
        PlacementCase{"CutOff", 100, 90, 56, 30, Bounds(0, -10, 56, 50)},
        PlacementCase{"Portrait", 50, 100, 56, 56, Bounds(14, 0, 28, 56)},
        // 56 / 71 * 71 is 55.99... in floating point; the fitted edge must still be 56.
        PlacementCase{"ExactFittedEdge", 71, 40, 56, 56, Bounds(0, 12, 56, 31)},
        PlacementCase{"ThinStripDrawsNothing", 1000, 1, 56, 56, Bounds(0, 28, 56, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MakeThumb, PlacesTheScaledImageOnSilver)
{
    TempFolder folder;
    const std::string path = folder.Write("wide.png", SolidPng(100, 50, Red));
    TPGThumbs thumbs;
    thumbs.SetThumbSize(56, 56);
    const auto thumb = thumbs.MakeThumb(path);
    // The first half guards against a null result, the second against a failed thumbnail without
    // pixels; the reads below need both.
    ASSERT_TRUE(thumb && thumb->HasPixels());
    EXPECT_EQ(thumb->FileName, path);
    EXPECT_EQ(thumb->HeaderInfo.FormatName, "PNG");
    EXPECT_EQ(thumb->HeaderInfo.ImageWidth, 100);
    EXPECT_EQ(thumb->HeaderInfo.ImageHeight, 50);
    EXPECT_EQ(thumb->Width, 56);
    EXPECT_EQ(thumb->Height, 56);
    // 56 pixels of 3 bytes make 168, already a multiple of 4, so these rows carry no padding.
    EXPECT_EQ(thumb->RowBytes, 168);
    EXPECT_EQ(thumb->Pixels.size(), 168u * 56);
    // The picture becomes 56 x 28 and starts at row 14, so it fills rows 14 to 41. The rows on
    // both sides of each border are checked, at the first and last column because the picture
    // spans the full width.
    for (const auto& [y, colour] : std::vector<std::pair<int, TPGColor>>{
             {0, Silver}, {13, Silver}, {14, Red}, {41, Red}, {42, Silver}, {55, Silver}}) {
        EXPECT_EQ(PixelAt(thumb->Pixels, thumb->RowBytes, 0, y), colour) << "row " << y;
        EXPECT_EQ(PixelAt(thumb->Pixels, thumb->RowBytes, 55, y), colour) << "row " << y;
    }
}

TEST(MakeThumb, TransparentPixelsShowTheSilver)
{
    // A white decal on transparency (before, the transparent half came out black).
    TPngWriteSpec layout;
    layout.Width = 40;
    layout.Height = 40;
    // PNG colour type 6 is RGB with alpha, four bytes a pixel.
    layout.ColorType = 6;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            // Both halves are white, so only alpha can make them differ in the thumbnail.
            const std::uint8_t alpha = x < 20 ? 255 : 0;
            layout.Rows.insert(layout.Rows.end(), {255, 255, 255, alpha});
        }
    TempFolder folder;
    const std::string path = folder.Write("decal.png", EncodePng(layout));
    TPGThumbs thumbs;
    thumbs.SetThumbSize(56, 56);
    const auto thumb = thumbs.MakeThumb(path);
    ASSERT_TRUE(thumb && thumb->HasPixels());
    // The 40 x 40 picture is not enlarged and starts at (8, 8). Column 10 is therefore picture
    // column 2, in the opaque half, and column 45 is picture column 37, in the transparent half.
    EXPECT_EQ(PixelAt(thumb->Pixels, thumb->RowBytes, 10, 28), (TPGColor{255, 255, 255}));
    EXPECT_EQ(PixelAt(thumb->Pixels, thumb->RowBytes, 45, 28), Silver);
}

TEST(MakeThumb, SmallImagesKeepTheirSize)
{
    TempFolder folder;
    const std::string path = folder.Write("small.png", SolidPng(30, 20, Red));
    TPGThumbs thumbs;
    thumbs.SetThumbSize(56, 56);
    const auto thumb = thumbs.MakeThumb(path);
    ASSERT_TRUE(thumb && thumb->HasPixels());
    // The 30 x 20 picture lies at (13, 18), so its last pixel is (42, 37). Each silver check is
    // one pixel outside the picture, which catches an offset or a size wrong by one.
    EXPECT_EQ(PixelAt(thumb->Pixels, thumb->RowBytes, 12, 18), Silver);
    EXPECT_EQ(PixelAt(thumb->Pixels, thumb->RowBytes, 13, 18), Red);
    EXPECT_EQ(PixelAt(thumb->Pixels, thumb->RowBytes, 42, 37), Red);
    EXPECT_EQ(PixelAt(thumb->Pixels, thumb->RowBytes, 43, 37), Silver);
    EXPECT_EQ(PixelAt(thumb->Pixels, thumb->RowBytes, 42, 38), Silver);
}

// The two routes fail differently: the bitmap loader gives no thumbnail at all, the pack's
// readers a failed one. A cut-off bitmap shows the difference for files the pack would read.
struct RouteCase {
    const char* name;
    const char* fileName;
    // What is written to the file: a whole bitmap, filler bytes that are no image, or a bitmap
    // with its end missing.
    enum { Good, Garbage, CutOff } content;
    // None is a null result, Failed is an object without pixels.
    enum { Pixels, Failed, None } expected;
};

class ThumbRouteTest : public testing::TestWithParam<RouteCase> {};

TEST_P(ThumbRouteTest, ChosenByExtension)
{
    const RouteCase& c = GetParam();
    TempFolder folder;
    // The bytes start as a bitmap whatever the file is called. That is why a good bitmap named
    // a.xyz must still fail: the name picks the route, not the content.
    std::vector<std::uint8_t> bytes = SolidBmp(40, 30, Red);
    if (c.content == RouteCase::Garbage)
        bytes.assign(200, 0x5A);
    // The rows are stored from the bottom up, so cutting the end of the file loses the top of the
    // picture.
    if (c.content == RouteCase::CutOff) // 20 of 30 rows left: the pack keeps them
        bytes.resize(bytes.size() * 2 / 3);
    const std::string path = folder.Write(c.fileName, bytes);
    TPGThumbs thumbs;
    thumbs.SetThumbSize(56, 56);
    const auto thumb = thumbs.MakeThumb(path);
    switch (c.expected) {
    case RouteCase::None:
        EXPECT_EQ(thumb, nullptr);
        break;
    case RouteCase::Failed:
        ASSERT_NE(thumb, nullptr);
        EXPECT_FALSE(thumb->HasPixels());
        EXPECT_EQ(thumb->Width, 0);
        EXPECT_EQ(thumb->Height, 0);
        // A failed thumbnail still carries its path, so it can be matched to its file.
        EXPECT_EQ(thumb->FileName, path);
        break;
    case RouteCase::Pixels:
        ASSERT_NE(thumb, nullptr);
        ASSERT_TRUE(thumb->HasPixels());
        EXPECT_EQ(thumb->HeaderInfo.ImageWidth, 40);
        // The 40 x 30 picture starts at (8, 13), so this is picture row 27 of 0 to 29, among the
        // rows that survive the cut.
        EXPECT_EQ(PixelAt(thumb->Pixels, thumb->RowBytes, 28, 40),
                  Red); // near the bottom: kept when cut off
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThumbRouteTest,
    testing::Values(RouteCase{"BmpUpperCase", "a.BMP", RouteCase::Good, RouteCase::Pixels},
                    RouteCase{"BmpGarbage", "a.bmp", RouteCase::Garbage, RouteCase::None},
                    RouteCase{"BmpCutOff", "a.Bmp", RouteCase::CutOff, RouteCase::None},
                    RouteCase{"DibGood", "a.dib", RouteCase::Good, RouteCase::Pixels},
                    RouteCase{"DibGarbage", "a.dib", RouteCase::Garbage, RouteCase::Failed},
                    RouteCase{"DibCutOffKeepsRows", "a.dib", RouteCase::CutOff, RouteCase::Pixels},
                    RouteCase{"RleGarbage", "a.rle", RouteCase::Garbage, RouteCase::Failed},
                    RouteCase{"PngGarbage", "a.png", RouteCase::Garbage, RouteCase::Failed},
                    RouteCase{"UnknownExtension", "a.xyz", RouteCase::Good, RouteCase::Failed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MakeThumb, MissingFileGivesFailedThumbWithEmptyHeader)
{
    TempFolder folder;
    TPGThumbs thumbs;
    thumbs.SetThumbSize(56, 56);
    const auto thumb = thumbs.MakeThumb(folder.File("missing.png"));
    ASSERT_NE(thumb, nullptr);
    EXPECT_FALSE(thumb->HasPixels());
    EXPECT_EQ(thumb->HeaderInfo, TPGHeaderInfo{});
    // The same missing file by the bitmap route gives null instead of a failed thumbnail.
    EXPECT_EQ(thumbs.MakeThumb(folder.File("missing.bmp")), nullptr);
}

TEST(MakeThumb, LeavesPackSettingsFastAndWithoutGamma)
{
    // Both settings start at the opposite of what is expected, so the test fails if MakeThumb
    // leaves them alone. The change is visible outside the TPGThumbs object because PackSettings
    // is shared state.
    PackSettings().JpegMethod = jmAccurate;
    PackSettings().GammaCorrection = true;
    TempFolder folder;
    TPGThumbs thumbs;
    thumbs.SetThumbSize(56, 56);
    thumbs.MakeThumb(folder.Write("x.png", SolidPng(4, 4, Red)));
    EXPECT_EQ(PackSettings().JpegMethod, jmFast);
    EXPECT_FALSE(PackSettings().GammaCorrection);
}

struct DenomCase {
    int w, h, thumb;
    int expected;
};

// The result is the largest of 1, 2, 4 and 8 that leaves the decoded picture at least four times
// the fitted size. At 128 the longer edge needs 512 pixels: 4096 / 8 is exactly 512 and gives 8,
// while 4095 / 8 falls just short and gives 4.
TEST(JpegScaleDenomFor, SmallestScaleLeavingAFactorOfFour)
{
    const DenomCase cases[] = {
        {4000, 3000, 56, 8}, {4096, 3000, 128, 8}, {4095, 3000, 128, 4}, {800, 600, 128, 1},
        {200, 100, 56, 1},   {100, 90, 56, 1},     {896, 600, 56, 4}, // 896 / 4 = 4 x 56
        {895, 600, 56, 2},   {1365, 1074, 56, 4},  {1365, 1074, 128, 2},
    };
    for (const DenomCase& c : cases) {
        EXPECT_EQ(JpegScaleDenomFor(c.w, c.h, ThumbPlacement(c.w, c.h, c.thumb, c.thumb)),
                  c.expected)
            << c.w << "x" << c.h << " at " << c.thumb;
    }
}

// A photo-like test image: smooth gradients with some detail.
std::vector<std::uint8_t> PhotoSamples(int w, int h)
{
    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The wave adds at most 40 either way, so red stays between 20 and 250 and green
            // between 10 and 240. The clamp keeps the conversion to a byte in range if these
            // numbers are changed.
            const double wave = 40 * std::sin(x * 0.05) * std::cos(y * 0.03);
            rgb.push_back(
                static_cast<std::uint8_t>(std::clamp(60 + 150.0 * x / w + wave, 0.0, 255.0)));
            rgb.push_back(
                static_cast<std::uint8_t>(std::clamp(200 - 150.0 * y / h + wave, 0.0, 255.0)));
            // Blue alternates between two levels in 16-pixel squares, which gives hard edges
            // beside the smooth red and green.
            rgb.push_back(static_cast<std::uint8_t>((x / 16 + y / 16) % 2 ? 180 : 70));
        }
    }
    return rgb;
}

// The thumbnail made from the scaled-down decoding differs from one made from the full picture
// by no more than the project's tolerance (worst 12 levels, mean 1.5): compare with a full-size
// decoding shrunk by the same precise stretch. (Before, the scaled picture's rounded-up last
// column and row were stretched as whole ones, and the final resize could be less than 2.)
TEST(MakeThumb, JpegScaleShortcutMatchesFullDecoding)
{
    // 960 x 640 divides evenly by 8. 1365 x 1074 does not: at a quarter it is 341.25 x 268.5, so
    // its last column and row are only partly covered.
    const struct {
        int w, h;
    } images[] = {{960, 640}, {1365, 1074}};
    for (const auto& image : images) {
        for (const bool progressive : {false, true}) {
            TJpegWriteSpec layout;
            layout.Width = image.w;
            layout.Height = image.h;
            layout.Samples = PhotoSamples(image.w, image.h);
            layout.Progressive = progressive;
            layout.Quality = 95;
            TempFolder folder;
            const std::string path = folder.Write("photo.jpg", EncodeJpeg(layout));
            TPGPicture full;
            // The reference uses the fast method that MakeThumb also sets, so the difference
            // measured comes from the scaling and not from the decoder.
            full.LoadOptions.JpegMethod = jmFast;
            full.LoadFromFile(path);

            for (const int size : {56, 128}) {
                const std::string what = std::to_string(image.w) +
                                         (progressive ? " progressive " : " ") +
                                         std::to_string(size);
                TPGThumbs thumbs;
                thumbs.SetThumbSize(size, size);
                const auto thumb = thumbs.MakeThumb(path);
                ASSERT_TRUE(thumb && thumb->HasPixels());
                TPGPicture expected(size, size);
                // The margins have to be silver as in the thumbnail, or they would count as
                // differences. The colour is set before Clear so that it is in place when the
                // picture is cleared.
                expected.BackgroundColor = Silver;
                expected.Clear();
                expected.StretchDraw(ThumbPlacement(image.w, image.h, size, size), full);
                int worst = 0;
                double total = 0;
                for (int y = 0; y < size; ++y) {
                    // Counts colour bytes, three a pixel, so padding at the end of a row is never
                    // compared. Each side is addressed by its own row size.
                    for (int i = 0; i < size * 3; ++i) {
                        const int d =
                            std::abs(thumb->Pixels[y * thumb->RowBytes + i] - expected.Row(y)[i]);
                        worst = std::max(worst, d);
                        total += d;
                    }
                }
                // The worst value catches a single bad column or row that the mean would hide; the
                // mean catches a slight shift of the whole picture.
                EXPECT_LE(worst, 12) << what;
                EXPECT_LE(total / (size * size * 3), 1.5) << what;
            }
        }
    }
}

TEST(TThumb, CopiesPixelsToPicturesOfEitherRowSize)
{
    TPGPicture source(5, 2); // row size 16: one padding byte
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < 15; ++i)
            source.Row(y)[i] = static_cast<std::uint8_t>(y * 100 + i);
    TThumb thumb;
    thumb.CopyPixelsFrom(source);
    EXPECT_EQ(thumb.Width, 5);
    EXPECT_EQ(thumb.Height, 2);
    EXPECT_EQ(thumb.RowBytes, 16);
    // Two rows of 16: the padding is stored too.
    ASSERT_EQ(thumb.Pixels.size(), 32u);

    TPGPicture copy;
    thumb.CopyPixelsTo(copy);
    ASSERT_EQ(copy.Width(), 5);
    ASSERT_EQ(copy.Height(), 2);
    // Only the 15 colour bytes are compared; the padding byte is left out.
    for (int y = 0; y < 2; ++y)
        EXPECT_TRUE(std::equal(source.Row(y), source.Row(y) + 15, copy.Row(y)));

    // A stored row shorter than the picture's (a hand-made thumb): only its bytes are copied.
    TThumb narrow;
    narrow.Width = 5;
    narrow.Height = 1;
    narrow.RowBytes = 6;
    // Five pixels need 15 bytes a row but only 6 are stored. Byte 5 is thus the last one copied,
    // and byte 6 the first that stays zero.
    narrow.Pixels.assign(6, 7);
    TPGPicture target;
    narrow.CopyPixelsTo(target);
    EXPECT_EQ(target.Row(0)[5], 7);
    EXPECT_EQ(target.Row(0)[6], 0);

    TThumb failed;
    // The target still holds the 5 x 2 picture from above; copying a thumbnail without pixels must
    // empty it.
    failed.CopyPixelsTo(copy);
    EXPECT_TRUE(copy.Empty());
}

} // namespace
