#include "TsxPlug.h"

#include "ByteOrder.h"
#include "FileUtils.h"
#include "Fpu.h"
#include "SharedImages.h"
#include "TsxApi41.h"
#include "TsxMain.h"
#include "WorkArea.h"

#include <QApplication>
#include <QScreen>
#include <QWindow>

#include <cstdio>
#include <cstring>
#include <exception>

std::string PluginDir;
std::int32_t ShowResult = 1;
std::int32_t HostExtensionId = -1;
bool Unloading = false;

namespace {

// The record texts, held while the module is loaded.
std::string ExtensionName;
std::string ExtensionAuthor;

// Every window that floats over the host, so that unloading can destroy those still there.
std::vector<QPointer<TTsxFormBase>> FloatingFormList;
std::vector<QPointer<TTsxFormBase>>& FloatingForms()
{
    return FloatingFormList;
}

void PutText(std::uint8_t* field, const std::string& text)
{
    // Zero-filled: the host sees the text and its terminator, never stale bytes.
    std::memset(field, 0, ExtensionInfo::TextSize);
    std::memcpy(field, text.data(), std::min(text.size(), ExtensionInfo::TextSize - 1));
}

// What the firewall does with a failure it stops: the module shows no messages of its own, so
// the host's console gets one line.
void ReportStopped(const char* entry, const char* what)
{
    std::fprintf(stderr, "Swatchery4: %s: %s\n", entry, what);
}

template <class F> auto Firewall(const char* entry, F&& body, decltype(body()) failed)
{
    try {
        return body();
    } catch (const std::exception& e) {
        ReportStopped(entry, e.what());
    } catch (...) {
        ReportStopped(entry, "unknown failure");
    }
    return failed;
}

template <class F> void FirewallVoid(const char* entry, F&& body)
{
    Firewall(
        entry,
        [&] {
            body();
            return 0;
        },
        0);
}

// The desktop work area the module's windows fit themselves into: the primary screen's less
// what the desktop keeps for itself, taken once when the module is loaded into a running
// toolkit. Windows never take it again, so a work area the host or a test sets stays.
void TakeWorkAreaFromScreen()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect a = screen->availableGeometry();
        SetDesktopWorkArea({a.left(), a.top(), a.left() + a.width(), a.top() + a.height()});
    }
}

} // namespace

void FillExtensionInfo(std::uint8_t* record)
{
    if (ExtensionName.empty()) {
        ExtensionName = ExtensionInfo::Name;
        ExtensionAuthor = ExtensionInfo::Author;
    }
    PutText(record + ExtensionInfo::NameOffset, ExtensionName);
    PutText(record + ExtensionInfo::AuthorOffset, ExtensionAuthor);
    PutU16LE(record + ExtensionInfo::BitmapIdOffset, ExtensionInfo::BitmapId);
    PutU16LE(record + ExtensionInfo::FlagOffset, ExtensionInfo::Flag);
}

QWidget* HostMainView()
{
    const tsxHWND hwnd = tsxGetMainViewHwnd();
    return hwnd ? QWidget::find(static_cast<WId>(hwnd)) : nullptr;
}

TTsxFormBase::TTsxFormBase() : TForm(nullptr)
{
    std::erase_if(FloatingForms(), [](const QPointer<TTsxFormBase>& form) { return !form; });
    FloatingForms().emplace_back(this);
}

void TTsxFormBase::showEvent(QShowEvent* event)
{
    // The owner window, given before the window is mapped: the window manager keeps this
    // window above the view and with it. The view does not own this object; the module does.
    // Set here rather than at creation, because a native window made early would be placed by
    // its client area instead of its frame, and a change of border style makes a new one.
    QWidget* view = isWindow() ? HostMainView() : nullptr;
    if (QWindow* own = view ? windowHandle() : nullptr)
        own->setTransientParent(view->window()->windowHandle());
    TForm::showEvent(event);
}

std::int32_t TTsxFormBase::ShowTool()
{
    const std::int32_t result = ShowResult;
    show();
    raise();
    activateWindow();
    return result;
}

void TTsxFormBase::HideTool()
{
    hide();
}

void ModuleLoad()
{
    // The main window's start-up.
    ShowResult = 0;
    PluginDir = ExecutableFolder();
    TakeWorkAreaFromScreen();
    // The window base's start-up.
    Set8087CW(Default8087CW);
    Unloading = false;
    HostExtensionId = -1;
}

void ModuleUnload()
{
    Unloading = true;
    // Windows can only be saved and destroyed while the toolkit runs.
    const bool toolkitRuns = QApplication::instance() != nullptr;
    if (toolkitRuns && TsxMainForm) {
        try {
            TsxMainForm->SaveState();
        } catch (const std::exception& e) {
            ReportStopped("unload", e.what());
        }
    }
    ExtensionName.clear();
    ExtensionAuthor.clear();
    if (toolkitRuns) {
        delete TsxMainForm; // its destroy step saves once more and clears the reference
        for (QPointer<TTsxFormBase>& form : FloatingForms())
            if (form && !form->parentWidget())
                delete form.data();
    }
    FloatingForms().clear();
    ReleaseSharedImageLists();
    PluginDir.clear();
}

void tsxGetData(void* record, std::int32_t extensionId)
{
    FirewallVoid("tsxGetData", [&] {
        HostExtensionId = extensionId;
        if (record)
            FillExtensionInfo(static_cast<std::uint8_t*>(record));
    });
}

std::int32_t tsxOnLeftClick()
{
    return Firewall(
        "tsxOnLeftClick",
        [] {
            if (!QApplication::instance())
                return std::int32_t{0}; // no toolkit running: a window cannot be built
            if (!TsxMainForm)
                new TTsxMainForm; // sets TsxMainForm; the module owns it
            return TsxMainForm->ShowTool();
        },
        std::int32_t{0});
}

void tsxDeactivate()
{
    FirewallVoid("tsxDeactivate", [] {
        if (!Unloading && TsxMainForm)
            TsxMainForm->HideTool();
    });
}

void tsxOnRightClick()
{
    FirewallVoid("tsxOnRightClick", [] {
        if (TsxMainForm)
            TsxMainForm->RightClickTool();
    });
}

namespace {

// Load and unload run when the host loads and unloads the module. Defined after the module
// state in the same file, so that the state exists before the load and still exists during
// the unload.
struct TModuleLifetime {
    TModuleLifetime() { ModuleLoad(); }
    ~TModuleLifetime()
    {
        try {
            ModuleUnload();
        } catch (const std::exception& e) {
            ReportStopped("unload", e.what());
        } catch (...) {
        }
    }
};

TModuleLifetime Lifetime;

} // namespace
