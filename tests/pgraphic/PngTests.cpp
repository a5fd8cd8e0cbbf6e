// The PNG reader: every colour type and depth against samples computed here, interlacing, tRNS,
// alpha over the background, gamma left alone, damaged and cut-off files, header information.
#include "PGTestUtil.h"
#include "PngWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Builds PNG files whose pixels are known in advance and checks what LoadPng and PngInfo make of
// them. MakeFixture draws random samples, packs them into raw rows and works out the expected
// colours beside them; EncodePng turns the rows into a file, and SamePixels compares the decoded
// picture. Tests of damage take an encoded file and cut it or overwrite bytes at fixed offsets,
// then look at the error or the surviving rows. Expected images are composited over this colour,
// so the same one must be passed to Decode.
constexpr TPGColor Background{10, 200, 90};

// Puts a sample of `depth` bits at sample index i of a packed row.
void PutSample(std::vector<std::uint8_t>& row, std::size_t i, int depth, unsigned value)
{
    // PNG stores 16-bit samples high byte first.
    if (depth == 16) {
        row[2 * i] = static_cast<std::uint8_t>(value >> 8);
        row[2 * i + 1] = static_cast<std::uint8_t>(value);
    } else if (depth == 8) {
        row[i] = static_cast<std::uint8_t>(value);
    } else {
        // Packed samples fill a byte from its high bits down. At depth 2, sample 5 starts at bit
        // 10, which is byte 1, bit 2, so value 3 is shifted left by 4 and gives 0x30. The bits are
        // ORed in, so the row must start zeroed and the value must fit its depth.
        const std::size_t bit = i * depth;
        row[bit / 8] |= static_cast<std::uint8_t>(value << (8 - depth - bit % 8));
    }
}

std::uint8_t To8(unsigned value, int depth)
{
    // Scales so that the largest sample becomes 255: at depth 2, value 1 gives 85. For 16 bits
    // this rounds rather than dropping the low byte: 0x00FF becomes 1, not 0.
    const unsigned max = (1u << depth) - 1;
    return static_cast<std::uint8_t>(std::lround(value * 255.0 / max));
}

// Colour types are PNG's own numbers: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGB with
// alpha. The depth is per sample, so type 6 at depth 16 takes 64 bits a pixel.
struct PngCase {
    const char* name;
    int colorType, depth;
    bool interlaced;
    bool trns; // tRNS: palette alphas, or one transparent grey / RGB value
};

// Random samples for the case, the PNG that stores them and the picture expected from it.
struct PngFixture {
    TPngWriteSpec layout;
    TRgbaImage expected; // alpha composited over Background
    TRgbaImage stored;   // the colour samples alone
};

PngFixture MakeFixture(const PngCase& c, int width = 13, int height = 9)
{
    // The seed depends on type and depth alone, so failures repeat, and an interlaced case such as
    // Rgb8Interlaced holds the same samples as its plain twin.
    std::mt19937 random(static_cast<unsigned>(c.colorType * 100 + c.depth));
    PngFixture f;
    f.layout.Width = width;
    f.layout.Height = height;
    f.layout.ColorType = c.colorType;
    f.layout.BitDepth = c.depth;
    f.layout.Interlaced = c.interlaced;
    f.expected = TRgbaImage(width, height);
    f.stored = TRgbaImage(width, height);
    const int channels = c.colorType == 0 || c.colorType == 3 ? 1
                         : c.colorType == 4                   ? 2
                         : c.colorType == 2                   ? 3
                                                              : 4;
    const unsigned max = (1u << c.depth) - 1;
    // The layout's size, type and depth must be set before this call, which derives the row length
    // from them.
    const std::size_t rowBytes = PngRowBytes(f.layout);
    f.layout.Rows.assign(rowBytes * height, 0);

    // One entry for every index the depth can express, so the random indexes never run past the
    // palette.
    const int paletteSize = c.colorType == 3 ? std::min(256, 1 << c.depth) : 0;
    for (int i = 0; i < paletteSize; ++i)
        f.layout.Palette.push_back({static_cast<std::uint8_t>(random()),
                                    static_cast<std::uint8_t>(random()),
                                    static_cast<std::uint8_t>(random())});
    if (c.trns && c.colorType == 3) {
        // Stops short of the full palette: with 4 entries, 3 get an alpha and the last has none.
        for (int i = 0; i < paletteSize / 2 + 1; ++i) // entries beyond tRNS are opaque
            f.layout.Transparency.push_back(static_cast<std::uint8_t>(random()));
    }
    // The transparent value of grey / RGB images: the first pixel's samples.
    std::vector<unsigned> key;

    for (int y = 0; y < height; ++y) {
        std::vector<std::uint8_t> row(rowBytes, 0);
        for (int x = 0; x < width; ++x) {
            std::vector<unsigned> s(channels);
            for (unsigned& v : s)
                v = random() & max;
            if (c.trns && c.colorType != 3) {
                // The first pixel sets the key, and columns 0, 3, 6, 9 and 12 then repeat it, so
                // transparent pixels are certain to occur even at 16 bits, where a chance match is
                // unlikely.
                if (key.empty())
                    key = s;
                if (x % 3 == 0)
                    s = key; // some pixels carry the transparent value
            }
            for (int k = 0; k < channels; ++k)
                PutSample(row, static_cast<std::size_t>(x) * channels + k, c.depth, s[k]);

            std::uint8_t r, g, b, a = 255;
            if (c.colorType == 3) {
                const auto& p = f.layout.Palette[s[0] % paletteSize];
                r = p[0], g = p[1], b = p[2];
                if (s[0] < f.layout.Transparency.size())
                    a = f.layout.Transparency[s[0]];
            } else if (c.colorType == 0 || c.colorType == 4) {
                r = g = b = To8(s[0], c.depth);
                if (c.colorType == 4)
                    a = To8(s[1], c.depth);
            } else {
                r = To8(s[0], c.depth), g = To8(s[1], c.depth), b = To8(s[2], c.depth);
                if (c.colorType == 6)
                    a = To8(s[3], c.depth);
            }
            // The samples are compared at full depth and all channels must agree. Comparing after
            // To8 would also hide 16-bit neighbours of the key that round to the same 8-bit value.
            // Pixels that match the key by chance count as transparent too.
            if (c.trns && c.colorType != 3 && s == key)
                a = 0;
            // Transparent pixels keep their own colour here, since this is the picture expected
            // when alpha is dropped.
            f.stored.At(x, y) = {r, g, b, 255};
            f.expected.At(x, y) = {CompositeOver(r, a, Background.R),
                                   CompositeOver(g, a, Background.G),
                                   CompositeOver(b, a, Background.B), 255};
        }
        std::copy(row.begin(), row.end(),
                  f.layout.Rows.begin() + static_cast<std::ptrdiff_t>(rowBytes) * y);
    }
    // For grey and RGB, tRNS holds two bytes per sample, high byte first, whatever the depth: an
    // 8-bit key of 0x9C is written as 00 9C, and an RGB key takes six bytes.
    if (c.trns && c.colorType != 3) {
        for (const unsigned v : key)
            f.layout.Transparency.insert(
                f.layout.Transparency.end(),
                {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
    }
    return f;
}

class PngLayoutTest : public testing::TestWithParam<PngCase> {};

TEST_P(PngLayoutTest, DecodesAsStored)
{
    const PngFixture f = MakeFixture(GetParam());
    const TBytes bytes = EncodePng(f.layout);
    EXPECT_TRUE(SamePixels(Decode(LoadPng, bytes, Strict(), Background), f.expected));
    TPGLoadOptions dropAlpha = Strict();
    // The same file is decoded again with its transparency ignored, whether it comes from an alpha
    // channel or from tRNS.
    dropAlpha.DropAlpha = true;
    EXPECT_TRUE(SamePixels(Decode(LoadPng, bytes, dropAlpha, Background), f.stored));
}

// GoogleTest builds each test's name from the lambda's result, so case names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PngLayoutTest,
    testing::Values(
        PngCase{"Grey1", 0, 1, false, false}, PngCase{"Grey2", 0, 2, false, false},
        PngCase{"Grey4", 0, 4, false, false}, PngCase{"Grey8", 0, 8, false, false},
        PngCase{"Grey16", 0, 16, false, false}, PngCase{"Grey8Trns", 0, 8, false, true},
        PngCase{"Grey16Trns", 0, 16, true, true}, PngCase{"Rgb8", 2, 8, false, false},
        PngCase{"Rgb16", 2, 16, false, false}, PngCase{"Rgb8Trns", 2, 8, false, true},
        PngCase{"Palette1", 3, 1, false, false}, PngCase{"Palette2Trns", 3, 2, false, true},
        PngCase{"Palette4", 3, 4, true, false}, PngCase{"Palette8Trns", 3, 8, false, true},
        PngCase{"GreyAlpha8", 4, 8, false, false}, PngCase{"GreyAlpha16", 4, 16, true, false},
        PngCase{"Rgba8", 6, 8, false, false}, PngCase{"Rgba16", 6, 16, false, false},
        PngCase{"Rgb8Interlaced", 2, 8, true, false}, PngCase{"Rgba8Interlaced", 6, 8, true, false},
        PngCase{"Grey1Interlaced", 0, 1, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Png, GammaIsNotCorrectedUnlessAsked)
{
    TPngWriteSpec layout;
    layout.Width = 2;
    layout.Height = 1;
    layout.ColorType = 0;
    layout.Rows = {128, 64};
    layout.Gamma = 1.0; // linear samples: a display correction would brighten them
    const TBytes bytes = EncodePng(layout);
    const TPGPicture plain = Decode(LoadPng, bytes);
    EXPECT_EQ(PixelAt(plain, 0, 0), (TPGColor{128, 128, 128}));
    EXPECT_EQ(PixelAt(plain, 1, 0), (TPGColor{64, 64, 64}));
    TPGLoadOptions corrected = Strict();
    corrected.GammaCorrection = true;
    // With a usual display exponent of 2.2, 128 would rise to about 186; the bound is loose so
    // that the exact exponent does not matter.
    EXPECT_GT(PixelAt(Decode(LoadPng, bytes, corrected), 0, 0).R, 160);
}

// Noise does not compress, so a cut through the file is a cut through the rows.
TPngWriteSpec NoiseRgb(int width, int height, bool interlaced = false)
{
    std::mt19937 random(7);
    TPngWriteSpec layout;
    layout.Width = width;
    layout.Height = height;
    layout.Interlaced = interlaced;
    // Three bytes a pixel: the colour type and depth stay at the spec's defaults, so this relies
    // on them being 8-bit RGB.
    layout.Rows.resize(static_cast<std::size_t>(width) * height * 3);
    for (auto& v : layout.Rows)
        v = static_cast<std::uint8_t>(random());
    return layout;
}

TEST(Png, CutOffFileKeepsItsRowsWhenWarningsAreIgnored)
{
    const TPngWriteSpec layout = NoiseRgb(64, 64);
    const TBytes whole = EncodePng(layout);
    const TPGPicture full = Decode(LoadPng, whole);
    const TBytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));

    EXPECT_EQ(DecodeError(LoadPng, cut, Strict()), ErrTruncated);
    const TPGPicture part = Decode(LoadPng, cut, Tolerant(), Background);
    ASSERT_EQ(part.Width(), 64);
    ASSERT_EQ(part.Height(), 64);
    int good = 0;
    // Counts the leading rows equal to the full decode, at 64 * 3 = 192 bytes each.
    while (good < 64 && std::equal(full.Row(good), full.Row(good) + 192, part.Row(good)))
        ++good;
    // Half the file holds about 32 of the 64 rows. The range allows for compressed data that had
    // not yet yielded its rows at the cut.
    EXPECT_GT(good, 16);
    EXPECT_LT(good, 40);
    // Everything from the first differing row on must be background, so a row that was only partly
    // decoded may not show.
    EXPECT_TRUE(RowsAre(part, good, 64, Background));

    // An interlaced file cut off keeps the passes it completed: its size, with the background
    // where no pass reached.
    const TBytes interlaced = EncodePng(NoiseRgb(40, 40, true));
    const TBytes cutInterlaced(interlaced.begin(), interlaced.begin() + static_cast<std::ptrdiff_t>(
                                                                            interlaced.size() / 3));
    const TPGPicture passes = Decode(LoadPng, cutInterlaced, Tolerant(), Background);
    EXPECT_EQ(passes.Width(), 40);
    // Pixels in odd rows belong to the last of the seven passes, which holds half the image. A
    // third of the file cannot reach it, so this corner has to be background.
    EXPECT_EQ(PixelAt(passes, 39, 39), Background);
}

// Sets a big-endian 32-bit value at pos.
void Put32(TBytes& bytes, std::size_t pos, std::uint32_t v)
{
    // The highest byte goes first: 16384 is written as 00 00 40 00.
    for (int i = 0; i < 4; ++i)
        bytes[pos + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

TEST(Png, DamagedFiles)
{
    const TBytes good = EncodePng(NoiseRgb(8, 8));
    // Each change works on its own copy of the valid file. The IHDR checksum is not recomputed,
    // yet the header cases expect the error for the field's value.
    const auto patched = [&](auto change) {
        TBytes bytes = good;
        change(bytes);
        return bytes;
    };
    // The 8-byte signature and the IHDR chunk's length and type put the width at offset 16, the
    // height at 20 and the depth at 24. IHDR ends at 33, and the image data starts at 41 after its
    // own length and type. BadImageData is used again below as cases[6], so inserting a case
    // before it would shift that index.
    const struct {
        const char* name;
        TBytes bytes;
        const char* error;
    } cases[] = {
        {"Empty", {}, ErrTruncated},
        {"NotPng", TBytes(64, 'x'), ErrBadHeader},
        {"ZeroWidth", patched([](TBytes& b) { Put32(b, 16, 0); }), ErrBadHeader},
        {"BadDepth", patched([](TBytes& b) { b[24] = 5; }), ErrBadHeader},
        // A header promising 100000 x 100000 fails before any pixel memory is taken.
        {"Huge", patched([](TBytes& b) { Put32(b, 16, 100000), Put32(b, 20, 100000); }),
         ErrTooLarge},
        {"IhdrOnly", TBytes(good.begin(), good.begin() + 33), ErrTruncated},
        // The compressed data's first bytes damaged (the chunk checksum then fails too).
        {"BadImageData", patched([](TBytes& b) { b[41] ^= 0xFF, b[42] ^= 0xFF, b[43] ^= 0x55; }),
         ErrBadData},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeError(LoadPng, c.bytes), c.error) << c.name;
    // Tolerant decoding of damaged compressed data still fails cleanly.
    EXPECT_EQ(DecodeError(LoadPng, cases[6].bytes, Tolerant()), ErrBadData);
}

TEST(Png, IndexesPastThePaletteAreRefusedOrTakeTheBackground)
{
    // Two palette entries, indexes 0 to 255 (libpng only warns).
    TPngWriteSpec layout;
    layout.Width = 16;
    layout.Height = 16;
    layout.ColorType = 3;
    layout.Palette = {{255, 0, 0}, {0, 0, 255}};
    // One index per pixel in reading order: row 0 holds 0 to 15 and row 1 starts at 16. Only the
    // first two pixels have a palette entry, so rows 1 to 15 must be entirely background.
    for (int i = 0; i < 256; ++i)
        layout.Rows.push_back(static_cast<std::uint8_t>(i));
    // Both row orders are tried, since interlaced pixels arrive in passes rather than line by
    // line.
    for (const bool interlaced : {false, true}) {
        layout.Interlaced = interlaced;
        const TBytes bytes = EncodePng(layout);
        EXPECT_EQ(DecodeError(LoadPng, bytes, Strict()), ErrBadIndex) << interlaced;
        const TPGPicture picture = Decode(LoadPng, bytes, Tolerant(), Background);
        EXPECT_EQ(PixelAt(picture, 0, 0), (TPGColor{255, 0, 0})) << interlaced;
        EXPECT_EQ(PixelAt(picture, 1, 0), (TPGColor{0, 0, 255})) << interlaced;
        EXPECT_TRUE(RowsAre(picture, 1, 16, Background)) << interlaced;
    }
}

TEST(Png, NoPictureForAFileTooShortForItsRows)
{
    // 16384 x 16384 in 80 bytes: deflate cannot give 768 MB of rows from them (before, a
    // tolerant load took the whole picture and left it background).
    for (const bool interlaced : {false, true}) {
        TPngWriteSpec layout = NoiseRgb(1, 1, interlaced);
        layout.ColorType = interlaced ? 6 : 2;
        layout.Rows.assign(interlaced ? 4 : 3, 0);
        // The file is a valid single pixel until its size fields are overwritten, so the image
        // data stays tiny. Deflate expands by roughly 1000 to 1 at best, far below what the new
        // size needs.
        TBytes bytes = EncodePng(layout);
        Put32(bytes, 16, 16384);
        Put32(bytes, 20, 16384);
        // 16384 squared is within the picture size limit, so the refusal has to come from the
        // file's length, and being tolerant must not change it.
        EXPECT_EQ(DecodeError(LoadPng, bytes, Tolerant()), ErrTruncated) << interlaced;
        EXPECT_EQ(DecodeError(LoadPng, bytes, Strict()), ErrTruncated) << interlaced;
    }
}

TEST(Png, HeaderInfo)
{
    PngCase c{"", 6, 16, true, false};
    // 300 does not fit in one byte, so the width is checked beyond its low byte.
    PngFixture f = MakeFixture(c, 300, 200);
    f.layout.Gamma = 0.45455;
    f.layout.Texts = {{"Title", "a"}, {"Author", "b"}};
    const TPGHeaderInfo info = PngInfo(EncodePng(f.layout));
    EXPECT_EQ(info.FormatName, "PNG");
    EXPECT_EQ(info.Description, "RGB with alpha, interlaced");
    // Chunk names appear once each: the two texts give a single tEXt.
    EXPECT_EQ(info.Details, "(gAMA, tEXt)");
    EXPECT_EQ(info.ImageWidth, 300);
    EXPECT_EQ(info.ImageHeight, 200);
    // Four samples of 16 bits, alpha included.
    EXPECT_EQ(info.BitsPerPixel, 64);
    EXPECT_EQ(info.ColorsText, "16.7M");
    EXPECT_EQ(info.ImageCount, 1);

    const PngFixture palette = MakeFixture({"", 3, 4, false, true});
    const TPGHeaderInfo paletteInfo = PngInfo(EncodePng(palette.layout));
    EXPECT_EQ(paletteInfo.Description, "Palette");
    EXPECT_EQ(paletteInfo.Details, "(PLTE, tRNS)");
    // A 4-bit index can name 16 colours, and 16-bit grey below has 65536 levels, shown as 64K.
    EXPECT_EQ(paletteInfo.ColorsText, "16");
    EXPECT_EQ(PngInfo(EncodePng(MakeFixture({"", 0, 16, false, false}).layout)).ColorsText, "64K");
    EXPECT_EQ(PngInfo(EncodePng(MakeFixture({"", 0, 8, false, false}).layout)).Details, "");
}

} // namespace
