// TGA reader: every type and depth against the writer, origins, RLE packets, damaged files.
#include "PGTestUtil.h"

#include "TgaWriter.h"

namespace {

// Pixels that 5-bit channels keep exactly.
TRgbaImage FiveBitImage(int width, int height)
{
    // Channels are only 0 or 255, the two ends of the 5-bit range (0 and 31), so no rounding can
    // creep in. At most eight colours occur, which also keeps the map small in the mapped case.
    TRgbaImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.At(x, y) = {std::uint8_t(x % 2 * 255), std::uint8_t(y % 2 * 255),
                              std::uint8_t((x + y) % 3 == 0 ? 255 : 0), 255};
    return image;
}

TRgbaImage GreyImage(int width, int height)
{
    TRgbaImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // In the 6 x 6 images the largest value is 5 * 20 + 5 * 3 = 115, so nothing wraps, and
            // all 36 values differ: a swapped row or column shows up.
            const auto v = static_cast<std::uint8_t>(x * 20 + y * 3);
            image.At(x, y) = {v, v, v, 255};
        }
    return image;
}

// An uncompressed 24-bit or RLE true-colour file of width x height with the given pixel data.
TBytes HandTga(int type, int width, int height, const TBytes& data, std::uint8_t descriptor = 0x20)
{
    // Width and height fill only the low bytes at offsets 12 and 14, so neither may exceed 255.
    // The default descriptor 0x20 puts the origin at the top left, so data is given in reading
    // order.
    TBytes out = {0,
                  0,
                  static_cast<std::uint8_t>(type),
                  0,
                  0,
                  0,
                  0,
                  0,
                  0,
                  0,
                  0,
                  0,
                  static_cast<std::uint8_t>(width),
                  0,
                  static_cast<std::uint8_t>(height),
                  0,
                  24,
                  descriptor};
    // The pixel data starts right after the 18-byte header, since the image id length and the
    // colour map fields are zero.
    out.resize(18 + data.size());
    std::copy(data.begin(), data.end(), out.begin() + 18);
    return out;
}

} // namespace

TEST(Tga, EveryTypeAndDepthRoundTrips)
{
    const struct {
        const char* Name;
        TRgbaImage Image;
        // Fields left out keep the writer's defaults, which the "true colour 24" case uses alone.
        // The RLE images 200 and 300 pixels wide have rows longer than the 128 pixels one packet
        // can hold.
        TTgaWriteOptions Options;
    } cases[] = {
        {"mapped", PatternImage(9, 4, 40), {.Type = 1}},
        {"mapped 32-bit entries", PatternImage(9, 4, 40), {.Type = 1, .MapEntryBits = 32}},
        {"mapped 16-bit entries", FiveBitImage(5, 3), {.Type = 1, .MapEntryBits = 16}},
        {"mapped RLE", PatternImage(200, 3, 3), {.Type = 9}},
        {"true colour 24", PatternImage(7, 5), {}},
        {"true colour 32", PatternImage(7, 5), {.Depth = 32}},
        {"true colour 16", FiveBitImage(7, 5), {.Depth = 16}},
        {"true colour 15", FiveBitImage(7, 5), {.Depth = 15}},
        {"true colour RLE", PatternImage(300, 4, 5), {.Type = 10}},
        {"true colour RLE 32", PatternImage(300, 4, 5), {.Type = 10, .Depth = 32}},
        {"grey", GreyImage(6, 6), {.Type = 3, .Depth = 8}},
        {"grey with alpha", GreyImage(6, 6), {.Type = 3, .Depth = 16}},
        {"grey RLE", GreyImage(6, 6), {.Type = 11, .Depth = 8}},
        {"top-left origin", PatternImage(4, 3), {.TopDown = true}},
        {"right to left", PatternImage(4, 3), {.RightToLeft = true}},
        {"RLE top-left right to left",
         PatternImage(40, 3, 4),
         {.Type = 10, .TopDown = true, .RightToLeft = true}},
    };
    for (const auto& c : cases) {
        const TBytes bytes = EncodeTga(c.Image, c.Options);
        // Whatever origin the file was written with, the decoded picture must match the image as
        // it was before encoding, so rows and columns have to be put back in order.
        EXPECT_TRUE(SamePixels(Decode(LoadTga, bytes), c.Image)) << c.Name;
    }
}

TEST(Tga, AlphaIsCompositedOverTheBackground)
{
    TRgbaImage image(2, 1);
    image.At(0, 0) = {255, 255, 255, 0};
    image.At(1, 0) = {255, 0, 0, 128};
    // Alpha can come with the pixel itself or with a 32-bit colour map entry; both paths must give
    // the same result.
    for (const TTgaWriteOptions options :
         {TTgaWriteOptions{.Depth = 32}, TTgaWriteOptions{.Type = 9, .MapEntryBits = 32}}) {
        const TPGPicture picture =
            Decode(LoadTga, EncodeTga(image, options), Strict(), {0, 0, 200});
        EXPECT_EQ(PixelAt(picture, 0, 0), (TPGColor{0, 0, 200})) << options.Type;
        // Red is 255 * 128 / 255 = 128; blue is what shows through of the background, 200 * 127 /
        // 255 = 99.6, rounded to 100.
        EXPECT_EQ(PixelAt(picture, 1, 0), (TPGColor{128, 0, 100})) << options.Type;
        TPGLoadOptions dropAlpha;
        // With alpha dropped the stored colour comes through unblended, so the background's blue
        // must not appear.
        dropAlpha.DropAlpha = true;
        EXPECT_EQ(PixelAt(Decode(LoadTga, EncodeTga(image, options), dropAlpha, {0, 0, 200}), 1, 0),
                  (TPGColor{255, 0, 0}))
            << options.Type;
    }
    // Without alpha bits in the descriptor the fourth byte is not alpha.
    TBytes noAlpha = EncodeTga(image, {.Depth = 32});
    // The low four bits of the descriptor count the alpha bits. With them cleared, the first
    // pixel's fourth byte of 0 must not make it transparent, so it shows white instead of
    // background.
    noAlpha[17] &= 0xF0;
    EXPECT_EQ(PixelAt(Decode(LoadTga, noAlpha), 0, 0), (TPGColor{255, 255, 255}));
}

TEST(Tga, RlePacketsAreOneStreamAcrossRows)
{
    const struct {
        const char* Name;
        // A packet's high bit marks a run and its low seven bits hold the length minus one: 0x82
        // repeats one pixel 3 times, while 0x02 is followed by 3 separate pixels. Pixels are
        // stored blue, green, red, so the third byte is the one tested. 0x83 covers 4 pixels and
        // so crosses the 3-pixel row; 0xFF would cover 128 where only 3 are left.
        TBytes Data;
        std::vector<int> Reds; // 3 x 2, top-left origin
    } cases[] = {
        {"packets end with the row", {0x82, 0, 0, 10, 0x82, 0, 0, 20}, {10, 10, 10, 20, 20, 20}},
        {"run packet carries into the next row",
         {0x83, 0, 0, 10, 0x81, 0, 0, 20},
         {10, 10, 10, 10, 20, 20}},
        {"raw packet carries into the next row",
         {0x81, 0, 0, 10, 0x02, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0x80, 0, 0, 4},
         {10, 10, 1, 2, 3, 4}},
        {"packet past the last pixel is cut",
         {0x82, 0, 0, 10, 0xFF, 0, 0, 20},
         {10, 10, 10, 20, 20, 20}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChannelLevels(Decode(LoadTga, HandTga(10, 3, 2, c.Data)), &TPGColor::R), c.Reds)
            << c.Name;
}

TEST(Tga, DamagedFiles)
{
    const TBytes mapped = EncodeTga(PatternImage(4, 4, 3), {.Type = 1});
    TBytes badIndex = mapped;
    badIndex[badIndex.size() - 1] = 3; // the map has entries 0 to 2
    TBytes mapOffset = mapped;
    mapOffset[3] = 1; // map starts at index 1: pixel index 0 is not in it
    TBytes noMap = mapped;
    // Byte 1 says whether a colour map is present; the image type still asks for one.
    noMap[1] = 0;
    TBytes badDepth = EncodeTga(PatternImage(2, 2), {});
    badDepth[16] = 12;
    TBytes type32 = EncodeTga(PatternImage(2, 2), {});
    type32[2] = 32;
    TBytes zeroWidth = EncodeTga(PatternImage(2, 2), {});
    // Clearing the low byte is enough, as a width of 2 leaves the high byte zero.
    zeroWidth[12] = 0;
    TBytes longId = EncodeTga(PatternImage(2, 2), {});
    // An id of 255 bytes would push the pixel data beyond the end of this small file.
    longId[0] = 255;
    // The map is cut 2 bytes after the 18-byte header. Raw packet 0x05 promises 6 pixels, 18
    // bytes, but 3 bytes follow. In the last case 255 x 255 is 65025 pixels, while the single run
    // packet supplies 128.
    const TDamagedFile cases[] = {
        {"empty", {}, ErrTruncated},
        {"header cut", TBytes(mapped.begin(), mapped.begin() + 10), ErrTruncated},
        {"map cut", TBytes(mapped.begin(), mapped.begin() + 20), ErrTruncated},
        {"pixels cut", TBytes(mapped.begin(), mapped.end() - 1), ErrTruncated},
        {"index beyond the map", badIndex, ErrBadIndex},
        {"index below the map's first entry", mapOffset, ErrBadIndex},
        {"mapped type without a map", noMap, ErrUnsupported},
        {"12 bits a pixel", badDepth, ErrUnsupported},
        {"type 32", type32, ErrUnsupported},
        {"zero width", zeroWidth, ErrBadHeader},
        {"image id past the end", longId, ErrTruncated},
        {"RLE raw packet cut", HandTga(10, 3, 2, {0x05, 1, 2, 3}), ErrTruncated},
        {"RLE 65535 squared in a few bytes", HandTga(10, 255, 255, {0xFF, 1, 2, 3}), ErrTruncated},
    };
    ExpectDecodeErrors(LoadTga, cases);
}

TEST(Tga, TruncatedFileKeepsItsRowsWhenWarningsAreIgnored)
{
    const TRgbaImage image(3, 4, {255, 0, 0, 255});
    for (const bool topDown : {false, true}) {
        // Packets of at most 3 pixels make each one-colour row a single run packet of 4 bytes, so
        // the cut below falls at a known place.
        TBytes bytes = EncodeTga(image, {.Type = 10, .TopDown = topDown, .RlePacketMax = 3});
        bytes.resize(bytes.size() - 4 - 2); // the last row's packet and part of the one before
        const TPGPicture picture = Decode(LoadTga, bytes, Tolerant(), {1, 2, 3});
        // Two whole rows survive, the first two stored. They are the top rows in a top-down file
        // and rows 2 and 3 in a bottom-up one; the lost pair, starting at 2 - firstKept, must show
        // background.
        const int firstKept = topDown ? 0 : 2;
        EXPECT_TRUE(RowsAre(picture, firstKept, firstKept + 2, {255, 0, 0})) << topDown;
        EXPECT_TRUE(RowsAre(picture, 2 - firstKept, 4 - firstKept, {1, 2, 3})) << topDown;
    }
}

TEST(Tga, HeaderInfo)
{
    // The colour count follows the 8-bit index, not the number of colours in the image.
    // Bottom-left is the origin when TopDown is not set.
    EXPECT_EQ(
        TgaInfo(EncodeTga(PatternImage(30, 20, 4), {.Type = 9})),
        (TPGHeaderInfo{"TGA", "Colour-mapped", "RLE, bottom-left origin", 30, 20, "256", 8, 1}));
    EXPECT_EQ(
        TgaInfo(EncodeTga(GreyImage(3, 2), {.Type = 3, .Depth = 16, .TopDown = true})),
        (TPGHeaderInfo{"TGA", "Greyscale", "uncompressed, top-left origin", 3, 2, "256", 16, 1}));
    EXPECT_EQ(TgaInfo(EncodeTga(PatternImage(3, 2), {.Depth = 16})).ColorsText, "64K");
    // The extra 8 bits are alpha and add no colours, so 32-bit files report the same count as
    // 24-bit ones would.
    EXPECT_EQ(TgaInfo(EncodeTga(PatternImage(3, 2), {.Depth = 32})).ColorsText, "16.7M");
}
