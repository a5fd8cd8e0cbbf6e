// Buttons, speed buttons, labels, edit boxes and bevels, drawn as the toolkit draws them.
#pragma once

#include "ControlEvents.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

// The font the windows name, at a height in pixels ("Arial", 11): requested as such, and
// fontconfig maps the family to what is installed.
QFont PixelFont(const QString& family, int pixelSize, bool bold = false);

// Runs a notify handler of control, when it has one, through the dispatcher, named after the
// control and event ("OnChange").
void RunNotify(const TControl& control, const TNotifyEvent& handler, const char* event);

// Standard kinds of a bitmap button: Ok has the caption "OK", the result mrOk, the default role
// and a check mark; Cancel has the caption "Cancel", the result mrCancel, the cancel role and a
// cross.
enum class TBitBtnKind { Custom, Ok, Cancel };

// A push button, also with a glyph left of its caption. A click (mouse, Space, Enter while it
// has the focus, its caption's Alt key, or its role key) first gives the window its
// ModalResult, when that is not mrNone, so that a modal showing of the window ends with it, and
// then runs OnClick. Roles: Enter in the button's window clicks the Default button, Escape the
// Cancel button, when the focused control leaves the key unused and the button is visible and
// enabled.
class TButton : public QAbstractButton, public TControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)
    Q_PROPERTY(bool Default READ Default WRITE SetDefault)
    Q_PROPERTY(bool Cancel READ Cancel WRITE SetCancel)
public:
    explicit TButton(QWidget* parent, const QString& caption = {});

    // "&Add" shows an underlined A and answers Alt+A.
    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    int ModalResult() const { return ModalResult_; }
    void SetModalResult(int result) { ModalResult_ = result; }
    bool Default() const { return Default_; }
    void SetDefault(bool on);
    bool Cancel() const { return Cancel_; }
    void SetCancel(bool on);
    QImage Glyph() const { return Glyph_; }
    void SetGlyph(const QImage& glyph);
    void SetKind(TBitBtnKind kind);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ButtonClicked();
    // Watches the key presses that reach the button's window, for the role keys.
    void WatchWindow();
    bool TakesRoleKey(int qtKey) const;

    int ModalResult_ = 0;
    bool Default_ = false;
    bool Cancel_ = false;
    QImage Glyph_;
    QPointer<QWidget> WatchedWindow_;
};

// A speed button: no focus, a caption and/or a glyph; flat ones show their edge only under the
// mouse or while pressed. A click runs OnClick.
class TSpeedButton : public QAbstractButton, public TControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)
public:
    explicit TSpeedButton(QWidget* parent, const QString& caption = {});

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    bool Flat() const { return Flat_; }
    void SetFlat(bool flat);
    QImage Glyph() const { return Glyph_; }
    void SetGlyph(const QImage& glyph);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool Flat_ = true;
    bool Hot_ = false;
    QImage Glyph_;
};

// A label: plain text (no markup) in the window text colour. With AutoSize (on by default) it
// takes the size of its caption; a word-wrapped one keeps its width and takes the height of its
// lines.
class TLabel : public QLabel, public TControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
public:
    explicit TLabel(QWidget* parent, const QString& caption = {});

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);
    bool WordWrap() const { return wordWrap(); }
    void SetWordWrap(bool on);
    bool AutoSize() const { return AutoSize_; }
    void SetAutoSize(bool on);

protected:
    void changeEvent(QEvent* event) override;

private:
    void FitSize();
    bool AutoSize_ = true;
};

// A one-line edit box. OnChange runs whenever the text changes, by typing or by code; with
// AutoSelect (on by default) the whole text is selected when the box takes the focus.
class TEdit : public QLineEdit, public TControl {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    explicit TEdit(QWidget* parent);

    QString Text() const { return text(); }
    void SetText(const QString& text) { setText(text); }
    bool AutoSelect() const { return AutoSelect_; }
    void SetAutoSelect(bool on) { AutoSelect_ = on; }

    TNotifyEvent OnChange;

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    bool AutoSelect_ = true;
};

enum class TBevelShape { Box, Frame, TopLine, BottomLine, LeftLine, RightLine, Spacer };
enum class TBevelStyle { Lowered, Raised };

// A bevel: a box, an etched frame or a rule along one side, lowered or raised; a spacer draws
// nothing.
class TBevel : public QWidget, public TControl {
    Q_OBJECT
public:
    explicit TBevel(QWidget* parent, TBevelShape shape = TBevelShape::Box,
                    TBevelStyle style = TBevelStyle::Lowered);

    TBevelShape Shape() const { return Shape_; }
    void SetShape(TBevelShape shape);
    TBevelStyle Style() const { return Style_; }
    void SetStyle(TBevelStyle style);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TBevelShape Shape_;
    TBevelStyle Style_;
};
