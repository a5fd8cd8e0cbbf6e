/*
 * Checks the image viewer window: first the pure size calculation, then real windows opened
 * through ShowImageViewer. The fixture replaces the desktop work area by a chosen rectangle, which
 * makes the expected sizes independent of the screen, and puts the real one back afterwards.
 * Opened windows are tracked by guarded pointers, because a window may be freed by closing it or
 * by unloading the module before the test ends.
 */
#include "Matte.h"

#include "Controls.h"
#include "PictureView.h"
#include "ThumbFixtures.h"
#include "WorkArea.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <memory>

namespace {

TEST(ViewerWindowSize, FitsTheWorkAreaKeepingTheWindowsProportions)
{
    // Around is what the window adds to the image area on both axes, so the wanted window is Image
    // plus Around.
    struct TCase {
        QSize Image, Around, WorkArea, Window;
    };
    const QSize frame(8, 43);
    // A side that exceeds the work area becomes the work area less 32, and the other side is
    // scaled along, width first. For 4000 x 4000 the window would be 4008 x 4043; the width drops
    // to 992 and the height to about 1001, still over 738, so the height becomes 706 and the width
    // 700. Halves round to the even number.
    const TCase cases[] = {
        {{640, 480}, frame, {1920, 1040}, {648, 523}},   // fits: the image one to one
        {{2000, 1000}, frame, {1024, 738}, {992, 515}},  // too wide: 992 x 1043/2008
        {{500, 3000}, frame, {1024, 738}, {118, 706}},   // too tall: 706 x 508/3043
        {{4000, 4000}, frame, {1024, 738}, {700, 706}},  // too wide, then still too tall
        {{194, 101}, {8, 0}, {133, 1000}, {101, 50}},     // 101 x 0.5 = 50.5 rounds to 50
        {{194, 303}, {8, 0}, {133, 1000}, {101, 152}},   // 101 x 1.5 = 151.5 rounds to 152
        {{1016, 695}, frame, {1024, 738}, {1024, 738}},  // exactly the work area still fits
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ViewerWindowSize(c.Image, c.Around, c.WorkArea), c.Window)
            << c.Image.width() << " x " << c.Image.height();
}

class MatteTest : public ::testing::Test {
protected:
    void SetUp() override { Saved = GetDesktopWorkArea(); }
    void TearDown() override
    {
        // A window that is already gone reads as null here, and deleting null does nothing.
        for (QPointer<TMatteForm>& viewer : Viewers)
            delete viewer.data();
        // The work area is shared by the whole program, so later tests would otherwise see this
        // one's rectangle.
        SetDesktopWorkArea(Saved);
    }
    TMatteForm& Open(const std::string& path)
    {
        TMatteForm* viewer = ShowImageViewer(path);
        Viewers.emplace_back(viewer);
        EXPECT_TRUE(QTest::qWaitFor([&] { return viewer->isVisible() && viewer->Placed(); }));
        QCoreApplication::processEvents(); // the last resize reaches the layout
        return *viewer;
    }
    TempFolder Dir;
    TWorkAreaRect Saved;
    std::vector<QPointer<TMatteForm>> Viewers;
};

TEST_F(MatteTest, AnImageThatFitsGetsItsOwnSizeAsImageArea)
{
    SetDesktopWorkArea({0, 0, 1920, 1040});
    const std::string path = Dir.Write("wood.png", SolidPng(640, 480, {200, 100, 50}));
    TMatteForm& viewer = Open(path);
    // A window manager frames the window after it shows; the viewer sizes itself again then.
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewer.PGImage->size() == QSize(640, 480); }));
    EXPECT_EQ(viewer.PGImage->PictureRect(), QRect(0, 0, 640, 480));
    EXPECT_EQ(viewer.Info->height(), TMatteForm::InfoHeight);
    EXPECT_EQ(viewer.Caption().toStdString(), path);
    EXPECT_EQ(viewer.Info->Caption(), "wood.png");
    EXPECT_EQ(viewer.ImageFile, path);
    EXPECT_FALSE(viewer.Panel->isEnabled());
}

TEST_F(MatteTest, ALargeImageShrinksTheWindowToTheWorkAreaAndTheImageKeepsItsAspect)
{
    SetDesktopWorkArea({0, 0, 1024, 738});
    TMatteForm& viewer = Open(Dir.Write("wide.png", SolidPng(2000, 1000, {0, 0, 255})));
    // Measured anew at each poll, because the window manager may add its frame late and change the
    // difference.
    const auto around = [&] {
        return QSize(viewer.Width(), viewer.Height()) - viewer.PGImage->size();
    };
    const auto sizedForFrame = [&] {
        return QSize(viewer.Width(), viewer.Height()) ==
               ViewerWindowSize({2000, 1000}, around(), {1024, 738});
    };
    EXPECT_TRUE(QTest::qWaitFor(sizedForFrame));
    // The image is wider than the work area, so the width is limited to 992.
    EXPECT_EQ(viewer.Width(), 1024 - 32);
    // The window keeps its own proportions; inside it the picture keeps the image's, fitted
    // to the view and centred.
    const QRect view = viewer.PGImage->rect();
    const QRect shown = viewer.PGImage->PictureRect();
    EXPECT_TRUE(view.contains(shown));
    EXPECT_TRUE(shown.width() == view.width() || shown.height() == view.height());
    // The image is 2 to 1. One pixel of rounding in the height counts twice here, hence the
    // tolerance of 2.
    EXPECT_NEAR(shown.width(), 2 * shown.height(), 2);
    EXPECT_LE(std::abs(shown.center().x() - view.center().x()), 1);
    EXPECT_LE(std::abs(shown.center().y() - view.center().y()), 1);
}

TEST_F(MatteTest, TheScaledPictureIsKeptBetweenPaints)
{
    SetDesktopWorkArea({0, 0, 1024, 738});
    TMatteForm& viewer = Open(Dir.Write("tall.png", SolidPng(500, 3000, {0, 255, 0})));
    // Each grab paints the view again at an unchanged size, so the picture scaled for the first
    // paint has to serve them all.
    viewer.PGImage->grab();
    viewer.PGImage->grab();
    viewer.PGImage->grab();
    EXPECT_EQ(viewer.PGImage->ScaleCount(), 1);
}

TEST_F(MatteTest, EveryRequestOpensAWindowOwnedByTheModuleUntilClosed)
{
    const std::string path = Dir.Write("wood.bmp", SolidBmp(40, 30, {1, 2, 3}));
    QPointer<TMatteForm> first = &Open(path);
    // The same path again must give a second window, not bring the first one forward.
    QPointer<TMatteForm> second = &Open(path);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->isVisible() && second->isVisible());
    EXPECT_EQ(first->parentWidget(), nullptr);

    first->close(); // closing frees the window
    // Closing just posts the deletion; sending the posted event carries it out before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    ASSERT_FALSE(second.isNull());

    ModuleUnload(); // the module destroys the windows still open
    EXPECT_TRUE(second.isNull());
    // Loads the module again, so that the teardown and the tests that follow find it as they
    // expect.
    ModuleLoad();
}

TEST_F(MatteTest, AnUnreadableFileKeepsTheDesignedSizeAndNamesTheFile)
{
    // Five bytes that hold no complete image: the window still opens, with an image width of 0,
    // and keeps its designed size.
    const std::string path = Dir.Write("broken.jpg", {0xFF, 0xD8, 'n', 'o', 't'});
    TMatteForm& viewer = Open(path);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return viewer.size() ==
               QSize(TMatteForm::DesignedClientWidth, TMatteForm::DesignedClientHeight);
    }));
    EXPECT_EQ(viewer.PGImage->ImageWidth(), 0);
    EXPECT_EQ(viewer.Info->Caption(), "broken.jpg");
    EXPECT_EQ(viewer.Caption().toStdString(), path);
}

TEST_F(MatteTest, SetImageFileRenamesLoadsOrHides)
{
    SetDesktopWorkArea({0, 0, 1920, 1040});
    TMatteForm& viewer = Open(Dir.Write("a.png", SolidPng(20, 10, {9, 9, 9})));
    const std::string other = Dir.Write("b.png", SolidPng(30, 40, {9, 9, 9}));
    viewer.SetImageFile(other);
    EXPECT_EQ(viewer.Info->Caption(), "b.png");
    EXPECT_EQ(viewer.PGImage->ImageHeight(), 40); // the picture follows the name
    // An empty name hides the window without freeing it, so the reference can still be used.
    viewer.SetImageFile("");
    EXPECT_FALSE(viewer.isVisible());
}

} // namespace
