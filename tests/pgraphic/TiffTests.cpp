// The TIFF reader: photometric models, depths, compressions, strips and tiles, alpha, pages,
// cut-off and damaged files, header information.
#include "PGTestUtil.h"
#include "TiffWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>

namespace {

// Generates TIFF files from computed samples and checks LoadTiff and TiffInfo against colours
// worked out separately here. MakeFixture fills a layout together with the expected pixels,
// EncodeTiff turns the layout into bytes, and WorstDifference measures the decoded picture against
// the expectation. Damaged files come mostly from patching directory entries of a good file, since
// the tags can then be changed without touching the pixel data. Background is shared by the
// fixture's blending and by the loads that need it, so both must use the same value.
constexpr TPGColor Background{10, 200, 90};

// Writes the layout to a temporary file and returns the file's bytes.
TBytes EncodeTiff(const TTiffWriteSpec& layout)
{
    // WriteTiff needs a path, so the data goes through a real file; the random number keeps tests
    // running at the same time from sharing a name.
    const auto path = std::filesystem::temp_directory_path() /
                      ("swatchery-tiff-" + std::to_string(std::random_device()()) + ".tif");
    WriteTiff(path.string(), layout);
    TBytes bytes = ReadWholeFile(path.string());
    std::filesystem::remove(path);
    return bytes;
}

// The numbers are TIFF tag values. Photometric 0 and 1 are grey with white or black as zero, 2 is
// RGB, 3 palette and 5 CMYK; compression 1 is none, 5 LZW, 7 JPEG, 8 Deflate and 32773 PackBits. A
// tile of 0 means strips.
struct TiffCase {
    const char* name;
    int photometric, samples, bits, compression, tile;
    // When set, the last of the samples is alpha, so samples counts it: RGB with alpha has 4.
    bool alpha;
};

// Random samples for the case and the colours they stand for.
struct TiffFixture {
    TTiffWriteSpec layout;
    TRgbaImage expected; // alpha composited over Background
    TRgbaImage stored;   // the colour samples alone
};

// The default 40 x 35 is no multiple of the 16 and 32 pixel tiles used, so tiles at the right and
// bottom edges are only partly filled.
TiffFixture MakeFixture(const TiffCase& c, int width = 40, int height = 35)
{
    // Seeding from the case makes failures repeatable. Compression and tile size are left out of
    // the seed, so Rgb8 and Rgb8Lzw hold the same samples (both seed 2083).
    std::mt19937 random(static_cast<unsigned>(c.photometric * 1000 + c.bits * 10 + c.samples));
    TiffFixture f;
    TTiffWriteSpec& s = f.layout;
    s.Width = width;
    s.Height = height;
    s.Photometric = c.photometric;
    s.SamplesPerPixel = c.samples;
    s.BitsPerSample = c.bits;
    s.Compression = c.compression;
    s.TileSize = c.tile;
    s.UnassociatedAlpha = c.alpha;
    // The row size is computed from the fields set above, so they must come first. The zero fill
    // matters too: samples below 8 bits are OR-ed into their bytes.
    s.Rows.assign(TiffRowBytes(s) * height, 0);
    f.expected = TRgbaImage(width, height);
    f.stored = TRgbaImage(width, height);
    const unsigned max = (1u << c.bits) - 1;
    if (c.photometric == 3) {
        // The map holds all reds, then all greens, then all blues. Multiplying by 257 repeats the
        // byte (0xAB becomes 0xABAB), so taking the high byte later gives the exact colour back.
        for (unsigned i = 0; i < 3 * (max + 1); ++i)
            s.ColorMap.push_back(static_cast<std::uint16_t>((random() & 0xFF) * 257));
    }
    // Scales a sample to 8 bits with rounding: 5 of 15 gives 85, and 0x8000 of 65535 gives 128.
    const auto to8 = [&](unsigned v) {
        return static_cast<std::uint8_t>(std::lround(v * 255.0 / max));
    };
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = s.Rows.data() + TiffRowBytes(s) * y;
        for (int x = 0; x < width; ++x) {
            std::vector<unsigned> v(c.samples);
            for (int k = 0; k < c.samples; ++k) {
                // Smooth for JPEG, random otherwise.
                v[k] = c.compression == 7 ? (x * 5 + y * 3 + k * 40) & max : random() & max;
                // Counts samples, not pixels, from the start of the row.
                const std::size_t i = static_cast<std::size_t>(x) * c.samples + k;
                if (c.bits == 16) {
                    const std::uint16_t word = static_cast<std::uint16_t>(v[k]);
                    std::memcpy(row + 2 * i, &word, 2);
                } else if (c.bits == 8) {
                    row[i] = static_cast<std::uint8_t>(v[k]);
                } else {
                    // Samples are packed from the high bit down. At 4 bits, sample 2 goes to byte
                    // 1 shifted by 4 and sample 3 to the same byte shifted by 0; at 1 bit, sample
                    // 10 goes to byte 1 shifted by 5.
                    row[i * c.bits / 8] |=
                        static_cast<std::uint8_t>(v[k] << (8 - c.bits - i * c.bits % 8));
                }
            }
            std::uint8_t r, g, b, a = 255;
            if (c.photometric == 3) {
                r = static_cast<std::uint8_t>(s.ColorMap[v[0]] >> 8);
                // Greens begin one full table after the reds: for 4 bits at entry 16, with the
                // blues at 32.
                g = static_cast<std::uint8_t>(s.ColorMap[max + 1 + v[0]] >> 8);
                b = static_cast<std::uint8_t>(s.ColorMap[2 * (max + 1) + v[0]] >> 8);
            } else if (c.photometric <= 1) {
                // Photometric 0 stores white as zero, so the value is inverted before scaling.
                r = g = b = to8(c.photometric == 0 ? max - v[0] : v[0]);
            } else if (c.photometric == 5) {
                // Ink and black each reduce the light: 155 of both leaves 100 * 100 / 255 = 39.
                // The division by 255 assumes 8-bit samples, which is what the CMYK case uses.
                const auto ink = [&](unsigned k) {
                    return static_cast<std::uint8_t>((255 - v[k]) * (255 - v[3]) / 255);
                };
                r = ink(0), g = ink(1), b = ink(2);
            } else {
                r = to8(v[0]), g = to8(v[1]), b = to8(v[2]);
            }
            if (c.alpha)
                a = to8(v[c.samples - 1]);
            // Colours are not premultiplied by alpha, so the samples alone are what a load with
            // DropAlpha must return, while the blended version is what a normal load shows.
            f.stored.At(x, y) = {r, g, b, 255};
            f.expected.At(x, y) = {CompositeOver(r, a, Background.R),
                                   CompositeOver(g, a, Background.G),
                                   CompositeOver(b, a, Background.B), 255};
        }
    }
    return f;
}

int WorstDifference(const TPGPicture& picture, const TRgbaImage& expected)
{
    // A wrong size returns more than the largest possible channel difference of 255, so it fails
    // at any tolerance used here, and the loop never reads outside the smaller picture.
    if (picture.Width() != expected.Width || picture.Height() != expected.Height)
        return 999;
    int worst = 0;
    for (int y = 0; y < expected.Height; ++y)
        for (int x = 0; x < expected.Width; ++x) {
            const TPGColor got = PixelAt(picture, x, y);
            const TRgba& want = expected.At(x, y);
            worst = std::max({worst, std::abs(got.R - want[0]), std::abs(got.G - want[1]),
                              std::abs(got.B - want[2])});
        }
    return worst;
}

class TiffLayoutTest : public testing::TestWithParam<TiffCase> {};

TEST_P(TiffLayoutTest, DecodesAsStored)
{
    const TiffCase& c = GetParam();
    const TiffFixture f = MakeFixture(c);
    const TPGPicture picture = Decode(LoadTiff, EncodeTiff(f.layout), Strict(), Background);
    // libtiff goes through 8-bit samples (16-bit ones truncated, CMYK and alpha by its own
    // rounding); JPEG is lossy.
    const int tolerance = c.compression == 7                                ? 12
                          : (c.alpha || c.photometric == 5 || c.bits == 16) ? 2
                                                                            : 0;
    EXPECT_LE(WorstDifference(picture, f.expected), tolerance);
    // Dropping alpha leaves no blending to round, and the alpha cases are 8-bit and lossless, so
    // the match must be exact.
    if (c.alpha) {
        TPGLoadOptions dropAlpha = Strict();
        dropAlpha.DropAlpha = true;
        EXPECT_EQ(WorstDifference(Decode(LoadTiff, EncodeTiff(f.layout), dropAlpha, Background),
                                  f.stored),
                  0);
    }
}

// Values are given by position: name, photometric, samples, bits, compression, tile, alpha. The
// name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TiffLayoutTest,
    testing::Values(
        TiffCase{"Rgb8", 2, 3, 8, 1, 0, false}, TiffCase{"Rgb8Lzw", 2, 3, 8, 5, 0, false},
        TiffCase{"Rgb8PackBits", 2, 3, 8, 32773, 0, false},
        TiffCase{"Rgb8Deflate", 2, 3, 8, 8, 0, false}, TiffCase{"Rgb8Jpeg", 2, 3, 8, 7, 0, false},
        TiffCase{"Rgb8Tiles", 2, 3, 8, 5, 16, false}, TiffCase{"Rgb16", 2, 3, 16, 8, 0, false},
        TiffCase{"Rgba8", 2, 4, 8, 5, 0, true}, TiffCase{"Rgba8Tiles", 2, 4, 8, 1, 32, true},
        TiffCase{"Grey1", 1, 1, 1, 1, 0, false}, TiffCase{"MinIsWhite1", 0, 1, 1, 32773, 0, false},
        TiffCase{"Grey4", 1, 1, 4, 1, 0, false}, TiffCase{"Grey8", 1, 1, 8, 5, 0, false},
        TiffCase{"Grey16", 1, 1, 16, 1, 0, false}, TiffCase{"Palette4", 3, 1, 4, 1, 0, false},
        TiffCase{"Palette8", 3, 1, 8, 5, 0, false}, TiffCase{"Cmyk8", 5, 4, 8, 5, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Tiff, CutOffFileKeepsItsRowsWhenWarningsAreIgnored)
{
    const TiffFixture f = MakeFixture({"", 2, 3, 8, 1, 0, false}, 40, 64); // 16-row strips
    const TBytes whole = EncodeTiff(f.layout);
    const TPGPicture full = Decode(LoadTiff, whole);
    // libtiff writes the directory after the strips, so a file cut short loses its directory.
    // A file whose directory survived but whose last strips did not is made by pointing the
    // offsets of strips 2 and 3 (rows 32 to 63) beyond the end of the data.
    TBytes cut = whole;
    bool patched = false;
    // The StripOffsets entry (tag 273, 4 LONG values stored apart) of the first directory.
    const std::uint32_t ifd = whole[4] | whole[5] << 8 | whole[6] << 16 | whole[7] << 24;
    // The directory starts with a two-byte entry count. Bytes are combined low first, so this
    // works on little-endian files only.
    const int entries = whole[ifd] | whole[ifd + 1] << 8;
    for (int i = 0; i < entries; ++i) {
        // Entries take 12 bytes after the count: tag in bytes 0 and 1, type in 2 and 3, number of
        // values in 4 to 7, then the value or its offset.
        const std::size_t e = ifd + 2 + 12 * i;
        if ((whole[e] | whole[e + 1] << 8) == 273) {
            // Four LONG values do not fit in the entry's last four bytes, so these hold the
            // position of the table instead.
            const std::uint32_t table =
                whole[e + 8] | whole[e + 9] << 8 | whole[e + 10] << 16 | whole[e + 11] << 24;
            // Only the high byte is set, making the offset 0x7F000000, far beyond this small file.
            for (int strip = 2; strip < 4; ++strip)
                for (int b = 0; b < 4; ++b)
                    cut[table + 4 * strip + b] = b == 3 ? 0x7F : 0;
            patched = true;
        }
    }
    // Without this check a directory lacking the tag would leave the file intact, and the later
    // failures would be misleading.
    ASSERT_TRUE(patched);
    EXPECT_EQ(DecodeError(LoadTiff, cut, Strict()), ErrTruncated);
    const TPGPicture part = Decode(LoadTiff, cut, Tolerant(), Background);
    ASSERT_EQ(part.Height(), 64);
    // A row is 40 pixels of 3 bytes, 120 in all. Strips 0 and 1 cover rows 0 to 31 and must be
    // unaffected by the missing ones.
    for (int y = 0; y < 32; ++y)
        ASSERT_TRUE(std::equal(full.Row(y), full.Row(y) + 120, part.Row(y))) << y;
    EXPECT_TRUE(RowsAre(part, 32, 64, Background));
}

TEST(Tiff, RowsStoredBottomUpLandUpsideDown)
{
    // Decoded a strip at a time (16-row strips) and as one strip.
    for (const int rowsPerStrip : {16, 64}) {
        // With 40 rows, strips of 16 leave a short last strip of 8, while 64 puts the whole image
        // in one.
        TiffFixture f = MakeFixture({"", 1, 1, 8, 5, 0, false}, 8, 40);
        f.layout.RowsPerStrip = rowsPerStrip;
        const TPGPicture topDown = Decode(LoadTiff, EncodeTiff(f.layout));
        // Orientation 4 says the first stored row is the bottom one. The samples stay the same, so
        // stored row y must appear at row 39 - y.
        f.layout.Orientation = 4;
        const TPGPicture bottomUp = Decode(LoadTiff, EncodeTiff(f.layout));
        ASSERT_EQ(bottomUp.Height(), 40);
        for (int y = 0; y < 40; ++y)
            EXPECT_TRUE(std::equal(topDown.Row(y), topDown.Row(y) + 24, bottomUp.Row(39 - y)))
                << rowsPerStrip << " " << y;
    }
}

// The file with the offsets of its strips from `first` on set beyond the end of the data.
TBytes WithStripsBeyondTheEnd(const TBytes& whole, int first, int count)
{
    // Strips first to count - 1 are moved. The table must be stored apart from the entry, which
    // takes at least two LONG offsets; with a single strip the entry would hold the offset itself.
    TBytes cut = whole;
    const std::uint32_t ifd = whole[4] | whole[5] << 8 | whole[6] << 16 | whole[7] << 24;
    const int entries = whole[ifd] | whole[ifd + 1] << 8;
    for (int i = 0; i < entries; ++i) {
        const std::size_t e = ifd + 2 + 12 * i;
        if ((whole[e] | whole[e + 1] << 8) != 273)
            continue;
        const std::uint32_t table =
            whole[e + 8] | whole[e + 9] << 8 | whole[e + 10] << 16 | whole[e + 11] << 24;
        for (int strip = first; strip < count; ++strip)
            for (int b = 0; b < 4; ++b)
                cut[table + 4 * strip + b] = b == 3 ? 0x7F : 0;
    }
    return cut;
}

TEST(Tiff, NoPictureWhenItsStripsHoldTooLittle)
{
    // Three of four strips beyond the end: before, a tolerant load still took the picture (and a
    // whole-image raster) for the one strip there.
    const TBytes whole = EncodeTiff(MakeFixture({"", 2, 3, 8, 1, 0, false}, 40, 64).layout);
    // Only strip 0, 16 of the 64 rows, stays readable. With two of four strips left, as in the
    // cut-off test above, a tolerant load still succeeds.
    const TBytes cut = WithStripsBeyondTheEnd(whole, 1, 4);
    EXPECT_EQ(DecodeError(LoadTiff, cut, Tolerant()), ErrTruncated);
    // LZW strips too short for their rows at LZW's best ratio.
    TiffFixture lzw = MakeFixture({"", 1, 1, 8, 5, 0, false}, 4000, 64);
    // One row a strip gives 64 strips, each unpacking to 4000 bytes.
    lzw.layout.RowsPerStrip = 1;
    TBytes shortStrips = EncodeTiff(lzw.layout);
    // The intact file must not already report truncation, or the final check would prove nothing
    // about the patched counts.
    EXPECT_NE(DecodeError(LoadTiff, shortStrips, Tolerant()), ErrTruncated);
    const std::uint32_t ifd =
        shortStrips[4] | shortStrips[5] << 8 | shortStrips[6] << 16 | shortStrips[7] << 24;
    const int entries = shortStrips[ifd] | shortStrips[ifd + 1] << 8;
    for (int i = 0; i < entries; ++i) {
        const std::size_t e = ifd + 2 + 12 * i;
        if ((shortStrips[e] | shortStrips[e + 1] << 8) != 279) // StripByteCounts
            continue;
        const std::uint32_t table = shortStrips[e + 8] | shortStrips[e + 9] << 8 |
                                    shortStrips[e + 10] << 16 | shortStrips[e + 11] << 24;
        // Writes the little-endian value 1 into 64 four-byte slots. One byte cannot hold even a
        // single LZW code, which takes at least 9 bits, let alone a row of 4000 samples.
        for (int strip = 0; strip < 64; ++strip)
            for (int b = 0; b < 4; ++b)
                shortStrips[table + 4 * strip + b] = b == 0 ? 1 : 0;
    }
    EXPECT_EQ(DecodeError(LoadTiff, shortStrips, Tolerant()), ErrTruncated);
}

TEST(Tiff, NoPictureFromOverlappingStrips)
{
    // Found by fuzzing: 296 bytes declaring 1009 x 63643 pixels in 63643 one-row strips that all
    // lie within the file, overlapping: a tolerant load took a 190 MB picture.
    const TBytes file = {
        0x49, 0x49, 0x2a, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x01, 0x00, 0x1d, 0x01, 0x3a, 0x57, 0x01,
        0x74, 0x91, 0x01, 0xae, 0xcb, 0x01, 0xdf, 0x3f, 0x22, 0x01, 0x05, 0x01, 0x5c, 0x79, 0x01,
        0x96, 0xb3, 0x01, 0xd0, 0xed, 0x01, 0x0a, 0x27, 0x01, 0x44, 0x61, 0x01, 0x7e, 0x9b, 0x0b,
        0x00, 0x00, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0xf1, 0x03, 0x00, 0x00, 0x01, 0x01,
        0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x9b, 0xf8, 0xff, 0xff, 0x01, 0x01, 0x03, 0x00, 0x01,
        0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x32, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00,
        0x00, 0x24, 0x00, 0x00, 0x16, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
        0x00, 0x11, 0x01, 0x04, 0x00, 0x03, 0x00, 0x00, 0x00, 0xc2, 0x00, 0x00, 0x00, 0x7e, 0x01,
        0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x15, 0x01, 0x03, 0x00, 0x01,
        0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x16, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00,
        0x95, 0x00, 0x00, 0x00, 0x17, 0x01, 0x04, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x7e, 0x9b, 0x0b, 0x00, 0x00, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00,
        0x10, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x08, 0x00, 0x08, 0x00,
    };
    // At 3 bytes a pixel the declared size would need about 193 million bytes, so the tolerant
    // load has to refuse before it allocates the picture.
    EXPECT_EQ(DecodeError(LoadTiff, file, Tolerant()), ErrTruncated);
}

TEST(Tiff, DamagedFiles)
{
    const TBytes good = EncodeTiff(MakeFixture({"", 2, 3, 8, 1, 0, false}, 8, 8).layout);
    TBytes huge = good; // width and height tags set to 100000
    const std::uint32_t ifd = good[4] | good[5] << 8 | good[6] << 16 | good[7] << 24;
    const int entries = good[ifd] | good[ifd + 1] << 8;
    for (int i = 0; i < entries; ++i) {
        const std::size_t e = ifd + 2 + 12 * i;
        const int tag = good[e] | good[e + 1] << 8;
        if (tag == 256 || tag == 257) {
            // The type is changed as well, because 100000 (0x000186A0) does not fit in a 16-bit
            // SHORT. A single LONG still fits inside the entry.
            huge[e + 2] = 4; // LONG
            huge[e + 8] = 0xA0, huge[e + 9] = 0x86, huge[e + 10] = 0x01, huge[e + 11] = 0;
        }
    }
    EXPECT_EQ(DecodeError(LoadTiff, {}), ErrBadHeader);
    // The first two bytes are a valid byte-order mark, but the number 42 that must follow is
    // missing.
    EXPECT_EQ(DecodeError(LoadTiff, TBytes(64, 'I')), ErrBadHeader);
    // Eight bytes keep the file header whole while the directory it points to is gone.
    EXPECT_EQ(DecodeError(LoadTiff, TBytes(good.begin(), good.begin() + 8)), ErrBadHeader);
    EXPECT_EQ(DecodeError(LoadTiff, huge), ErrTooLarge);
    // Ignoring warnings must not lift the size limit: 100000 squared is 10^10 pixels.
    EXPECT_EQ(DecodeError(LoadTiff, huge, Tolerant()), ErrTooLarge);
}

TEST(Tiff, HeaderInfo)
{
    TiffFixture f = MakeFixture({"", 3, 1, 8, 5, 0, false}, 30, 20);
    // Pages affects only the image count; the other fields describe a single page.
    f.layout.Pages = 3;
    const TPGHeaderInfo info = TiffInfo(EncodeTiff(f.layout));
    EXPECT_EQ(info.FormatName, "TIFF");
    EXPECT_EQ(info.Description, "Palette");
    EXPECT_EQ(info.Details, "LZW, strips");
    EXPECT_EQ(info.ImageWidth, 30);
    EXPECT_EQ(info.ImageHeight, 20);
    EXPECT_EQ(info.BitsPerPixel, 8);
    EXPECT_EQ(info.ColorsText, "256");
    EXPECT_EQ(info.ImageCount, 3);

    const TPGHeaderInfo tiled =
        TiffInfo(EncodeTiff(MakeFixture({"", 2, 4, 8, 1, 16, true}).layout));
    EXPECT_EQ(tiled.Description, "RGB");
    EXPECT_EQ(tiled.Details, "Uncompressed, tiles");
    // Four samples of 8 bits make 32, but alpha adds no colours, so the text stays at 16.7M.
    EXPECT_EQ(tiled.BitsPerPixel, 32);
    EXPECT_EQ(tiled.ColorsText, "16.7M");
    // Data that is not TIFF must raise an exception here, not return empty information.
    EXPECT_THROW(TiffInfo(TBytes(16, 0)), EReadError);
}

} // namespace
