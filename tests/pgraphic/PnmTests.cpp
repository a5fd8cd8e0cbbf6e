// PBM, PGM and PPM reader: P1 to P6 at several maxvals, header syntax, damaged files.
#include "PGTestUtil.h"

#include "PnmWriter.h"

namespace {

// Builds PNM files in memory, either with EncodePnm or as string literals, and checks what LoadPnm
// and PnmInfo make of them. Literals pass through Text to become bytes; decoded pictures are
// compared whole or by their red channel, and damaged input by the error text it yields. Strict
// cases expect an error where the tolerant ones keep the complete rows.
TBytes Text(const std::string& s)
{
    return TBytes(s.begin(), s.end());
}

// Pixels whose samples survive scaling to maxval and back.
TRgbaImage ExactImage(int width, int height, unsigned maxVal, bool grey)
{
    TRgbaImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            auto level = [&](int k) {
                // Capping at 255 leaves levels as they are for larger maxvals. For maxval 7, q = 3
                // gives (3 * 255 + 3) / 7 = 109, which scales back to 2.99 and rounds to 3.
                const unsigned q =
                    static_cast<unsigned>(x * 5 + y * 3 + k) % (std::min(maxVal, 255u) + 1);
                return static_cast<std::uint8_t>((q * 255 + std::min(maxVal, 255u) / 2) /
                                                 std::min(maxVal, 255u));
            };
            const std::uint8_t r = level(0);
            image.At(x, y) = grey ? TRgba{r, r, r, 255} : TRgba{r, level(1), level(2), 255};
        }
    return image;
}

} // namespace

TEST(Pnm, EveryKindRoundTrips)
{
    const struct {
        char Kind;
        unsigned MaxVal;
    } cases[] = {{'1', 1},   {'4', 1},   {'2', 255}, {'5', 255}, {'5', 15},    {'5', 65535},
                 {'3', 255}, {'6', 255}, {'6', 1},   {'6', 256}, {'3', 65535}, {'2', 7}};
    for (const auto& c : cases) {
        // Only P3 and P6 carry three samples a pixel; the other kinds need equal channels to come
        // back unchanged.
        const bool grey = c.Kind != '3' && c.Kind != '6';
        const TRgbaImage image =
            ExactImage(11, 4, c.Kind == '1' || c.Kind == '4' ? 1 : c.MaxVal, grey);
        const TBytes bytes =
            EncodePnm(image, {.Kind = c.Kind, .MaxVal = c.MaxVal, .Comment = "made by a test"});
        EXPECT_TRUE(SamePixels(Decode(LoadPnm, bytes), image))
            << "P" << c.Kind << " maxval " << c.MaxVal;
    }
}

TEST(Pnm, HeaderAndSampleSyntax)
{
    const struct {
        const char* Name;
        std::string File;
        // Red channel in row order. Samples scale to 255 with rounding: 5 of 10 is 127.5, so 128.
        // In bitmaps a 1 is black: 0x40 starts with bits 010 and gives 255, 0, 255. The
        // sixteen-bit case passes an explicit length because its data holds a zero byte, which
        // would end a plain literal.
        std::vector<int> Levels;
    } cases[] = {
        {"comments between every token", "P2#c\n2#w\n#h\n1 #m\n100\n0 100\n", {0, 255}},
        {"CR line ends", "P2\r2 1\r10\r5 10", {128, 255}},
        {"P1 digits need no separators", "P1 3 1 101", {0, 255, 0}},
        {"samples above maxval count as maxval", "P2 2 1 10 11 99999", {255, 255}},
        {"P5 sixteen bits, high byte first",
         std::string("P5 2 1 65535\n\x80\x00\xFF\xFF", 18),
         {128, 255}},
        {"P4 rows padded to a byte", std::string("P4 3 2\n\x40\xA0", 9), {255, 0, 255, 0, 255, 0}},
        {"P6 binary sample that looks like white space",
         std::string("P6 1 1 255\n\x0A\x0B\x0C", 14),
         {10}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChannelLevels(Decode(LoadPnm, Text(c.File)), &TPGColor::R), c.Levels) << c.Name;
}

TEST(Pnm, DamagedFiles)
{
    const struct {
        const char* Name;
        std::string File;
        // An oversized number must report its size, not a bad header. 65536 x 65536 is 2^32, which
        // would wrap to 0 in 32-bit arithmetic.
        std::string Error;
    } cases[] = {
        {"empty", "", ErrTruncated},
        {"not PNM", "Q6 1 1 255\n", ErrBadHeader},
        {"PAM", "P7\nWIDTH 1\n", ErrUnsupported},
        {"header cut", "P6 10 10", ErrTruncated},
        {"letters for width", "P6 ab 1 255\n", ErrBadHeader},
        {"maxval 0", "P5 1 1 0\n\x01", ErrBadHeader},
        {"maxval 65536", "P5 1 1 65536\n\x01", ErrBadHeader},
        {"zero width", "P5 0 1 255\n", ErrBadHeader},
        {"width beyond the limit", "P5 99999999999 1 255\n", ErrTooLarge},
        {"65536 squared", "P5 65536 65536 255\n", ErrTooLarge},
        {"no white space after maxval", "P5 1 1 255x", ErrBadHeader},
        {"binary data cut", "P5 2 2 255\n\x01\x02\x03", ErrTruncated},
        {"text data cut", "P2 2 2 255\n1 2 3", ErrTruncated},
        {"text sample not a number", "P2 2 1 255\n1 x", ErrBadData},
        {"P1 sample not a bit", "P1 2 1 12", ErrBadData},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeError(LoadPnm, Text(c.File)), c.Error) << c.Name;
}

TEST(Pnm, TruncatedFileKeepsItsRowsWhenWarningsAreIgnored)
{
    const struct {
        const char* Name;
        std::string File;
        // A partly read row is dropped whole: the text case has five samples, but 5 belongs to the
        // unfinished third row, which stays background.
        std::vector<int> Levels; // 2 x 3, background 9
    } cases[] = {
        {"binary", "P5 2 3 255\n\x01\x02\x03", {1, 2, 9, 9, 9, 9}},
        {"text", "P2 2 3 255\n1 2 3 4 5", {1, 2, 3, 4, 9, 9}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChannelLevels(Decode(LoadPnm, Text(c.File), Tolerant(), {9, 9, 9}), &TPGColor::R),
                  c.Levels)
            << c.Name;
    EXPECT_EQ(DecodeError(LoadPnm, Text("P5 4 1 255\n\x01"), Tolerant()), ErrTruncated); // no row
}

TEST(Pnm, HeaderInfo)
{
    const struct {
        std::string File;
        // Files end after the header, so no pixel data may be needed. Maxval 4095 takes two bytes
        // a sample, hence 16 bits.
        TPGHeaderInfo Info;
    } cases[] = {
        {"P1 3 2 ", {"PBM", "Portable bitmap", "text", 3, 2, "2", 1, 1}},
        {"P5 3 2 255\n", {"PGM", "Portable graymap", "binary, maxval 255", 3, 2, "256", 8, 1}},
        {"P5 3 2 4095\n", {"PGM", "Portable graymap", "binary, maxval 4095", 3, 2, "64K", 16, 1}},
        {"P3 3 2 255\n", {"PPM", "Portable pixmap", "text, maxval 255", 3, 2, "16.7M", 24, 1}},
        {"P6 3 2 65535\n",
         {"PPM", "Portable pixmap", "binary, maxval 65535", 3, 2, "16.7M", 48, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PnmInfo(Text(c.File)), c.Info) << c.File;
}
