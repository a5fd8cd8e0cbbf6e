/*
 * Checks buttons, edit box, label and bevel by sending them mouse and key events and by reading
 * their properties and painted pixels. The dialog tests work on TDialog. Where one shows it with a
 * TModalAnswerScope in place, the scope's callback plays the user, and the value it returns
 * becomes the result of ShowModal only if the form was given none. The remaining tests put single
 * controls on a bare parent.
 */
#include "StdCtrls.h"

#include "Forms.h"
#include "Graphics.h"

#include <QApplication>
#include <QFontInfo>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <vector>

namespace {

// A dialog as the name dialog is made: an edit box, a plain button, an Ok button (default) and
// a Cancel button.
struct TDialog {
    // Declared first because the initialisers below pass its address as the parent. As the parent
    // it also deletes the four controls.
    TForm Form;
    TEdit* Edit = new TEdit(&Form);
    TButton* Other = new TButton(&Form, "&Add");
    TButton* Ok = new TButton(&Form);
    TButton* Cancel = new TButton(&Form);
    std::vector<std::string> Clicks; // buttons clicked, with the form's result at that moment

    TDialog()
    {
        Form.resize(250, 90);
        Edit->setGeometry(25, 12, 205, 23);
        Other->move(10, 50);
        Ok->SetKind(TBitBtnKind::Ok);
        // Has to follow SetKind, which sets a caption itself, as the Cancel button shows.
        Ok->SetCaption("&Ok");
        Ok->move(90, 50);
        Cancel->SetKind(TBitBtnKind::Cancel);
        Cancel->move(170, 50);
        // The handlers keep the address of this dialog, so it must not be copied or moved. An
        // entry is the caption, a colon and the form's result: "&Ok:1" is the Ok button clicked
        // with the result already at mrOk.
        for (TButton* b : {Other, Ok, Cancel})
            b->OnClick = [this, b](QObject*) {
                Clicks.push_back(b->Caption().toStdString() + ":" +
                                 std::to_string(Form.ModalResult()));
            };
    }
};

TEST(Button, KindsSetCaptionResultAndRole)
{
    TDialog d;
    EXPECT_EQ(d.Ok->ModalResult(), mrOk);
    EXPECT_TRUE(d.Ok->Default());
    EXPECT_FALSE(d.Ok->Cancel());
    EXPECT_FALSE(d.Ok->Glyph().isNull());
    EXPECT_EQ(d.Cancel->Caption(), "Cancel");
    EXPECT_EQ(d.Cancel->ModalResult(), mrCancel);
    EXPECT_TRUE(d.Cancel->Cancel());
    EXPECT_EQ(d.Other->ModalResult(), mrNone);
    // The same values can also be read by name through Qt's property system.
    EXPECT_EQ(d.Ok->property("Caption").toString(), "&Ok");
    EXPECT_EQ(d.Ok->property("ModalResult").toInt(), mrOk);
}

TEST(Button, ClickGivesTheFormItsResultBeforeOnClickRuns)
{
    TDialog d;
    // The mrNo returned here is only the fallback. If the click gave the form no result, ShowModal
    // would return mrNo and the check below would fail.
    TModalAnswerScope answer([&](TForm&) {
        QTest::mouseClick(d.Ok, Qt::LeftButton);
        return mrNo;
    });
    EXPECT_EQ(ShowModal(d.Form), mrOk);
    EXPECT_EQ(d.Clicks, (std::vector<std::string>{"&Ok:1"}));
}

TEST(Button, PlainButtonLeavesTheModalShowingRunning)
{
    TDialog d;
    TModalAnswerScope answer([&](TForm&) {
        QTest::mouseClick(d.Other, Qt::LeftButton);
        return mrNo;
    });
    EXPECT_EQ(ShowModal(d.Form), mrNo); // the answer's own result: the click set none
    // The 0 says that the form still had no result when the handler ran.
    EXPECT_EQ(d.Clicks, (std::vector<std::string>{"&Add:0"}));
}

struct RoleCase {
    const char* Name;
    int Key;
    int Focus; // 0 the edit box, 1 the plain button
    bool OkEnabled;
    // What ShowModal returns; mrNo comes from the answer callback, so it means that the key gave
    // the form no result.
    int Result;
    std::vector<std::string> Clicks;
};

TEST(Button, EnterAndEscapeRolesInAModalForm)
{
    // A focused button takes Enter ahead of the default button. The plain one is clicked then, but
    // has no result to give, hence "&Add:0" together with mrNo. With the Ok button disabled, Enter
    // in the edit box clicks nothing, and the list stays empty.
    const RoleCase cases[] = {
        {"Enter in the edit box clicks the default button",
         Qt::Key_Return,
         0,
         true,
         mrOk,
         {"&Ok:1"}},
        {"keypad Enter too", Qt::Key_Enter, 0, true, mrOk, {"&Ok:1"}},
        {"Escape clicks the cancel button", Qt::Key_Escape, 0, true, mrCancel, {"Cancel:2"}},
        {"Enter on a focused button clicks that one", Qt::Key_Return, 1, true, mrNo, {"&Add:0"}},
        {"a disabled default button takes no Enter", Qt::Key_Return, 0, false, mrNo, {}},
        {"other keys are no role", Qt::Key_Space, 0, true, mrNo, {}},
    };
    for (const RoleCase& c : cases) {
        // A new dialog for each case, so that neither clicks nor a result carry over.
        TDialog d;
        d.Ok->setEnabled(c.OkEnabled);
        // The cast gives both branches a common type, since TEdit* and TButton* do not convert to
        // each other.
        QWidget* focus = c.Focus == 0 ? static_cast<QWidget*>(d.Edit) : d.Other;
        TModalAnswerScope answer([&](TForm&) {
            QTest::keyClick(focus, Qt::Key(c.Key));
            return mrNo;
        });
        EXPECT_EQ(ShowModal(d.Form), c.Result) << c.Name;
        EXPECT_EQ(d.Clicks, c.Clicks) << c.Name;
    }
}

TEST(Button, DefaultButtonEndsARealModalLoop)
{
    TDialog d;
    // No answer scope is set here, so ShowModal waits in an event loop of its own. The timer fires
    // only once that loop runs, so the key arrives while the form is being shown.
    QTimer::singleShot(0, d.Edit, [&] { QTest::keyClick(d.Edit, Qt::Key_Return); });
    // Tied to the form, this timer is dropped when the dialog goes out of scope, so it can't fire
    // later with references to a dialog that is gone.
    QTimer::singleShot(5000, &d.Form, [&] { d.Form.hide(); }); // a failure ends, not hangs
    EXPECT_EQ(ShowModal(d.Form), mrOk);
    EXPECT_FALSE(d.Form.isVisible());
}

TEST(Button, RolesStayInTheirWindow)
{
    TDialog d;
    TForm other;
    auto* edit = new TEdit(&other);
    other.show();
    // Both windows are up, and only this one has default and cancel buttons. Keys typed in the
    // other window must not click them.
    d.Form.show();
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_TRUE(d.Clicks.empty());
}

TEST(SpeedButton, OneOnClickPerClick)
{
    QWidget parent;
    auto* flat = new TSpeedButton(&parent, "x");
    flat->resize(10, 10);
    auto* push = new TButton(&parent, "Push");
    push->move(20, 0);
    int flatClicks = 0;
    int pushClicks = 0;
    flat->OnClick = [&](QObject*) { ++flatClicks; };
    push->OnClick = [&](QObject*) { ++pushClicks; };
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QTest::mouseClick(flat, Qt::LeftButton);
    QTest::mouseClick(push, Qt::LeftButton);
    // Space clicks the push button from the keyboard, which makes the second of its two clicks.
    QTest::keyClick(push, Qt::Key_Space);
    EXPECT_EQ(flatClicks, 1);
    EXPECT_EQ(pushClicks, 2);
    // A speed button doesn't take the focus, so clicking it leaves the keyboard with the control
    // that had it.
    EXPECT_EQ(flat->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(flat->Flat());
}

TEST(Edit, SelectsAllOnFocusAndReportsEveryChange)
{
    QWidget form;
    auto* edit = new TEdit(&form);
    auto* before = new TEdit(&form);
    std::vector<QString> changes;
    edit->OnChange = [&](QObject* sender) {
        changes.push_back(static_cast<TEdit*>(sender)->Text());
    };
    // OnChange is already set, because a text set from code is reported too: this is the first of
    // the two changes expected below.
    edit->SetText("New Page");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // The focus has to start elsewhere, as it is gaining the focus that selects the text.
    before->setFocus();
    edit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(edit->selectedText(), "New Page");
    before->setFocus();
    edit->SetAutoSelect(false);
    // Starts from no selection, so one found after the next focus change could only come from that
    // change.
    edit->deselect();
    // Qt's line edit selects its text by itself when the focus comes by Tab. Another reason leaves
    // the matter to SetAutoSelect alone.
    edit->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(edit->selectedText().isEmpty());
    // With nothing selected the key adds to the text; a selected text would have been replaced by
    // the "s".
    QTest::keyClicks(edit, "s");
    EXPECT_EQ(changes, (std::vector<QString>{"New Page", "New Pages"}));
    EXPECT_EQ(edit->property("Text").toString(), "New Pages");
}

TEST(Label, WordWrapKeepsTheWidthAndGrowsInHeight)
{
    QWidget form;
    auto* label = new TLabel(&form, "Buffer Size (Kb): ");
    label->setFont(PixelFont("Arial", 11));
    EXPECT_EQ(label->font().pixelSize(), 11);
    EXPECT_EQ(label->font().family(), "Arial");
    EXPECT_EQ(QFontInfo(label->font()).pixelSize(), 11); // as drawn, whatever the screen's DPI
    const int oneLine = label->height();
    EXPECT_EQ(label->size(), label->sizeHint());

    label->SetWordWrap(true);
    // With word wrap on, the width given here is the one the text wraps to, and only the height
    // follows the caption.
    label->resize(120, oneLine);
    label->SetCaption("The Buffer Size is the maximum amount of memory (RAM) that will be used "
                      "to store thumbnails.");
    EXPECT_EQ(label->width(), 120);
    // Only a lower bound, since the exact line breaks depend on the font that is found.
    EXPECT_GE(label->height(), 3 * oneLine);
    EXPECT_EQ(label->property("Caption").toString().left(10), "The Buffer");

    label->SetAutoSize(false);
    label->resize(120, 10);
    // With auto-size off a new caption leaves the size as it was set, even where the text would
    // need another.
    label->SetCaption("short");
    EXPECT_EQ(label->size(), QSize(120, 10));
}

struct BevelCase {
    const char* Name;
    TBevelShape Shape;
    TBevelStyle Style;
    // Points to sample, each with the colour expected there. The bevel sits at 0, 0, so its
    // coordinates are also the form's.
    std::vector<std::pair<QPoint, TSysColor>> Pixels;
};

TEST(Bevel, DrawsItsShapeInTheStyleColours)
{
    // Lowered puts the shadow on the upper or left side and the highlight on the lower or right
    // one; raised swaps them. A line shape is two pixels thick, one of each colour, so the bottom
    // line of a bevel 10 high covers y = 8 and 9. A box has a single-pixel edge, while a frame has
    // the two-pixel line on each side.
    const TSysColor S = TSysColor::BtnShadow;
    const TSysColor H = TSysColor::BtnHighlight;
    // A 20 x 10 bevel: x 0..19, y 0..9.
    const BevelCase cases[] = {
        {"lowered top line",
         TBevelShape::TopLine,
         TBevelStyle::Lowered,
         {{{5, 0}, S}, {{5, 1}, H}, {{5, 2}, TSysColor::BtnFace}}},
        {"raised top line", TBevelShape::TopLine, TBevelStyle::Raised, {{{5, 0}, H}, {{5, 1}, S}}},
        {"lowered bottom line",
         TBevelShape::BottomLine,
         TBevelStyle::Lowered,
         {{{5, 8}, S}, {{5, 9}, H}, {{5, 0}, TSysColor::BtnFace}}},
        {"lowered left line",
         TBevelShape::LeftLine,
         TBevelStyle::Lowered,
         {{{0, 5}, S}, {{1, 5}, H}}},
        {"lowered right line",
         TBevelShape::RightLine,
         TBevelStyle::Lowered,
         {{{18, 5}, S}, {{19, 5}, H}}},
        {"lowered box",
         TBevelShape::Box,
         TBevelStyle::Lowered,
         {{{0, 0}, S},
          {{5, 0}, S},
          {{0, 5}, S},
          {{19, 5}, H},
          {{5, 9}, H},
          {{5, 5}, TSysColor::BtnFace}}},
        {"raised box", TBevelShape::Box, TBevelStyle::Raised, {{{5, 0}, H}, {{5, 9}, S}}},
        {"lowered frame",
         TBevelShape::Frame,
         TBevelStyle::Lowered,
         {{{5, 0}, S}, {{5, 1}, H}, {{18, 5}, S}, {{19, 5}, H}, {{5, 8}, S}, {{5, 9}, H}}},
        {"spacer",
         TBevelShape::Spacer,
         TBevelStyle::Lowered,
         {{{0, 0}, TSysColor::BtnFace}, {{19, 9}, TSysColor::BtnFace}}},
    };
    for (const BevelCase& c : cases) {
        TForm form; // the button face behind the bevel
        auto* bevel = new TBevel(&form, c.Shape, c.Style);
        bevel->setGeometry(0, 0, 20, 10);
        // Grabbing the form rather than the bevel gets the face colour where the bevel draws
        // nothing, and works without showing the form.
        const QImage picture = form.grab(QRect(0, 0, 20, 10)).toImage();
        for (const auto& [at, colour] : c.Pixels)
            EXPECT_EQ(picture.pixelColor(at), SysColor(colour))
                << c.Name << " at " << at.x() << "," << at.y();
    }
}

} // namespace
