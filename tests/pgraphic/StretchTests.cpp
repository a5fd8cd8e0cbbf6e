// Stretch drawing: area averaging when shrinking, the cubic when enlarging, nearest in fast mode,
// clipping of both rectangles.
#include "PGTestUtil.h"

#include <initializer_list>

namespace {

// A one-row picture of grey levels.
TPGPicture GreyRow(std::initializer_list<int> levels)
{
    TPGPicture picture(static_cast<int>(levels.size()), 1);
    int x = 0;
    for (int v : levels) {
        const auto b = static_cast<std::uint8_t>(v);
        std::uint8_t* p = picture.Row(0) + 3 * x++;
        p[0] = p[1] = p[2] = b;
    }
    return picture;
}

std::vector<int> Levels(const TPGPicture& picture, int y = 0)
{
    std::vector<int> levels;
    for (int x = 0; x < picture.Width(); ++x)
        levels.push_back(picture.Row(y)[3 * x]);
    return levels;
}

TPGPicture Stretched(const TPGPicture& source, int width, int height, TPGStretchMode mode)
{
    TPGPicture dest(width, height);
    dest.StretchMode = mode;
    dest.StretchDraw(Bounds(0, 0, width, height), source);
    return dest;
}

TPGPicture Pattern(int width, int height)
{
    TPGPicture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = picture.Row(y) + 3 * x;
            p[0] = static_cast<std::uint8_t>(x * 40);
            p[1] = static_cast<std::uint8_t>(y * 40);
            p[2] = static_cast<std::uint8_t>(200 - x * 10 - y * 10);
        }
    return picture;
}

} // namespace

TEST(Stretch, ShrinkingAveragesByCoveredArea)
{
    const struct {
        const char* Name;
        TPGPicture Source;
        int Width;
        std::vector<int> Expected;
    } cases[] = {
        {"halve", GreyRow({0, 100, 200, 250}), 2, {50, 225}},
        // 3 -> 2: each output covers one and a half inputs (weights 2/3, 1/3 and 1/3, 2/3).
        {"three to two", GreyRow({0, 90, 180}), 2, {30, 150}},
        {"to one", GreyRow({10, 20, 30, 40, 50}), 1, {30}},
        {"same size copies", GreyRow({1, 2, 254}), 3, {1, 2, 254}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Levels(Stretched(c.Source, c.Width, 1, smPrecise)), c.Expected) << c.Name;
}

TEST(Stretch, AReducedPictureLandsWhereTheFullOneWould)
{
    // A 9-pixel row decoded at 1/4 has 3 pixels, the last standing for 1 of the row's 9: drawn
    // into 2 pixels, the left takes 4.5 / 4 of the first ones, the right the rest with the last
    // pixel's quarter (a plain stretch weighs all three alike).
    const TPGPicture reduced = GreyRow({0, 0, 240});
    TPGPicture dest(2, 1);
    dest.StretchDrawReduced(Bounds(0, 0, 2, 1), reduced, 9, 1, 4);
    EXPECT_EQ(Levels(dest), (std::vector<int>{0, 53})); // 240 x (1 / 4) / (4.5 / 4)
    TPGPicture plain(2, 1);
    plain.StretchDraw(Bounds(0, 0, 2, 1), reduced);
    EXPECT_EQ(Levels(plain), (std::vector<int>{0, 160}));
}

TEST(Stretch, ShrinkingBothAxesAveragesBlocks)
{
    TPGPicture source(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            source.Row(y)[3 * x + 1] = static_cast<std::uint8_t>(16 * (4 * y + x));
    const TPGPicture dest = Stretched(source, 2, 2, smPrecise);
    // Green of each 2 x 2 block: the mean of its four values.
    EXPECT_EQ(dest.Row(0)[1], 40);  // 0, 16, 64, 80
    EXPECT_EQ(dest.Row(0)[4], 72);  // 32, 48, 96, 112
    EXPECT_EQ(dest.Row(1)[1], 168); // 128, 144, 192, 208
    EXPECT_EQ(dest.Row(1)[4], 200);
}

TEST(Stretch, FlatAreasStayFlatAtAnyScale)
{
    TPGPicture source(7, 5);
    source.BackgroundColor = {201, 13, 77};
    source.Clear();
    for (const TPGStretchMode mode : {smPrecise, smFast})
        for (const auto& [w, h] : {std::pair{3, 2}, {7, 5}, {29, 11}, {1, 1}, {2, 40}}) {
            const TPGPicture dest = Stretched(source, w, h, mode);
            EXPECT_TRUE(RowsAre(dest, 0, h, {201, 13, 77})) << w << "x" << h << " mode " << mode;
        }
}

TEST(Stretch, EnlargingIsSmoothAndStaysInRange)
{
    // A hard black-to-white edge: the cubic may not overshoot below 0 or above 255 (clamped), and
    // the result rises monotonically from black to white.
    const std::vector<int> levels = Levels(Stretched(GreyRow({0, 0, 255, 255}), 16, 1, smPrecise));
    EXPECT_EQ(levels.front(), 0);
    EXPECT_EQ(levels.back(), 255);
    for (std::size_t i = 1; i < levels.size(); ++i)
        EXPECT_GE(levels[i] + 2, levels[i - 1]) << i; // Mitchell's slight ringing is within 2
    // Intermediate levels exist: not a nearest-neighbour copy.
    EXPECT_TRUE(std::any_of(levels.begin(), levels.end(), [](int v) { return v > 20 && v < 235; }));
}

TEST(Stretch, BothAxesAreTreatedAlike)
{
    // Stretching a picture and transposing the result gives the transposed picture stretched to
    // the transposed size (within rounding), whichever axis grows and whichever shrinks.
    auto transposed = [](const TPGPicture& p) {
        TPGPicture t(p.Height(), p.Width());
        for (int y = 0; y < p.Height(); ++y)
            for (int x = 0; x < p.Width(); ++x)
                std::copy_n(p.Row(y) + 3 * x, 3, t.Row(x) + 3 * y);
        return t;
    };
    const TPGPicture source = Pattern(7, 5);
    for (const auto& [w, h] : {std::pair{19, 3}, {3, 19}, {15, 12}, {4, 2}}) {
        const TPGPicture a = transposed(Stretched(source, w, h, smPrecise));
        const TPGPicture b = Stretched(transposed(source), h, w, smPrecise);
        for (std::size_t i = 0; i < a.Pixels().size(); ++i)
            ASSERT_NEAR(a.Pixels()[i], b.Pixels()[i], 1) << w << "x" << h << " byte " << i;
    }
}

TEST(Stretch, FastModeTakesTheNearestPixel)
{
    EXPECT_EQ(Levels(Stretched(GreyRow({10, 20}), 4, 1, smFast)),
              (std::vector<int>{10, 10, 20, 20}));
    EXPECT_EQ(Levels(Stretched(GreyRow({10, 20, 30, 40, 50, 60}), 3, 1, smFast)),
              (std::vector<int>{20, 40, 60}));
}

TEST(Stretch, ChannelsStayApart)
{
    TPGPicture source(1, 1);
    source.BackgroundColor = {1, 2, 3};
    source.Clear();
    for (const TPGStretchMode mode : {smPrecise, smFast})
        EXPECT_EQ(PixelAt(Stretched(source, 3, 2, mode), 2, 1), (TPGColor{1, 2, 3})) << mode;
}

TEST(Stretch, DestinationIsClippedAndTheRestUntouched)
{
    // Drawing into a rectangle that hangs over every edge gives the same pixels, where they land,
    // as drawing into a picture large enough for all of it.
    const TPGPicture source = Pattern(6, 5);
    for (const TPGStretchMode mode : {smPrecise, smFast}) {
        TPGPicture full(30, 30);
        full.StretchMode = mode;
        full.StretchDraw(Bounds(0, 0, 17, 13), source);
        TPGPicture clipped(10, 8);
        clipped.BackgroundColor = {9, 9, 9};
        clipped.Clear();
        clipped.StretchMode = mode;
        clipped.StretchDraw(Bounds(-4, -3, 17, 13), source); // ends at (13, 10)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x)
                EXPECT_EQ(PixelAt(clipped, x, y), PixelAt(full, x + 4, y + 3)) << x << "," << y;
        TPGPicture inner(10, 8);
        inner.BackgroundColor = {9, 9, 9};
        inner.Clear();
        inner.StretchMode = mode;
        inner.StretchDraw(Bounds(2, 2, 3, 3), source);
        EXPECT_TRUE(RowsAre(inner, 0, 2, {9, 9, 9}));
        EXPECT_EQ(PixelAt(inner, 1, 3), (TPGColor{9, 9, 9}));
        EXPECT_EQ(PixelAt(inner, 5, 3), (TPGColor{9, 9, 9}));
        EXPECT_TRUE(RowsAre(inner, 5, 8, {9, 9, 9}));
    }
}

TEST(Stretch, SourceRectangleIsClippedToTheSource)
{
    const TPGPicture source = Pattern(4, 4);
    TPGPicture part(2, 2), whole(2, 2);
    part.StretchDraw(Bounds(0, 0, 2, 2), source, Bounds(2, 2, 10, 10)); // clipped to 2 x 2
    whole.StretchDraw(Bounds(0, 0, 2, 2), source, Bounds(2, 2, 2, 2));
    EXPECT_EQ(part.Pixels()[0], whole.Pixels()[0]);
    EXPECT_EQ(PixelAt(part, 1, 1), PixelAt(source, 3, 3));
    // Nothing to draw: empty or wholly outside rectangles.
    TPGPicture dest(2, 2);
    dest.BackgroundColor = {5, 5, 5};
    dest.Clear();
    dest.StretchDraw(Bounds(0, 0, 2, 2), source, Bounds(5, 5, 3, 3));
    dest.StretchDraw(Bounds(0, 0, 0, 2), source);
    dest.StretchDraw(Bounds(3, 3, 4, 4), source);
    dest.StretchDraw(Bounds(0, 0, 2, 2), TPGPicture());
    dest.StretchDraw({INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, source);
    EXPECT_TRUE(RowsAre(dest, 0, 2, {5, 5, 5}));
}

TEST(Stretch, DrawingFromItselfReadsTheOriginal)
{
    TPGPicture picture = GreyRow({0, 100, 200, 250});
    picture.StretchDraw(Bounds(0, 0, 2, 1), picture);
    EXPECT_EQ(Levels(picture), (std::vector<int>{50, 225, 200, 250}));
}
