// What exists once per module, independently of the windows: the work area, the main window
// reference, the shared image lists.
#include "ShellFixture.h"

#include "SharedImages.h"
#include "WorkArea.h"

#include <QScreen>

#include <vector>

namespace {

TEST_F(ShellTest, TheWorkAreaIsTakenAtLoadAndKeptAcrossWindows)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(GetDesktopWorkArea(), (TWorkAreaRect{screen.left(), screen.top(),
                                                   screen.left() + screen.width(),
                                                   screen.top() + screen.height()}));
    // What the host or a test sets stays, however many windows come and go.
    const TWorkAreaRect area{0, 0, 1024, 738};
    SetDesktopWorkArea(area);
    Open().close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Open();
    auto* floating = new TTsxFormBase; // any other floating window, owned by the module
    floating->ShowTool();
    EXPECT_EQ(GetDesktopWorkArea(), area);
    delete floating;
}

// Records, for each child added to a main window, whether TsxMainForm named it already.
class TChildWatch : public QObject {
public:
    std::vector<bool> KnownAtChild;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded && qobject_cast<TTsxMainForm*>(watched))
            KnownAtChild.push_back(TsxMainForm == watched);
        return false;
    }
};

TEST_F(ShellTest, TheMainWindowIsKnownWhileItsChildrenAreCreatedAndForgottenOnClose)
{
    TChildWatch watch;
    qApp->installEventFilter(&watch);
    TTsxMainForm& form = Open();
    qApp->removeEventFilter(&watch);
    ASSERT_FALSE(watch.KnownAtChild.empty());
    EXPECT_EQ(std::count(watch.KnownAtChild.begin(), watch.KnownAtChild.end(), false), 0);

    // Closing is the way out: the reference goes at once, and a left click before the
    // window is gone builds a new one instead of showing the closing one.
    QPointer<TTsxMainForm> closing = &form;
    form.close();
    EXPECT_EQ(TsxMainForm, nullptr);
    TTsxMainForm& next = Open();
    EXPECT_NE(&next, closing.data());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull());
    EXPECT_EQ(TsxMainForm, &next); // the old window's destroy step leaves the new one alone
}

TEST_F(ShellTest, SharedImageListsOutliveTheWindowsUntilUnload)
{
    TImageList* list = &SharedImageLists().ImageList1; // before any window
    EXPECT_EQ(list->Count(), 14);
    TTsxMainForm& form = Open();
    EXPECT_EQ(&form.ImageList1, list);
    EXPECT_EQ(form.MaterialsBar->Images(), list);
    delete TsxMainForm;
    EXPECT_EQ(&Open().ImageList1, list); // the same list for the next window
    ModuleUnload();
    EXPECT_EQ(TsxMainForm, nullptr);
    // Made again on the next use, with the same pictures.
    EXPECT_EQ(SharedImageLists().ImageList1.Count(), 14);
}

} // namespace
