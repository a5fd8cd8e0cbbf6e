// The options dialog: the memory budget of the thumbnail cache and the delay between two
// thumbnail loads, as the thumbnail browser holds them. OK changes the values in memory; the
// settings file receives them with the next save pass.
#pragma once

#include "TsxPlug.h"

class TButton;
class TKnob;
class TKnobEdit;
class TLabel;
class TPageControl;
class TTabSheet;

class TOptionsForm : public TTsxFormBase {
    Q_OBJECT
public:
    static constexpr int DesignedClientWidth = 369;
    static constexpr int DesignedClientHeight = 244;
    // The budget knob turns in steps of this many kilobytes.
    static constexpr int BufferStepKB = 128;

    TOptionsForm();

    TPageControl* PageControl;
    TTabSheet* ImageThumbnails;
    TLabel* Label1;
    TKnob* BufferSizeKnob;
    TKnobEdit* KnobEdit1;
    TLabel* Label3;
    TLabel* Label2;
    TKnob* LoadDelayKnob;
    TKnobEdit* KnobEdit2;
    TLabel* Label4;
    TButton* Ok;
    TButton* CancelClick;

    // Handlers.
    void FormShow(QObject* Sender);
    void OkClick(QObject* Sender);
};
