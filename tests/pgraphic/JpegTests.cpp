// The JPEG reader: colour models against the samples encoded, progressive files, DCT scaling and
// the first-scan shortcut at 1/8, cut-off and damaged files, header information.
#include "JpegWriter.h"
#include "PGTestUtil.h"
#include "RawJpeg.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Smooth samples (JPEG keeps them within a few levels) of the given number of components.
std::vector<std::uint8_t> SmoothSamples(int w, int h, int components)
{
    std::vector<std::uint8_t> samples;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < components; ++k)
                samples.push_back(
                    static_cast<std::uint8_t>(40 + 170.0 * (k % 2 ? x : y) / std::max(w, h) +
                                              20 * std::sin((x + y + 9 * k) * 0.1)));
    return samples;
}

TJpegWriteSpec Layout(int w, int h, int components)
{
    TJpegWriteSpec layout;
    layout.Width = w;
    layout.Height = h;
    layout.Components = components;
    layout.Samples = SmoothSamples(w, h, components);
    layout.Quality = 95;
    return layout;
}

// The colour a sample set stands for: grey, RGB, or CMYK as ink amounts.
TPGColor ExpectedColour(const TJpegWriteSpec& layout, int x, int y)
{
    const std::uint8_t* s = layout.Samples.data() +
                            (static_cast<std::size_t>(y) * layout.Width + x) * layout.Components;
    if (layout.Components == 1)
        return {s[0], s[0], s[0]};
    if (layout.Components == 3)
        return {s[0], s[1], s[2]};
    const auto ink = [&](int v) {
        return static_cast<std::uint8_t>((255 - v) * (255 - s[3]) / 255);
    };
    return {ink(s[0]), ink(s[1]), ink(s[2])};
}

int WorstDifference(const TPGPicture& picture, const TJpegWriteSpec& layout)
{
    int worst = 0;
    for (int y = 0; y < layout.Height; ++y)
        for (int x = 0; x < layout.Width; ++x) {
            const TPGColor got = PixelAt(picture, x, y), want = ExpectedColour(layout, x, y);
            worst = std::max({worst, std::abs(got.R - want.R), std::abs(got.G - want.G),
                              std::abs(got.B - want.B)});
        }
    return worst;
}

TEST(Jpeg, ColourModels)
{
    const struct {
        const char* name;
        int components;
        int lumaH, lumaV;
        bool adobe;
    } cases[] = {
        {"Grey", 1, 1, 1, false},     {"YCbCr420", 3, 2, 2, false},
        {"YCbCr444", 3, 1, 1, false}, {"YCbCr422", 3, 2, 1, false},
        {"Cmyk", 4, 1, 1, false},     {"AdobeInvertedCmyk", 4, 1, 1, true},
    };
    for (const auto& c : cases) {
        TJpegWriteSpec layout = Layout(37, 23, c.components);
        layout.LumaH = c.lumaH;
        layout.LumaV = c.lumaV;
        layout.AdobeInverted = c.adobe;
        layout.WriteJfif = c.components != 4;
        for (const TPGJpegMethod method : {jmFast, jmAccurate}) {
            TPGLoadOptions options = Strict();
            options.JpegMethod = method;
            const TPGPicture picture = Decode(LoadJpeg, EncodeJpeg(layout), options);
            ASSERT_EQ(picture.Width(), 37) << c.name;
            ASSERT_EQ(picture.Height(), 23) << c.name;
            EXPECT_LE(WorstDifference(picture, layout), 12) << c.name;
        }
    }
}

TEST(Jpeg, ProgressiveDecodesAsBaseline)
{
    // Same quantised coefficients, so the same pixels once every scan is in.
    TJpegWriteSpec layout = Layout(61, 45, 3);
    const TPGPicture baseline = Decode(LoadJpeg, EncodeJpeg(layout));
    layout.Progressive = true;
    const TPGPicture progressive = Decode(LoadJpeg, EncodeJpeg(layout));
    ASSERT_EQ(progressive.Width(), 61);
    for (int y = 0; y < 45; ++y)
        ASSERT_TRUE(std::equal(baseline.Row(y), baseline.Row(y) + 61 * 3, progressive.Row(y))) << y;
}

TEST(Jpeg, DctScalesRoundTheSizeUp)
{
    const TBytes bytes = EncodeJpeg(Layout(101, 67, 3));
    for (const auto& [denom, w, h] :
         {std::tuple{1, 101, 67}, {2, 51, 34}, {4, 26, 17}, {8, 13, 9}, {3, 101, 67}}) {
        TPGLoadOptions options = Strict();
        options.JpegScaleDenom = denom; // 3 is no DCT scale: full size
        const TPGPicture picture = Decode(LoadJpeg, bytes, options);
        EXPECT_EQ(picture.Width(), w) << denom;
        EXPECT_EQ(picture.Height(), h) << denom;
    }
}

// Offset of the n-th (1-based) marker 0xFF code in a JPEG stream, or npos.
std::size_t FindMarker(const TBytes& bytes, std::uint8_t code, int n)
{
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == code && --n == 0)
            return i;
    }
    return std::string::npos;
}

TEST(Jpeg, ProgressiveAtOneEighthStopsAfterTheDcScan)
{
    TPGLoadOptions eighth = Strict();
    eighth.JpegScaleDenom = 8;
    {
        // At 1/8 a block is its DC value; the first DC scan misses only the lowest bit, which a
        // later scan refines. (Subsampled chroma is decoded at 2 x 2 from its lowest AC
        // coefficients, which the first scan lacks, so the check is on grey.)
        TJpegWriteSpec grey = Layout(160, 96, 1);
        const TPGPicture fromBaseline = Decode(LoadJpeg, EncodeJpeg(grey), eighth);
        grey.Progressive = true;
        const TPGPicture fromDc = Decode(LoadJpeg, EncodeJpeg(grey), eighth);
        ASSERT_EQ(fromDc.Width(), 20);
        ASSERT_EQ(fromDc.Height(), 12);
        int worst = 0;
        for (int y = 0; y < 12; ++y)
            for (int i = 0; i < 60; ++i)
                worst = std::max(worst, std::abs(fromDc.Row(y)[i] - fromBaseline.Row(y)[i]));
        EXPECT_LE(worst, 1);
    }

    TJpegWriteSpec layout = Layout(160, 96, 3);
    layout.Progressive = true;
    const TBytes progressive = EncodeJpeg(layout);
    const TPGPicture fromDc = Decode(LoadJpeg, progressive, eighth);
    // Cut the file after the header of the second scan: the 1/8 decoding never needs what
    // follows, while a full decoding finds the file cut off.
    const std::size_t secondScan = FindMarker(progressive, 0xDA, 2);
    ASSERT_NE(secondScan, std::string::npos);
    const std::size_t headerEnd =
        secondScan + 2 + (progressive[secondScan + 2] << 8 | progressive[secondScan + 3]);
    const TBytes cut(progressive.begin(),
                     progressive.begin() + static_cast<std::ptrdiff_t>(headerEnd));
    const TPGPicture fromCut = Decode(LoadJpeg, cut, eighth);
    for (int y = 0; y < 12; ++y)
        EXPECT_TRUE(std::equal(fromDc.Row(y), fromDc.Row(y) + 60, fromCut.Row(y))) << y;
    EXPECT_EQ(DecodeError(LoadJpeg, cut, Strict()), ErrTruncated);
}

// At 1/8 a pixel stands for its 8 x 8 block, and so must its colour where the chroma is coarser:
// a 4:2:2 sample spans two such pixels (libjpeg repeats it there) and the first DC scans of a
// progressive file give one value per chroma block. On colour ramps the picture keeps to the
// blocks' means instead of stepping.
TEST(Jpeg, SubsampledColourAtOneEighthFollowsTheBlockMeans)
{
    TJpegWriteSpec layout = Layout(128, 128, 3);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            std::uint8_t* rgb = &layout.Samples[(static_cast<std::size_t>(y) * 128 + x) * 3];
            rgb[0] = static_cast<std::uint8_t>(2 * x);
            rgb[1] = 128;
            rgb[2] = static_cast<std::uint8_t>(2 * y);
        }
    const struct {
        const char* name;
        int lumaH, lumaV;
        bool progressive;
    } cases[] = {
        {"Baseline422", 2, 1, false},
        {"Progressive422", 2, 1, true},
        {"Progressive420", 2, 2, true},
        {"Baseline420", 2, 2, false},
    };
    TPGLoadOptions eighth = Strict();
    eighth.JpegScaleDenom = 8;
    for (const auto& c : cases) {
        layout.LumaH = c.lumaH;
        layout.LumaV = c.lumaV;
        layout.Progressive = c.progressive;
        const TPGPicture small = Decode(LoadJpeg, EncodeJpeg(layout), eighth);
        ASSERT_EQ(small.Width(), 16) << c.name;
        int worst = 0;
        for (int by = 0; by < 16; ++by)
            for (int bx = 0; bx < 16; ++bx) {
                // The block's mean: red 2x and blue 2y at its centre, green 128.
                const TPGColor mean{static_cast<std::uint8_t>(16 * bx + 7), 128,
                                    static_cast<std::uint8_t>(16 * by + 7)};
                const TPGColor got = PixelAt(small, bx, by);
                worst = std::max({worst, std::abs(got.R - mean.R), std::abs(got.G - mean.G),
                                  std::abs(got.B - mean.B)});
            }
        EXPECT_LE(worst, 3) << c.name;
    }
}

TEST(Jpeg, ReducedScalesLeaveTheLastBitRefinementsUnread)
{
    // libjpeg's progression ends with scans refining the last bit of the AC coefficients, which
    // take most of the decoding. At 1/4 the picture is made without them: a file cut at the first
    // of them gives the same picture, and it keeps to the full decoding's block means (within 6
    // levels: the scaled transform alone leaves 4 here).
    TJpegWriteSpec layout = Layout(160, 96, 3);
    layout.Progressive = true;
    const TBytes file = EncodeJpeg(layout);
    const std::size_t lastBits = FindMarker(file, 0xDA, 8); // Cr, 1-63, bit 1 to 0
    ASSERT_NE(lastBits, std::string::npos);
    ASSERT_EQ(file[lastBits + 9], 0x10); // Ah 1, Al 0, after one component and Ss, Se
    const TBytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(lastBits) + 10);
    TPGLoadOptions quarter = Strict();
    quarter.JpegScaleDenom = 4;
    const TPGPicture fromFile = Decode(LoadJpeg, file, quarter);
    const TPGPicture fromCut = Decode(LoadJpeg, cut, quarter);
    ASSERT_EQ(fromCut.Width(), 40);
    for (int y = 0; y < 24; ++y)
        EXPECT_TRUE(std::equal(fromFile.Row(y), fromFile.Row(y) + 120, fromCut.Row(y))) << y;
    EXPECT_EQ(DecodeError(LoadJpeg, cut, Strict()), ErrTruncated);

    const TPGPicture full = Decode(LoadJpeg, file);
    int worst = 0;
    for (int by = 0; by < 24; ++by)
        for (int i = 0; i < 120; ++i) {
            int sum = 0;
            for (int y = 4 * by; y < 4 * by + 4; ++y)
                for (int x = i / 3 * 4; x < i / 3 * 4 + 4; ++x)
                    sum += full.Row(y)[3 * x + i % 3];
            worst = std::max(worst, std::abs(fromFile.Row(by)[i] - (sum + 8) / 16));
        }
    EXPECT_LE(worst, 6);
}

TEST(Jpeg, CutOffBaselineKeepsItsRowsWhenWarningsAreIgnored)
{
    const TJpegWriteSpec layout = Layout(64, 128, 3);
    const TBytes whole = EncodeJpeg(layout);
    const TPGPicture full = Decode(LoadJpeg, whole);
    const TBytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
    EXPECT_EQ(DecodeError(LoadJpeg, cut, Strict()), ErrTruncated);

    constexpr TPGColor background{1, 2, 3};
    const TPGPicture part = Decode(LoadJpeg, cut, Tolerant(), background);
    ASSERT_EQ(part.Height(), 128);
    int good = 0;
    while (good < 128 && std::equal(full.Row(good), full.Row(good) + 64 * 3, part.Row(good)))
        ++good;
    EXPECT_GE(good, 16);
    EXPECT_LT(good, 112);
    EXPECT_TRUE(RowsAre(part, good + 16, 128, background)) << "good rows: " << good;
}

TEST(Jpeg, DamagedFiles)
{
    const TBytes good = EncodeJpeg(Layout(16, 16, 3));
    const std::size_t sof = FindMarker(good, 0xC0, 1);
    ASSERT_NE(sof, std::string::npos);
    TBytes huge = good; // 60000 x 60000 is beyond the picture limit
    huge[sof + 5] = huge[sof + 7] = 0xEA;
    huge[sof + 6] = huge[sof + 8] = 0x60;
    TBytes zeroWidth = good;
    zeroWidth[sof + 7] = zeroWidth[sof + 8] = 0;
    const struct {
        const char* name;
        TBytes bytes;
        const char* error;
    } cases[] = {
        {"Empty", {}, ErrBadData},
        {"NotJpeg", TBytes(100, 'x'), ErrBadHeader},
        {"Huge", huge, ErrTooLarge},
        {"ZeroWidth", zeroWidth, ErrBadHeader},
        {"HeaderOnly", TBytes(good.begin(), good.begin() + 20), ErrTruncated},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeError(LoadJpeg, c.bytes), c.error) << c.name;
        EXPECT_NE(DecodeError(LoadJpeg, c.bytes, Tolerant()), "") << c.name;
    }
}

TEST(Jpeg, HeaderWarningsDoNotFailAHeaderRead)
{
    const TBytes good = EncodeJpeg(Layout(48, 32, 3));
    ASSERT_EQ(FindMarker(good, 0xE0, 1), 2u); // JFIF first, its revision at 11 and 12
    TBytes revision = good;
    revision[11] = 2;
    revision[12] = 1;
    TBytes strayByte = good; // before the marker that follows the JFIF segment
    strayByte.insert(strayByte.begin() + 4 + (good[4] << 8 | good[5]), 0x00);
    const TPGPicture expected = Decode(LoadJpeg, good);
    for (const auto& [name, bytes] : {std::pair{"Jfif201", revision}, {"StrayByte", strayByte}}) {
        EXPECT_EQ(JpegInfo(bytes).ImageWidth, 48) << name;
        const TPGPicture picture = Decode(LoadJpeg, bytes);
        ASSERT_EQ(picture.Height(), 32) << name;
        EXPECT_TRUE(std::equal(expected.Pixels().begin(), expected.Pixels().end(),
                               picture.Pixels().begin()))
            << name;
    }
}

// The start of a raw JPEG: a 16384 x 16384 frame of the given type and components.
TRawJpeg HugeFrame(std::uint8_t type, int components)
{
    TRawJpeg jpeg;
    jpeg.Soi().Dqt().Sof(type, 16384, 16384, components).Dht(0, 0, 0).Dht(1, 0, 0);
    return jpeg;
}

TEST(Jpeg, RefusesFilesTooShortForTheirBlocksBeforeAllocating)
{
    // Each declares 16384 x 16384 and holds a few bytes of entropy data: before, a tolerant
    // load took the full picture (and a progressive one 1.5 GB of coefficients).
    const struct {
        const char* name;
        TBytes bytes;
    } cases[] = {
        {"Progressive", HugeFrame(0xC2, 3).Sos({1, 2, 3}, 0, 0, 0, 0, 16).Eoi().Bytes},
        {"Baseline", HugeFrame(0xC0, 1).Sos({1}, 0, 63, 0, 0, 100).Eoi().Bytes},
        {"Arithmetic", HugeFrame(0xCA, 1).Sos({1}, 0, 0, 0, 0, 100).Eoi().Bytes},
        {"StrayByteInHeader", TRawJpeg()
                                  .Soi()
                                  .Raw({0})
                                  .Dqt()
                                  .Sof(0xC2, 16384, 16384, 3)
                                  .Dht(0, 0, 0)
                                  .Sos({1, 2, 3}, 0, 0, 0, 0)
                                  .Eoi()
                                  .Bytes},
    };
    for (const auto& c : cases) {
        for (const int denom : {1, 8}) {
            TPGLoadOptions options = Tolerant();
            options.JpegScaleDenom = denom;
            EXPECT_EQ(DecodeError(LoadJpeg, c.bytes, options), ErrTruncated) << c.name;
            options.ReadWarnings = pgwaFail;
            EXPECT_EQ(DecodeError(LoadJpeg, c.bytes, options), ErrTruncated) << c.name;
        }
    }
}

TEST(Jpeg, AScanOutOfOrderEndsTheUsableData)
{
    // Refinement scans without a first scan, and AC scans before the DC one: nothing usable, at
    // full size and on the 1/8 path (which waited for a DC scan that never came).
    TRawJpeg refinements, acOnly;
    refinements.Soi().Dqt().Sof(0xC2, 512, 512, 1).Dht(0, 0, 0);
    acOnly.Soi().Dqt().Sof(0xC2, 512, 512, 1).Dht(1, 0, 0);
    for (int i = 0; i < 50; ++i) {
        refinements.Sos({1}, 0, 0, 1, 0, 512);
        acOnly.Sos({1}, 1, 63, 0, 0, 512);
    }
    for (const TBytes& bytes : {refinements.Eoi().Bytes, acOnly.Eoi().Bytes}) {
        for (const int denom : {1, 8}) {
            TPGLoadOptions options = Tolerant();
            options.JpegScaleDenom = denom;
            EXPECT_EQ(DecodeError(LoadJpeg, bytes, options), ErrBadData) << denom;
        }
    }

    // A refinement out of order after a real file's first scan (its DC): the picture shows that
    // scan alone, a flat block of each DC value (as the 1/8 path gives them, within rounding).
    TJpegWriteSpec layout = Layout(64, 48, 1);
    layout.Progressive = true;
    const TBytes file = EncodeJpeg(layout);
    const std::size_t second = FindMarker(file, 0xDA, 2);
    ASSERT_NE(second, std::string::npos);
    TBytes broken(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(second));
    TRawJpeg bogus;
    bogus.Dht(1, 0, 0).Sos({1}, 1, 63, 1, 0, 64);
    broken.insert(broken.end(), bogus.Bytes.begin(), bogus.Bytes.end());
    broken.insert(broken.end(), file.begin() + static_cast<std::ptrdiff_t>(second), file.end());
    TPGLoadOptions eighth = Strict();
    eighth.JpegScaleDenom = 8;
    const TPGPicture dc = Decode(LoadJpeg, file, eighth);
    const TPGPicture picture = Decode(LoadJpeg, broken, Tolerant());
    ASSERT_EQ(picture.Width(), 64);
    int worst = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            worst =
                std::max(worst, std::abs(PixelAt(picture, x, y).G - PixelAt(dc, x / 8, y / 8).G));
    EXPECT_LE(worst, 1);
    EXPECT_NE(ChannelLevels(picture), ChannelLevels(Decode(LoadJpeg, file)));
    EXPECT_EQ(DecodeError(LoadJpeg, broken, Strict()), ErrBadData);
}

TEST(Jpeg, ScansMayVisitEachBlockOnlySoOften)
{
    // A valid progression of 1 + 29 x 14 scans over a 512 x 512 grey image: every spectral band
    // from 1 to 29 by successive approximation from bit 13 down. 407 scans are within the scan
    // limit but visit each block 407 times, beyond the work budget.
    TRawJpeg jpeg;
    jpeg.Soi().Dqt().Sof(0xC2, 512, 512, 1).Dht(0, 0, 0).Dht(1, 0, 0).Sos({1}, 0, 0, 0, 0, 512);
    for (int band = 1; band <= 29; ++band) {
        jpeg.Sos({1}, band, band, 0, 13, 512);
        for (int bit = 13; bit > 0; --bit)
            jpeg.Sos({1}, band, band, bit, bit - 1, 512);
    }
    const TBytes bytes = jpeg.Eoi().Bytes;
    EXPECT_EQ(DecodeError(LoadJpeg, bytes, Strict()), ErrBadData);
    const TPGPicture picture = Decode(LoadJpeg, bytes, Tolerant());
    EXPECT_EQ(picture.Width(), 512);
    EXPECT_TRUE(RowsAre(picture, 0, 512, {128, 128, 128})); // every coefficient is zero
}

TEST(Jpeg, HeaderInfo)
{
    const struct {
        int components;
        bool progressive, adobe;
        const char* description;
        const char* details;
        int bits;
        const char* colours;
    } cases[] = {
        {1, false, false, "Greyscale", "Baseline", 8, "256"},
        {3, true, false, "YCbCr", "Progressive, 4:2:0", 24, "16.7M"},
        {4, false, false, "CMYK", "Baseline", 32, "16.7M"},
        {4, false, true, "CMYK (Adobe, inverted)", "Baseline", 32, "16.7M"},
    };
    for (const auto& c : cases) {
        TJpegWriteSpec layout = Layout(33, 21, c.components);
        layout.Progressive = c.progressive;
        layout.AdobeInverted = c.adobe;
        const TPGHeaderInfo info = JpegInfo(EncodeJpeg(layout));
        EXPECT_EQ(info.FormatName, "JPEG");
        EXPECT_EQ(info.Description, c.description);
        EXPECT_EQ(info.Details, c.details);
        EXPECT_EQ(info.ImageWidth, 33);
        EXPECT_EQ(info.ImageHeight, 21);
        EXPECT_EQ(info.BitsPerPixel, c.bits);
        EXPECT_EQ(info.ColorsText, c.colours);
        EXPECT_EQ(info.ImageCount, 1);
    }
    EXPECT_THROW(JpegInfo(TBytes(10, 0)), EReadError);
}

} // namespace
