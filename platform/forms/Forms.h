// Forms: the windows' base class, modal showing with a test answerer, and the busy cursor.
#pragma once

#include "Events.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QEventLoop;

enum class TWindowState { Normal, Minimized, Maximized };
enum class TCloseAction { None, Hide, Free, Minimize };

enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// A window of the module. Without a parent it is a top-level window; DockForm-like code may
// make it a child of a control later. Left/Top/Width/Height are the outer frame's, as the
// toolkit reports them; the client size is the widget's size.
//
// A window manager frames a top-level window only after it is shown, so until then its frame
// is not known. Outer bounds set before that are kept as wanted and met once the frame is
// known; meanwhile Left/Top/Width/Height report them, so that bounds saved and restored come
// back exactly, whatever the frame.
class TForm : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(TPosition Position READ Position WRITE SetPosition)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(int Left READ Left)
    Q_PROPERTY(int Top READ Top)
    Q_PROPERTY(int Width READ Width)
    Q_PROPERTY(int Height READ Height)
    Q_PROPERTY(int ModalResult READ ModalResult)

public:
    // How a top-level window is framed. Only a sizeable window can be resized by the user.
    enum TFormBorderStyle { bsNone, bsSizeable, bsDialog, bsToolWindow };
    Q_ENUM(TFormBorderStyle)
    // Where a window is put each time it is shown: where its bounds say, in the middle of the
    // primary screen, or in the middle of the whole desktop.
    enum TPosition { poDesigned, poScreenCenter, poDesktopCenter };
    Q_ENUM(TPosition)

    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }
    void SetClientSize(int width, int height);

    int Left() const { return OuterBounds().x(); }
    int Top() const { return OuterBounds().y(); }
    int Width() const { return OuterBounds().width(); }
    int Height() const { return OuterBounds().height(); }
    void SetBounds(int left, int top, int width, int height);
    // True once the window has its frame and the bounds set for it (see above); tests and the
    // driver wait for this before they measure a window.
    bool Placed() const { return FrameKnown() && !PendingBounds_; }

    TWindowState WindowState() const;
    // Places the window by its Position before it is shown.
    void setVisible(bool visible) override;

    TFormBorderStyle BorderStyle() const { return BorderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    TPosition Position() const { return Position_; }
    void SetPosition(TPosition position) { Position_ = position; }

    // The surface colour. With ParentColor a form inside a control takes its parent's colour
    // (and follows it); a top-level form keeps its own.
    QColor Color() const { return palette().color(QPalette::Window); }
    void SetColor(const QColor& color);
    bool ParentColor() const { return ParentColor_; }
    void SetParentColor(bool parentColor);

    // Runs each time the window is shown, before it appears.
    TNotifyEvent OnShow;

    // The update lock: between the first BeginUpdate and the last EndUpdate the window neither
    // lays out its aligned controls nor paints; EndUpdate lays out and paints once.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return UpdateCount_ > 0; }

    // A number the windows' code keeps with the form.
    int Tag() const { return Tag_; }
    void SetTag(int tag) { Tag_ = tag; }

    int ModalResult() const { return ModalResult_; }
    // Any result but mrNone ends a modal showing.
    void SetModalResult(int result);

protected:
    // Decides what closing does; the default hides the window.
    virtual void FormClose(TCloseAction& action) { (void)action; }
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend int ShowModal(TForm& form);
    QRect OuterBounds() const;
    bool FrameKnown() const;
    bool FixedSize() const;
    void ApplySizeLimits();
    void ApplyBounds(const QRect& outer);
    void ApplyClientSize(QSize size);
    void MeetPendingBounds();
    void PlaceByPosition();
    void ApplyColor();

    std::optional<QRect> PendingBounds_; // wanted outer bounds, until the frame is known
    TFormBorderStyle BorderStyle_ = bsSizeable;
    TPosition Position_ = poDesigned;
    QColor Color_;
    bool ParentColor_ = false;
    int UpdateCount_ = 0;
    int Tag_ = 0;
    int ModalResult_ = mrNone;
    QEventLoop* ModalLoop_ = nullptr; // lent by ShowModal while it runs
};

// Shows form modally and returns its modal result (mrCancel when it is closed otherwise).
// Every modal window of the module goes through here, so that a test can answer it.
int ShowModal(TForm& form);

// Answers for modal showings, so that a test can stand in for the user. While any scope is
// alive, ShowModal does not wait: it takes the first queued answer for the form's name (its
// object name; an answer queued without a name takes any form), shows the form (its show step
// runs), calls the answer with it, then hides it. The result is the form's modal result when
// the answer set one (by clicking a button, say), else the answer's return value. Answers are
// taken in the order they were queued, and each runs from its own copy, so an answer may open
// a further modal form (a dialog that opens another) and the next answer takes that one. A
// form for which no answer is queued is cancelled at once, with one line on standard error.
class TModalAnswerScope {
public:
    using TAnswer = std::function<int(TForm&)>;

    // No answers: every modal form is cancelled at once while the scope lives.
    TModalAnswerScope();
    // One answer for the next form, whatever its name.
    explicit TModalAnswerScope(TAnswer answer);
    TModalAnswerScope(const QString& formName, TAnswer answer);
    ~TModalAnswerScope();
    TModalAnswerScope(const TModalAnswerScope&) = delete;
    TModalAnswerScope& operator=(const TModalAnswerScope&) = delete;

    // Queues one more answer behind those queued before.
    TModalAnswerScope& Then(const QString& formName, TAnswer answer);
    // This scope's answers not taken yet.
    int Remaining() const;
};

// The hourglass cursor for the guard's lifetime.
class TBusyCursor {
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
    bool Active_;
};
