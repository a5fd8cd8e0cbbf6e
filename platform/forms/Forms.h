// Forms: the windows' base class, modal showing with a test answerer, and the busy cursor.
#pragma once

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
class TForm : public QWidget {
public:
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }
    void SetClientSize(int width, int height) { resize(width, height); }

    int Left() const { return frameGeometry().x(); }
    int Top() const { return frameGeometry().y(); }
    int Width() const { return frameGeometry().width(); }
    int Height() const { return frameGeometry().height(); }
    void SetBounds(int left, int top, int width, int height);

    TWindowState WindowState() const;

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

private:
    friend int ShowModal(TForm& form);
    void ApplyBounds(const QRect& outer);
    // Bounds set before the window had its frame: met again once it is shown.
    std::optional<QRect> PendingBounds_;
    int Tag_ = 0;
    int ModalResult_ = mrNone;
    QEventLoop* ModalLoop_ = nullptr; // lent by ShowModal while it runs
};

// Shows form modally and returns its modal result (mrCancel when it is closed otherwise).
// Every modal window of the module goes through here, so that a test can answer it.
int ShowModal(TForm& form);

// While alive, ShowModal shows the form (its show step runs), calls answer with it instead of
// waiting for the user, then hides it. The result is the form's modal result when answer set
// one (by clicking a button, say), else answer's return value.
class TModalAnswerScope {
public:
    explicit TModalAnswerScope(std::function<int(TForm&)> answer);
    ~TModalAnswerScope();
    TModalAnswerScope(const TModalAnswerScope&) = delete;
    TModalAnswerScope& operator=(const TModalAnswerScope&) = delete;

private:
    std::function<int(TForm&)> Previous_;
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
