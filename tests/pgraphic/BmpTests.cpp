// BMP, DIB and RLE reader: every layout against the writer, hand-made RLE streams, damaged files.
#include "PGTestUtil.h"

#include "BmpWriter.h"

namespace {

// A BMP file with a 40-byte header, the given palette and pixel bytes as stored.
TBytes HandBmp(int width, int height, int bits, std::uint32_t compression,
               const std::vector<TRgba>& palette, const TBytes& pixels,
               std::uint32_t colorsUsed = 0)
{
    TBytes out = {'B', 'M'};
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> 8 * i));
    };
    auto put16 = [&](std::uint32_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const std::uint32_t offset = 14 + 40 + 4 * static_cast<std::uint32_t>(palette.size());
    put32(offset + static_cast<std::uint32_t>(pixels.size()));
    put32(0);
    put32(offset);
    put32(40);
    put32(static_cast<std::uint32_t>(width));
    put32(static_cast<std::uint32_t>(height));
    put16(1);
    put16(static_cast<std::uint32_t>(bits));
    put32(compression);
    put32(static_cast<std::uint32_t>(pixels.size()));
    put32(0);
    put32(0);
    put32(colorsUsed ? colorsUsed : static_cast<std::uint32_t>(palette.size()));
    put32(0);
    for (const TRgba& c : palette)
        out.insert(out.end(), {c[2], c[1], c[0], 0});
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

const std::vector<TRgba> Four = {
    {0, 0, 0, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
const TPGColor K{0, 0, 0}, R{255, 0, 0}, G{0, 255, 0}, B{0, 0, 255}, Bg{7, 8, 9};

// The rows of a picture as colour names: K, R, G, B, '.' (background), '?' for anything else.
std::vector<std::string> Rows(const TPGPicture& picture)
{
    std::vector<std::string> rows;
    for (int y = 0; y < picture.Height(); ++y) {
        std::string row;
        for (int x = 0; x < picture.Width(); ++x) {
            const TPGColor c = PixelAt(picture, x, y);
            row += c == K ? 'K' : c == R ? 'R' : c == G ? 'G' : c == B ? 'B' : c == Bg ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace

TEST(Bmp, EveryLayoutRoundTrips)
{
    // Colours 0 and 255 survive 5-bit and 6-bit channels exactly.
    TRgbaImage binary(7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            binary.At(x, y) = {std::uint8_t((x & 1) * 255), std::uint8_t((y & 1) * 255),
                               std::uint8_t(((x + y) % 3 == 0) * 255), 255};
    const struct {
        const char* Name;
        TRgbaImage Image;
        TBmpWriteOptions Options;
    } cases[] = {
        {"1-bit", PatternImage(13, 4, 2), {.Bits = 1}},
        {"2-bit", PatternImage(7, 3, 4), {.Bits = 2}},
        {"4-bit", PatternImage(9, 5, 16), {.Bits = 4}},
        {"8-bit", PatternImage(11, 3, 200), {.Bits = 8}},
        {"8-bit top-down", PatternImage(11, 3, 200), {.Bits = 8, .TopDown = true}},
        {"RLE8", PatternImage(300, 3, 7), {.Bits = 8, .Rle = true}},
        {"RLE4", PatternImage(33, 4, 5), {.Bits = 4, .Rle = true}},
        {"16-bit 555", binary, {.Bits = 16}},
        {"16-bit 565", binary, {.Bits = 16, .Rgb565 = true}},
        {"24-bit", PatternImage(5, 4), {}},
        {"24-bit top-down", PatternImage(5, 4), {.TopDown = true}},
        {"32-bit", PatternImage(3, 3), {.Bits = 32}},
        {"32-bit alpha opaque", PatternImage(3, 3), {.Bits = 32, .Alpha = true}},
        {"OS/2 8-bit", PatternImage(6, 2, 20), {.Bits = 8, .Os2 = true}},
        {"OS/2 24-bit", PatternImage(6, 2), {.Os2 = true}},
        {"packed DIB", PatternImage(4, 4, 10), {.Bits = 8, .FileHeader = false}},
    };
    for (const auto& c : cases) {
        const TBytes bytes = EncodeBmp(c.Image, c.Options);
        EXPECT_TRUE(SamePixels(Decode(LoadBmp, bytes), c.Image)) << c.Name;
        EXPECT_EQ(BmpInfo(bytes).BitsPerPixel, c.Options.Bits) << c.Name;
    }
}

TEST(Bmp, Os2Version2Header)
{
    // A 64-byte OS/2 2.x header: a 3.x header followed by OS/2's own fields.
    const TRgbaImage image = PatternImage(6, 3, 12);
    TBytes bytes = EncodeBmp(image, {.Bits = 8});
    bytes.insert(bytes.begin() + 54, 24, 0);
    bytes[14] = 64;
    bytes[10] += 24; // pixel offset
    EXPECT_TRUE(SamePixels(Decode(LoadBmp, bytes), image));
    EXPECT_EQ(BmpInfo(bytes).Description, "OS/2 2.x bitmap");
    bytes[30] = 3; // OS/2's Huffman 1D
    EXPECT_EQ(DecodeError(LoadBmp, bytes), ErrUnsupported);
}

TEST(Bmp, SixteenBitChannelsAreScaledToFullRange)
{
    // 5-5-5: 31 -> 255, 16 -> 132; 5-6-5 green: 63 -> 255, 32 -> 130.
    const TBytes p555 = HandBmp(2, 1, 16, 0, {}, {0xFF, 0x7F, 0x10, 0x42});
    EXPECT_EQ(PixelAt(Decode(LoadBmp, p555), 0, 0), (TPGColor{255, 255, 255}));
    EXPECT_EQ(PixelAt(Decode(LoadBmp, p555), 1, 0), (TPGColor{132, 132, 132}));
}

TEST(Bmp, AlphaIsCompositedOverTheBackground)
{
    TRgbaImage image(2, 1);
    image.At(0, 0) = {255, 255, 255, 0};
    image.At(1, 0) = {255, 0, 0, 128};
    const TBytes bytes = EncodeBmp(image, {.Bits = 32, .Alpha = true});
    const TPGPicture picture = Decode(LoadBmp, bytes, Strict(), {0, 0, 200});
    EXPECT_EQ(PixelAt(picture, 0, 0), (TPGColor{0, 0, 200}));
    EXPECT_EQ(PixelAt(picture, 1, 0), (TPGColor{128, 0, 100}));
    EXPECT_EQ(BmpInfo(bytes).Details, "bit fields with alpha");
    TPGLoadOptions dropAlpha;
    dropAlpha.DropAlpha = true;
    EXPECT_EQ(PixelAt(Decode(LoadBmp, bytes, dropAlpha, {0, 0, 200}), 1, 0), (TPGColor{255, 0, 0}));
    // Without an alpha mask the fourth byte is padding, whatever it holds.
    EXPECT_EQ(PixelAt(Decode(LoadBmp, EncodeBmp(image, {.Bits = 32}), Strict(), {0, 0, 200}), 0, 0),
              (TPGColor{255, 255, 255}));
}

TEST(Bmp, RleStreams)
{
    // 4 x 3 RLE8 pictures, bottom-up: the first stored row is the bottom one. Palette K R G B.
    const struct {
        const char* Name;
        TBytes Stream;
        std::vector<std::string> Rows; // top row first
    } cases[] = {
        {"runs and end of line",
         {4, 1, 0, 0, 2, 2, 2, 3, 0, 0, 4, 0, 0, 1},
         {"KKKK", "GGBB", "RRRR"}},
        {"literal with padding", {0, 3, 1, 2, 3, 0, 1, 0, 0, 0, 0, 1}, {"....", "....", "RGBK"}},
        {"delta skips pixels", {1, 1, 0, 2, 2, 1, 1, 3, 0, 1}, {"....", "...B", "R..."}},
        {"end of bitmap leaves background", {4, 2, 0, 1, 4, 3}, {"....", "....", "GGGG"}},
        {"run fills the row exactly", {4, 1, 0, 0, 4, 2, 0, 1}, {"....", "GGGG", "RRRR"}},
        {"run past the row end is dropped", {6, 1, 0, 0, 4, 2, 0, 1}, {"....", "GGGG", "RRRR"}},
        {"literal past the row end is dropped",
         {0, 6, 1, 1, 1, 1, 2, 2, 0, 1},
         {"....", "....", "RRRR"}},
        {"no wrap without end of line", {3, 1, 3, 2, 0, 1}, {"....", "....", "RRRG"}},
        {"delta below the last row ends the image",
         {2, 1, 0, 2, 0, 9, 4, 2},
         {"....", "....", "RR.."}},
        {"data after the last row is ignored",
         {4, 1, 0, 0, 4, 1, 0, 0, 4, 1, 0, 0, 4, 2},
         {"RRRR", "RRRR", "RRRR"}},
    };
    for (const auto& c : cases) {
        const TBytes bytes = HandBmp(4, 3, 8, 1, Four, c.Stream);
        EXPECT_EQ(Rows(Decode(LoadBmp, bytes, Strict(), Bg)), c.Rows) << c.Name;
    }
}

// End-of-line, delta and end codes leave pixels to the background, so a few bytes of RLE can
// declare any size. A picture above 16 MB must have at least half its pixels set by its stream,
// strict loads or not (the stream is valid); small sparse pictures load as they stand. (Before, a
// 1 KB stream setting 255 pixels took its declared 773 MB.)
TEST(Bmp, LargeRlePicturesMustBeHalfFilledByTheirStream)
{
    // rows full rows of 2550 pixels (ten runs of 255 and an end of line), then a run of 255 and
    // the end of the bitmap.
    const auto stream = [](int rows) {
        TBytes bytes;
        for (int r = 0; r < rows; ++r) {
            for (int i = 0; i < 10; ++i)
                bytes.insert(bytes.end(), {255, 1});
            bytes.insert(bytes.end(), {0, 0});
        }
        bytes.insert(bytes.end(), {255, 2, 0, 1});
        return bytes;
    };
    const struct {
        const char* name;
        int height;     // of 2550 pixels wide
        int filledRows; // before the last run
        bool loads;
    } cases[] = {
        {"sparse, 18 MB", 2400, 0, false},
        {"just under half, 18 MB", 2400, 1199, false},
        {"half filled, 18 MB", 2400, 1200, true},
        {"sparse, 15 MB", 2000, 0, true},
    };
    for (const auto& c : cases) {
        const TBytes bytes = HandBmp(2550, c.height, 8, 1, Four, stream(c.filledRows));
        for (const TPGLoadOptions& options : {Strict(), Tolerant()}) {
            EXPECT_EQ(DecodeError(LoadBmp, bytes, options), c.loads ? "" : ErrTruncated)
                << c.name << (options.ReadWarnings == pgwaIgnore ? " tolerant" : " strict");
        }
    }
}

TEST(Bmp, Rle4Nibbles)
{
    // A run alternates its two nibbles; an odd literal is padded to a 16-bit boundary.
    const TBytes stream = {5, 0x12, 0, 0, 0, 5, 0x31, 0x23, 0x10, 0, 0, 1};
    const TBytes bytes = HandBmp(5, 2, 4, 2, Four, stream);
    EXPECT_EQ(Rows(Decode(LoadBmp, bytes, Strict(), Bg)),
              (std::vector<std::string>{"BRGBR", "RGRGR"}));
}

TEST(Bmp, DamagedFiles)
{
    const TBytes good = EncodeBmp(PatternImage(4, 4));
    TBytes hugeWidth = good;
    hugeWidth[18] = 0xFF, hugeWidth[19] = 0xFF, hugeWidth[20] = 0xFF, hugeWidth[21] = 0x7F;
    TBytes zeroWidth = good;
    zeroWidth[18] = 0;
    TBytes badOffset = good;
    badOffset[10] = 0xFF, badOffset[11] = 0xFF;
    TBytes badHeaderSize = good;
    badHeaderSize[14] = 200;
    TBytes jpegInside = good;
    jpegInside[30] = 4;
    TBytes badMask = EncodeBmp(PatternImage(2, 2), {.Bits = 16, .Rgb565 = true});
    badMask[54] = 0x0F, badMask[55] = 0xF0; // red mask 0xF00F: not contiguous
    const TDamagedFile cases[] = {
        {"empty", {}, ErrTruncated},
        {"file header only", TBytes(good.begin(), good.begin() + 14), ErrTruncated},
        {"header cut", TBytes(good.begin(), good.begin() + 30), ErrTruncated},
        {"pixels cut", TBytes(good.begin(), good.end() - 1), ErrTruncated},
        {"huge width", hugeWidth, ErrTooLarge},
        {"zero width", zeroWidth, ErrBadHeader},
        {"pixel offset past the end", badOffset, ErrTruncated},
        {"unknown header size", badHeaderSize, ErrBadHeader},
        {"embedded JPEG", jpegInside, ErrUnsupported},
        {"non-contiguous mask", badMask, ErrBadHeader},
        {"index beyond palette", HandBmp(2, 1, 8, 0, Four, {1, 4, 0, 0}), ErrBadIndex},
        {"RLE index beyond palette", HandBmp(2, 1, 8, 1, Four, {2, 9, 0, 1}), ErrBadIndex},
        {"RLE without end", HandBmp(4, 2, 8, 1, Four, {4, 1, 0, 0}), ErrTruncated},
        {"RLE literal cut", HandBmp(4, 1, 8, 1, Four, {0, 4, 1, 1}), ErrTruncated},
    };
    ExpectDecodeErrors(LoadBmp, cases);
}

TEST(Bmp, TruncatedFileKeepsItsRowsWhenWarningsAreIgnored)
{
    // Bottom-up: the rows that survive are the bottom ones; top-down: the top ones.
    TRgbaImage image(3, 4, {255, 0, 0, 255});
    for (const bool topDown : {false, true}) {
        TBytes bytes = EncodeBmp(image, {.TopDown = topDown});
        bytes.resize(bytes.size() - 12 - 5); // one row and part of another gone
        EXPECT_EQ(DecodeError(LoadBmp, bytes), ErrTruncated);
        const TPGPicture picture = Decode(LoadBmp, bytes, Tolerant(), Bg);
        const std::vector<std::string> expected =
            topDown ? std::vector<std::string>{"RRR", "RRR", "...", "..."}
                    : std::vector<std::string>{"...", "...", "RRR", "RRR"};
        EXPECT_EQ(Rows(picture), expected) << topDown;
    }
    // Not one whole row: nothing to show.
    TBytes stub = EncodeBmp(image);
    stub.resize(54 + 5);
    EXPECT_EQ(DecodeError(LoadBmp, stub, Tolerant()), ErrTruncated);
    // RLE cut in its second row.
    const TBytes rle = HandBmp(4, 3, 8, 1, Four, {4, 1, 0, 0, 2, 2});
    EXPECT_EQ(Rows(Decode(LoadBmp, rle, Tolerant(), Bg)),
              (std::vector<std::string>{"....", "GG..", "RRRR"}));
}

TEST(Bmp, HeaderInfo)
{
    const TBytes rle =
        EncodeBmp(PatternImage(30, 20, 16), {.Bits = 4, .Rle = true, .TopDown = true});
    EXPECT_EQ(BmpInfo(rle),
              (TPGHeaderInfo{"BMP", "Windows 3.x bitmap", "RLE4, top-down", 30, 20, "16", 4, 1}));
    const TBytes os2 = EncodeBmp(PatternImage(3, 2, 2), {.Bits = 1, .Os2 = true});
    EXPECT_EQ(BmpInfo(os2),
              (TPGHeaderInfo{"BMP", "OS/2 1.x bitmap", "uncompressed", 3, 2, "2", 1, 1}));
    const TBytes v4 = EncodeBmp(PatternImage(3, 2), {.Bits = 32, .Alpha = true});
    EXPECT_EQ(BmpInfo(v4).Description, "Windows 4.x bitmap");
    EXPECT_EQ(BmpInfo(EncodeBmp(PatternImage(3, 2), {.Bits = 16})).ColorsText, "64K");
}
