/*
 * Checks the way from a picture's raw pixel rows to what the image view paints. PictureImage wraps
 * the rows of a TPGPicture as a QImage, and TPGImage places, scales and draws a picture it holds.
 * The tests that edit that picture through Picture() call PictureChanged() before they measure or
 * paint. Placement is checked as plain rectangles, drawing against a reference scaled separately,
 * and loading with small files written to a temporary directory.
 */
#include "PictureView.h"

#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>

namespace {

TEST(PictureImage, SharesThePicturesPaddedBlueGreenRedRows)
{
    TPGPicture picture(3, 2); // 9 bytes of pixels, rows of 12
    // Rows are 12 bytes apart and a pixel takes 3 bytes, so this is the pixel at x = 2, y = 1.
    std::uint8_t* px = picture.Row(1) + 2 * 3;
    px[0] = 10; // blue
    px[1] = 20; // green
    px[2] = 30; // red
    // The image made from this reference reads the picture's own memory, so the picture has to
    // outlive it.
    const TPGPicture& lent = picture;
    const QImage image = PictureImage(lent);
    EXPECT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.bytesPerLine(), 12);
    EXPECT_EQ(image.constBits(), picture.Row(0)); // no copy
    EXPECT_EQ(image.pixelColor(2, 1), QColor(30, 20, 10));
    px[1] = 99; // the view follows the picture
    EXPECT_EQ(image.pixelColor(2, 1), QColor(30, 99, 10));

    // Made from a non-const picture, the image writes straight into the picture's rows instead of
    // detaching a copy. The colour (1, 2, 3) lands in blue, green, red order: 3 in byte 0 and 1 in
    // byte 2.
    QImage writable = PictureImage(picture);
    writable.setPixelColor(0, 0, QColor(1, 2, 3));
    EXPECT_EQ(picture.Row(0)[0], 3);
    EXPECT_EQ(picture.Row(0)[2], 1);
    EXPECT_TRUE(PictureImage(TPGPicture()).isNull());
}

struct ScaleCase {
    const char* name;
    QSize picture;
    bool stretch;
    bool proportional;
    bool center;
    QRect expected; // in a 100 x 80 view
};

TEST(PGImage, ScalesAndPlacesThePicture)
{
    // A proportional picture takes the smaller of the two side ratios: 200 x 100 gives min(0.5,
    // 0.8), so 100 x 50, centred at y = (80 - 50) / 2 = 15. Without stretch the ratio stops at 1;
    // with it the picture may grow. For 3 x 2 the height is 2 * 100 / 3 = 66.7, so 67. The 1000 x
    // 1 picture would be 0.1 high and is held at 1. Centring a picture larger than the view gives
    // negative offsets, (100 - 200) / 2 = -50.
    const ScaleCase cases[] = {
        {"own size", {200, 100}, false, false, false, {0, 0, 200, 100}},
        {"own size centred", {200, 100}, false, false, true, {-50, -10, 200, 100}},
        {"stretched to the view", {20, 10}, true, false, false, {0, 0, 100, 80}},
        {"proportional shrinks a wide one", {200, 100}, false, true, true, {0, 15, 100, 50}},
        {"proportional shrinks a tall one", {100, 160}, false, true, true, {25, 0, 50, 80}},
        {"proportional never enlarges", {20, 10}, false, true, true, {40, 35, 20, 10}},
        {"both enlarge a wide one", {20, 10}, true, true, true, {0, 15, 100, 50}},
        {"both enlarge a tall one", {10, 20}, true, true, true, {30, 0, 40, 80}},
        {"both at the top left", {10, 20}, true, true, false, {0, 0, 40, 80}},
        {"a side rounds to nearest", {3, 2}, true, true, false, {0, 0, 100, 67}},
        {"halves round to even (7.5)", {40, 3}, true, true, false, {0, 0, 100, 8}},
        {"halves round to even (2.5)", {40, 1}, true, true, false, {0, 0, 100, 2}},
        {"never below one pixel", {1000, 1}, true, true, false, {0, 0, 100, 1}},
        {"empty picture", {0, 0}, true, true, true, {50, 40, 0, 0}},
    };
    for (const ScaleCase& c : cases) {
        TPGImage view(nullptr);
        view.resize(100, 80);
        view.Picture().SetSize(c.picture.width(), c.picture.height());
        view.PictureChanged();
        view.SetStretch(c.stretch);
        view.SetProportional(c.proportional);
        view.SetCenter(c.center);
        EXPECT_EQ(view.PictureRect(), c.expected) << c.name;
    }
}

TEST(PGImage, DrawsWithThePacksResamplingAndKeepsTheScaledCopy)
{
    TPGImage view(nullptr);
    view.resize(60, 60);
    view.SetStretch(true);
    view.SetProportional(true);
    view.SetCenter(true);
    view.SetBackgroundColor(QColor(128, 128, 128));
    TPGPicture& picture = view.Picture();
    picture.SetSize(7, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) {
            // Each pixel gets a colour of its own, so a shifted, mirrored or channel-swapped
            // drawing would not match the reference. The values stay within a byte: blue reaches
            // 180, green 160, and red goes down to 75.
            std::uint8_t* px = picture.Row(y) + 3 * x;
            px[0] = static_cast<std::uint8_t>(30 * x);
            px[1] = static_cast<std::uint8_t>(80 * y);
            px[2] = static_cast<std::uint8_t>(255 - 30 * x);
        }
    view.PictureChanged();
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    const QImage shot = view.grab().toImage();
    // The width ratio 60 / 7 is the smaller one; the height is 3 * 60 / 7 = 25.7, rounded to 26,
    // and y is (60 - 26) / 2 = 17.
    const QRect at = view.PictureRect(); // 60 x 26, from y = 17
    ASSERT_EQ(at, QRect(0, 17, 60, 26));
    TPGPicture expected(60, 26);
    expected.StretchDraw(Bounds(0, 0, 60, 26), picture); // precise, as the view draws
    const QImage reference = PictureImage(std::as_const(expected));
    for (const QPoint p : {QPoint(0, 0), QPoint(31, 12), QPoint(59, 25), QPoint(17, 5)})
        EXPECT_EQ(shot.pixelColor(at.topLeft() + p), reference.pixelColor(p)) << p.x() << p.y();
    EXPECT_EQ(shot.pixelColor(30, 5), QColor(128, 128, 128)); // background above

    // Paints reuse the scaled copy; a new size or a new picture makes it again.
    const int made = view.ScaleCount();
    // How often the view has painted by now depends on the window system, so the counts below are
    // relative to this one.
    EXPECT_GE(made, 1);
    view.repaint();
    view.repaint();
    EXPECT_EQ(view.ScaleCount(), made);
    // The picture now scales to 80 x 34 instead of 60 x 26, so the old copy no longer fits.
    view.resize(80, 60);
    view.repaint();
    EXPECT_EQ(view.ScaleCount(), made + 1);
    view.PictureChanged();
    view.repaint();
    // The second paint shows that the new copy is kept too: the count rises by one, not two.
    view.repaint();
    EXPECT_EQ(view.ScaleCount(), made + 2);
    view.SetStretch(false); // drawn at its own size: nothing to scale
    view.SetProportional(false);
    view.repaint();
    EXPECT_EQ(view.ScaleCount(), made + 2);
}

TEST(PGImage, LoadsThroughThePackIgnoringReadWarnings)
{
    // The process id keeps test runs at the same time out of each other's files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pgimage-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string whole = (dir / "whole.ppm").string();
    const std::string cut = (dir / "cut.ppm").string();
    // The whole file holds 4 * 2 * 3 = 24 bytes of pixels. The cut one keeps 13: the first row of
    // 12 and one byte of the second.
    const std::string pixels(4 * 2 * 3, '\x7F');
    // Each stream is a temporary that closes at the end of its statement, so the data is written
    // out before the view loads it.
    std::ofstream(whole, std::ios::binary) << "P6\n4 2\n255\n" << pixels;
    std::ofstream(cut, std::ios::binary) << "P6\n4 2\n255\n" << pixels.substr(0, 13);

    TPGImage view(nullptr);
    view.LoadFromFile(whole);
    EXPECT_EQ(view.FileName(), QString::fromStdString(whole));
    EXPECT_EQ(view.property("ImageWidth").toInt(), 4);
    EXPECT_EQ(view.property("ImageHeight").toInt(), 2);
    view.LoadFromFile(cut); // ends inside the pixels: the full size, the rest background
    EXPECT_EQ(QSize(view.ImageWidth(), view.ImageHeight()), QSize(4, 2));
    // The same view still holds the 4 x 2 picture, so a failed load has to clear it as well as
    // record the new name.
    const std::string missing = (dir / "missing.png").string();
    view.LoadFromFile(missing); // unreadable: an empty view, no failure
    EXPECT_EQ(view.property("FileName").toString(), QString::fromStdString(missing));
    EXPECT_EQ(QSize(view.ImageWidth(), view.ImageHeight()), QSize(0, 0));
    view.resize(50, 50);
    EXPECT_FALSE(view.grab().isNull()); // paints the background alone
    std::filesystem::remove_all(dir);
}

} // namespace
