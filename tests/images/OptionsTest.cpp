/*
 * Tests the options dialog against the two settings it edits: the global thumbnail buffer size and
 * the browser's load delay. Most tests store values, queue a scripted answer for the next modal
 * dialog, run it, then compare what was shown with what was stored. The answer has to be in place
 * before the dialog runs, because ShowModal returns only once the dialog has been closed. The last
 * test goes through the main window's buttons instead and follows the values into the settings
 * file.
 */
#include "Options.h"

#include "ComCtrls.h"
#include "ImagePagesFixture.h"
#include "Knob.h"
#include "StdCtrls.h"
#include "Timer.h"

#include <QPointer>

#include <memory>

namespace {

class OptionsTest : public ImagePagesTest {
protected:
    void SetUp() override
    {
        ImagePagesTest::SetUp();
        Browser = std::make_unique<TThumbToolForm>();
        // The global pointer is set by hand here because no main window is running to do it.
        ThumbToolForm = Browser.get();
    }
    void TearDown() override
    {
        // Destroyed here because the member would otherwise outlive the base class's TearDown.
        Browser.reset();
        ImagePagesTest::TearDown();
    }
    // The delay lives in two places, the browser's field and the running timer, so both start
    // equal and the tests check both afterwards.
    void Configure(int bufferKB, int delay)
    {
        ThumbBufferKB = bufferKB;
        Browser->LoadInterval = delay;
        Browser->UpdateTimer->SetInterval(delay);
    }

    std::unique_ptr<TThumbToolForm> Browser;
};

// Shows the dialog; the answer notes what the edit boxes showed, then presses a button.
struct TShown {
    QString Buffer, Delay;
};
int ShowAndPress(TShown& shown, bool ok)
{
    TModalAnswerScope answer("OptionsForm", [&shown, ok](TForm& f) {
        auto& dialog = static_cast<TOptionsForm&>(f);
        // The texts are read before the click, since the click ends the dialog.
        shown = {dialog.KnobEdit1->Text(), dialog.KnobEdit2->Text()};
        (ok ? dialog.Ok : dialog.CancelClick)->click();
        // mrNone leaves the result to the clicked button, so the caller sees mrOk or mrCancel from
        // the dialog itself.
        return int(mrNone);
    });
    TOptionsForm dialog;
    return ShowModal(dialog);
}

TEST_F(OptionsTest, TheKnobsShowTheValuesInStepsAndOkStoresThem)
{
    // A knob holds whole steps within its range. 4000 / 128 is 31.25, so step 31 shows 31 * 128 =
    // 3968; 100 falls below step 1 and shows 128; 1000000 stops at step 80, 10240. The delay has
    // steps of 1, held to 1..500.
    const struct {
        int StoredKB, StoredDelay;
        const char *ShownKB, *ShownDelay;
        int OkKB, OkDelay;
    } cases[] = {
        {4096, 1, "4096", "1", 4096, 1},
        {4000, 100, "3968", "100", 3968, 100},
        {100, 800, "128", "500", 128, 500},
        {1000000, 0, "10240", "1", 10240, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.StoredKB);
        Configure(c.StoredKB, c.StoredDelay);
        TShown shown;
        EXPECT_EQ(ShowAndPress(shown, true), mrOk);
        EXPECT_EQ(shown.Buffer, c.ShownKB);
        EXPECT_EQ(shown.Delay, c.ShownDelay);
        EXPECT_EQ(ThumbBufferKB, c.OkKB);
        EXPECT_EQ(Browser->LoadInterval, c.OkDelay);
        EXPECT_EQ(Browser->UpdateTimer->Interval(), c.OkDelay);
    }
}

TEST_F(OptionsTest, CancelKeepsTheValues)
{
    // Neither value can be shown exactly, so a write on Cancel would be noticed as 3968 and 500.
    Configure(4000, 800);
    TShown shown;
    EXPECT_EQ(ShowAndPress(shown, false), mrCancel);
    EXPECT_EQ(shown.Delay, "500");
    EXPECT_EQ(ThumbBufferKB, 4000);
    EXPECT_EQ(Browser->LoadInterval, 800);
    EXPECT_EQ(Browser->UpdateTimer->Interval(), 800);
}

TEST_F(OptionsTest, TypedAndTurnedValuesReachTheBrowser)
{
    Configure(4096, 1);
    TModalAnswerScope answer("OptionsForm", [](TForm& f) {
        auto& dialog = static_cast<TOptionsForm&>(f);
        dialog.KnobEdit2->setFocus();
        // With the old "1" selected, typing replaces it instead of adding digits to it.
        dialog.KnobEdit2->selectAll();
        QTest::keyClicks(dialog.KnobEdit2, "250");
        // End turns the knob to its maximum, position 80.
        QTest::keyClick(dialog.BufferSizeKnob, Qt::Key_End);
        dialog.Ok->click();
        return int(mrNone);
    });
    TOptionsForm dialog;
    EXPECT_EQ(ShowModal(dialog), mrOk);
    EXPECT_EQ(Browser->LoadInterval, 250);
    EXPECT_EQ(ThumbBufferKB, 80 * 128);
}

TEST_F(OptionsTest, TheDialogAsDesigned)
{
    TOptionsForm dialog;
    EXPECT_EQ(dialog.Caption(), "Swatchery Options");
    EXPECT_EQ(dialog.size(), QSize(369, 244));
    EXPECT_EQ(dialog.Position(), TForm::poDesktopCenter);
    EXPECT_EQ(dialog.BorderStyle(), TForm::bsDialog);
    EXPECT_EQ(dialog.PageControl->Tabs(), QStringList{"Image Thumbnails"});
    EXPECT_EQ(dialog.Label1->Caption(), "Buffer Size (Kb): ");
    EXPECT_EQ(dialog.Label2->Caption(), "Load Delay (ms): ");
    EXPECT_TRUE(dialog.Label3->Caption().startsWith("The Buffer Size is the maximum"));
    EXPECT_TRUE(dialog.Label4->Caption().endsWith("you may try increasing this value."));
    const struct {
        TKnob* Knob;
        int Min, Max, Multiplier;
    } knobs[] = {{dialog.BufferSizeKnob, 1, 80, 128}, {dialog.LoadDelayKnob, 1, 500, 1}};
    for (const auto& k : knobs) {
        EXPECT_EQ(k.Knob->Min(), k.Min);
        EXPECT_EQ(k.Knob->Max(), k.Max);
        EXPECT_EQ(k.Knob->Multiplier(), k.Multiplier);
        EXPECT_EQ(k.Knob->toolTip(), "Drag knob to change the value");
    }
    // The texts are whole inside their page.
    dialog.show();
    // Label sizes are compared only once the window is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    for (TLabel* label : {dialog.Label3, dialog.Label4}) {
        EXPECT_GT(label->height(), label->fontMetrics().height()); // wrapped
        EXPECT_TRUE(dialog.ImageThumbnails->rect().contains(label->geometry()));
    }
    EXPECT_EQ(dialog.Ok->Caption(), "Ok");
}

// Every tool bar's Options button opens the dialog; OK's values reach the settings file with
// the next save pass.
TEST_F(OptionsTest, EveryOptionsButtonOpensTheDialogAndTheSavePassWritesItsValues)
{
    Browser.reset(); // the main window's image pages make their own
    ASSERT_EQ(tsxOnLeftClick(), 0);
    TTsxMainForm& main = *TsxMainForm;
    ASSERT_NE(ThumbToolForm, nullptr);
    for (TToolButton* button :
         {main.OptionsButton, main.OptionsButton2, main.ToolButton17, main.ToolButton4}) {
        SCOPED_TRACE(button->objectName().toStdString());
        // QPointer becomes null when its object is deleted. It would also be null if no dialog had
        // opened, which the check of Remaining rules out.
        QPointer<TOptionsForm> opened;
        TModalAnswerScope answer("OptionsForm", [&opened](TForm& f) {
            opened = static_cast<TOptionsForm*>(&f);
            return int(mrCancel);
        });
        button->OnClick(button);
        EXPECT_EQ(answer.Remaining(), 0);
        EXPECT_TRUE(opened.isNull()); // released
    }
    TModalAnswerScope answer("OptionsForm", [](TForm& f) {
        auto& dialog = static_cast<TOptionsForm&>(f);
        // Positions are steps, not kilobytes: 8 * 128 gives the 1024 expected below.
        dialog.BufferSizeKnob->SetPosition(8);
        dialog.LoadDelayKnob->SetPosition(40);
        dialog.Ok->click();
        return int(mrNone);
    });
    main.OptionsButtonClick(main.OptionsButton);
    EXPECT_EQ(ThumbToolForm->LoadInterval, 40);
    EXPECT_NE(Ini().ReadInteger("Swatchery 4", "Thumb Buffer (kb)", 0), 1024); // not yet
    main.SaveState();
    EXPECT_EQ(Ini().ReadInteger("Swatchery 4", "Thumb Buffer (kb)", 0), 1024);
    EXPECT_EQ(Ini().ReadInteger("Swatchery 4", "Thumb Timer (ms)", 0), 40);
}

} // namespace
