/*
 * Builds the options dialog from a table of knob rows and carries two settings between the knobs
 * and the state the thumbnail browser works with. The constructor creates the controls and hooks
 * up the handlers; FormShow then loads the knobs from ThumbToolForm and ThumbBufferKB, and OkClick
 * writes them back. Cancel gets no click handler here, so closing with it leaves both values as
 * they were. The buffer size travels in steps of BufferStepKB, the delay in plain milliseconds.
 */
#include "Options.h"

#include "ComCtrls.h"
#include "Knob.h"
#include "Settings.h"
#include "StdCtrls.h"
#include "ThumbTool.h"
#include "Timer.h"

#include <QCursor>

namespace {

const char* const KnobHint = "Drag knob to change the value";

const char* const BufferSizeText =
    "The Buffer Size is the maximum amount of memory (RAM) that will be used to store "
    "thumbnails. This number represents kilobytes (Kb) of RAM. If you have 64 Mb or more RAM, "
    "we suggest you set this number between 1024 Kb and 4096 Kb.";
const char* const LoadDelayText =
    "The Load Delay specifies a delay between thumbnail loads, measured in milliseconds "
    "(1/1000 of a second). For fast computers, keep the number under 100. If the Swatchery UI "
    "is sluggish when loading thumbnails, you may try increasing this value.";

// One setting on the page: its label, edit box and knob in a row at top, the wrapped
// explanation below them.
struct TKnobRow {
    // Pointers to members, so that one loop in the constructor can fill different fields of the
    // form for each row.
    TLabel* TOptionsForm::*Label;
    const char* LabelName;
    const char* Caption;
    TKnobEdit* TOptionsForm::*Edit;
    const char* EditName;
    TKnob* TOptionsForm::*Knob;
    const char* KnobName;
    int Min, Max, Multiplier;
    TLabel* TOptionsForm::*Text;
    const char* TextName;
    const char* Explanation;
    int Top;
};

using T = TOptionsForm;
// Min and Max are knob positions, not displayed units: the buffer's 1 to 80, times 128, covers 128
// to 10240 KB, while the delay's multiplier of 1 makes positions equal milliseconds.
const TKnobRow KnobRows[] = {
    {&T::Label1, "Label1", "Buffer Size (Kb): ", &T::KnobEdit1, "KnobEdit1", &T::BufferSizeKnob,
     "BufferSizeKnob", 1, 80, T::BufferStepKB, &T::Label3, "Label3", BufferSizeText, 4},
    {&T::Label2, "Label2", "Load Delay (ms): ", &T::KnobEdit2, "KnobEdit2", &T::LoadDelayKnob,
     "LoadDelayKnob", 1, 500, 1, &T::Label4, "Label4", LoadDelayText, 86},
};

// Row geometry inside the page, in pixels.
constexpr int RowLeft = 10;
constexpr int EditLeft = 104;
constexpr int EditWidth = 64;
constexpr int KnobLeft = 184;
constexpr int KnobSize = 32;
constexpr int TextTop = 34;
constexpr int TextWidth = 333;

} // namespace

TOptionsForm::TOptionsForm()
{
    setObjectName("OptionsForm");
    SetCaption("Swatchery Options");
    SetBorderStyle(bsDialog);
    SetPosition(poDesktopCenter);
    setFont(PixelFont("Arial", 11));
    SetClientSize(DesignedClientWidth, DesignedClientHeight);

    PageControl = Named(new TPageControl(this), "PageControl");
    PageControl->setGeometry(8, 6, DesignedClientWidth - 16, 200);
    ImageThumbnails = Named(PageControl->AddSheet("Image Thumbnails"), "ImageThumbnails");

    for (const TKnobRow& row : KnobRows) {
        TLabel* label = Named(new TLabel(ImageThumbnails, row.Caption), row.LabelName);
        label->move(RowLeft, row.Top + 9);
        TKnob* knob = Named(new TKnob(ImageThumbnails), row.KnobName);
        knob->SetRange(row.Min, row.Max);
        knob->SetMultiplier(row.Multiplier);
        knob->SetDivider(1);
        knob->setToolTip(KnobHint);
        knob->setCursor(Qt::SizeAllCursor);
        knob->setGeometry(KnobLeft, row.Top, KnobSize, KnobSize);
        TKnobEdit* edit = Named(new TKnobEdit(ImageThumbnails), row.EditName);
        edit->setGeometry(EditLeft, row.Top + 6, EditWidth, 20);
        edit->SetKnob(knob);
        TLabel* text = Named(new TLabel(ImageThumbnails), row.TextName);
        text->setFont(PixelFont("Arial", 9));
        text->setGeometry(RowLeft, row.Top + TextTop, TextWidth, 0);
        text->SetWordWrap(true);
        text->SetCaption(row.Explanation);
        // FormShow and OkClick reach the knobs through these fields, so a new row needs members of
        // its own or it would overwrite another row's pointers.
        this->*row.Label = label;
        this->*row.Knob = knob;
        this->*row.Edit = edit;
        this->*row.Text = text;
    }

    Ok = Named(new TButton(this, "Ok"), "Ok");
    Ok->SetModalResult(mrOk);
    Ok->SetDefault(true);
    Ok->setGeometry(200, 212, 75, 25);
    CancelClick = Named(new TButton(this), "CancelClick");
    CancelClick->SetKind(TBitBtnKind::Cancel);
    CancelClick->setGeometry(286, 212, 75, 25);

    OnShow = [this](QObject* Sender) { FormShow(Sender); };
    Ok->OnClick = [this](QObject* Sender) { OkClick(Sender); };
}

void TOptionsForm::FormShow(QObject*)
{
    // Without a browser the knobs show the values it would start with.
    LoadDelayKnob->SetPosition(ThumbToolForm ? ThumbToolForm->LoadInterval
                                             : Settings::DefaultThumbTimer);
    // Integer division drops any remainder: 4096 KB gives position 32, but 1000 KB gives 7, which
    // OK stores as 896 KB.
    BufferSizeKnob->SetPosition(ThumbBufferKB / BufferStepKB);
}

// Without a browser the delay is dropped, since it lives in that window; the buffer size is stored
// either way.
void TOptionsForm::OkClick(QObject*)
{
    if (ThumbToolForm) {
        ThumbToolForm->LoadInterval = LoadDelayKnob->Position();
        // The timer holds its own interval, so changing LoadInterval alone would not alter its
        // pace.
        ThumbToolForm->UpdateTimer->SetInterval(LoadDelayKnob->Position());
    }
    ThumbBufferKB = BufferSizeKnob->Position() * BufferStepKB;
}
