// The JPEG reader: colour models against the samples encoded, progressive files, DCT scaling and
// the first-scan shortcut at 1/8, cut-off and damaged files, header information.
#include "JpegWriter.h"
#include "PGTestUtil.h"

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
    const std::uint8_t* s =
        layout.Samples.data() + (static_cast<std::size_t>(y) * layout.Width + x) * layout.Components;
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
