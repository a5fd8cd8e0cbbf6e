// PCX reader: every layout against the writer, runs across scan lines, damaged files.
#include "PGTestUtil.h"

#include "PcxWriter.h"

namespace {

// Exercises LoadPcx and PcxInfo with files made in two ways. Round trips encode a known image with
// EncodePcx and compare the decoded picture pixel by pixel, while cases about exact run codes
// assemble their bytes with HandPcx. Damage cases patch or shorten a valid file and compare the
// error message. Decoding is strict unless a test passes Tolerant(), which lets a partial picture
// be examined.
TRgbaImage BlackAndWhite(int width, int height)
{
    TRgbaImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Squares leave 0 or 1 modulo 3, so row 0 is white at x = 0, 3, 6, row 1 is all black
            // and row 2 is white everywhere row 0 is black.
            const std::uint8_t v = (x * x + y) % 3 == 0 ? 255 : 0;
            image.At(x, y) = {v, v, v, 255};
        }
    return image;
}

// A 128-byte header for a 1-plane 8-bit RLE image of width x height, followed by data.
TBytes HandPcx(int width, int height, const TBytes& data, int bytesPerLine = 0)
{
    TBytes out(128, 0);
    out[0] = 0x0A, out[1] = 5, out[2] = 1, out[3] = 8;
    // The header holds the last column and row, not the size: 3 x 2 is stored as 2 and 1. Only low
    // bytes are written, so sides must stay within 1 to 256 and a line within 255 bytes.
    out[8] = static_cast<std::uint8_t>(width - 1);
    out[10] = static_cast<std::uint8_t>(height - 1);
    out[65] = 1;
    out[66] = static_cast<std::uint8_t>(bytesPerLine ? bytesPerLine : width);
    out.resize(128 + data.size());
    std::copy(data.begin(), data.end(), out.begin() + 128);
    return out; // no trailing palette: grey levels
}

} // namespace

TEST(Pcx, EveryLayoutRoundTrips)
{
    // Widths 19 and 21 at one bit and 9 at four bits end inside a byte, so unused bits must not
    // become pixels. The colour count given to PatternImage keeps each image within what its
    // layout can store without loss.
    const struct {
        const char* Name;
        TRgbaImage Image;
        TPcxWriteOptions Options;
    } cases[] = {
        {"monochrome", BlackAndWhite(19, 5), {.Bits = 1, .Planes = 1}},
        {"16 colours planar", PatternImage(21, 4, 16), {.Bits = 1, .Planes = 4}},
        {"16 colours packed", PatternImage(9, 3, 16), {.Bits = 4, .Planes = 1}},
        {"256 colours", PatternImage(70, 6, 256), {.Bits = 8, .Planes = 1}},
        {"true colour", PatternImage(13, 7), {.Bits = 8, .Planes = 3}},
        {"true colour stored", PatternImage(13, 7), {.Bits = 8, .Planes = 3, .Rle = false}},
        {"runs across lines",
         TRgbaImage(150, 5, {10, 20, 30, 255}),
         {.Bits = 8, .Planes = 3, .RunsAcrossLines = true}},
    };
    for (const auto& c : cases) {
        const TBytes bytes = EncodePcx(c.Image, c.Options);
        EXPECT_TRUE(SamePixels(Decode(LoadPcx, bytes), c.Image)) << c.Name;
        EXPECT_EQ(PcxInfo(bytes).BitsPerPixel, c.Options.Bits * c.Options.Planes) << c.Name;
    }
}

// A byte with its top two bits set is a count in the low six, applied to the next byte: 0xC4, 5
// gives four fives. A count of zero still consumes its value byte, and 0xC7 as a pixel needs the
// prefix 0xC1.
TEST(Pcx, RunsAreOneStreamAcrossScanLines)
{
    const struct {
        const char* Name;
        TBytes Data;
        std::vector<int> Levels; // 3 x 2, row by row
    } cases[] = {
        {"run ends with the line", {0xC3, 5, 0xC3, 9}, {5, 5, 5, 9, 9, 9}},
        {"run carries into the next line", {0xC4, 5, 0xC2, 9}, {5, 5, 5, 5, 9, 9}},
        {"run past the last line is cut", {0xC3, 5, 0xFF, 9}, {5, 5, 5, 9, 9, 9}},
        {"literals, an empty run and a coded literal",
         {1, 2, 0xC0, 99, 3, 0xC1, 0xC7, 4, 6},
         {1, 2, 3, 0xC7, 4, 6}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChannelLevels(Decode(LoadPcx, HandPcx(3, 2, c.Data))), c.Levels) << c.Name;
    // Padding bytes at the end of each line are part of the stream but not of the picture.
    EXPECT_EQ(ChannelLevels(Decode(LoadPcx, HandPcx(3, 2, {0xC4, 5, 0xC4, 9}, 4))),
              (std::vector<int>{5, 5, 5, 9, 9, 9}));
}

TEST(Pcx, MissingTrailingPaletteGivesGreys)
{
    // 200 is 0xC8 and would read as a run code, so it is written as a run of one.
    EXPECT_EQ(ChannelLevels(Decode(LoadPcx, HandPcx(2, 1, {0, 0xC1, 200}))),
              (std::vector<int>{0, 200}));
}

TEST(Pcx, DamagedFiles)
{
    const TBytes good = EncodePcx(PatternImage(8, 8), {});
    TBytes notPcx = good;
    notPcx[0] = 0x0B;
    TBytes inverted = good;
    inverted[8] = 0, inverted[9] = 0, inverted[4] = 5; // xMin 5 > xMax 0
    TBytes narrowLine = good;
    narrowLine[66] = 4; // 4 bytes a line for 8 pixels
    TBytes twoPlanes = good;
    twoPlanes[65] = 2;
    TBytes huge = good;
    // Both last coordinates become 65535, which makes each side 65536.
    huge[8] = 0xFF, huge[9] = 0xFF, huge[10] = 0xFF, huge[11] = 0xFF, huge[66] = 0xFF,
    huge[67] = 0xFF;
    const TDamagedFile cases[] = {
        {"empty", {}, ErrTruncated},
        {"header cut", TBytes(good.begin(), good.begin() + 100), ErrTruncated},
        {"data cut", TBytes(good.begin(), good.end() - 3), ErrTruncated},
        {"not PCX", notPcx, ErrBadHeader},
        {"xMin above xMax", inverted, ErrBadHeader},
        {"line shorter than the width", narrowLine, ErrBadHeader},
        {"unsupported planes", twoPlanes, ErrUnsupported},
        {"65536 squared", huge, ErrTooLarge},
    };
    ExpectDecodeErrors(LoadPcx, cases);
}

TEST(Pcx, TruncatedFileKeepsItsRowsWhenWarningsAreIgnored)
{
    TBytes bytes = EncodePcx(TRgbaImage(4, 4, {255, 0, 0, 255}), {.Rle = false});
    // Without RLE the cut position is exact. The five extra bytes cover the third line's first
    // plane and one byte of the second, and that unfinished row must stay background.
    bytes.resize(128 + 2 * 12 + 5); // two whole scan lines of 3 planes x 4 bytes
    const TPGPicture picture = Decode(LoadPcx, bytes, Tolerant(), {1, 2, 3});
    EXPECT_TRUE(RowsAre(picture, 0, 2, {255, 0, 0}));
    EXPECT_TRUE(RowsAre(picture, 2, 4, {1, 2, 3}));
    // A file far too short for its size is refused before anything is allocated.
    TBytes claim = HandPcx(200, 200, {0xFF, 1});
    // The single pair expands to 63 bytes, against 200 * 200 = 40000 declared.
    EXPECT_EQ(DecodeError(LoadPcx, claim), ErrTruncated);
}

TEST(Pcx, HeaderInfo)
{
    const TBytes bytes = EncodePcx(PatternImage(30, 20, 16), {.Bits = 1, .Planes = 4});
    EXPECT_EQ(PcxInfo(bytes),
              (TPGHeaderInfo{"PCX", "16 colours, planar", "Version 5, RLE", 30, 20, "16", 4, 1}));
    EXPECT_EQ(PcxInfo(EncodePcx(PatternImage(3, 2))).ColorsText, "16.7M");
    EXPECT_EQ(PcxInfo(EncodePcx(BlackAndWhite(3, 2), {.Bits = 1, .Planes = 1})).ColorsText, "2");
}
