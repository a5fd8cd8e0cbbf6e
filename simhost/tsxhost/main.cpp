// tsxhost: plays the host application. Loads every *.tsx beside itself (or the modules named
// by --module), starts with a demo scene and the default shader catalogue, and unloads the
// modules on exit after their windows are gone from the screen, while Qt still runs.
//
//   tsxhost [--module PATH]... [--scene FILE.json] [--open] [--snapshot FILE.png]
//           [--snapshot-host FILE.png]
//   tsxhost [--module PATH]... [--scene FILE.json] --script FILE [--report FILE.json]
//     --scene          start with the scene of the file instead of the demo scene
//     --open           left-click the first module's button at start (opens its tool window)
//     --snapshot       open the first module's tool window, save it as FILE.png and exit
//     --snapshot-host  with --snapshot: also save the main view as FILE.png
//     --script         play the script's steps, then exit with the script's exit code
//     --report         with --script: write the report at the end, after the modules unloaded
#include "HostWindow.h"
#include "ModuleLoader.h"
#include "Scenes.h"
#include "ScriptDriver.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QWindow>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct TOptions {
    std::vector<std::string> Modules;
    QString Snapshot;
    QString HostSnapshot;
    QString Script;
    QString Report;
    QString Scene;
    bool Open = false;
};

const char* const Usage =
    "usage: tsxhost [--module PATH]... [--scene FILE.json] [--open] [--snapshot FILE.png]"
    " [--snapshot-host FILE.png]\n"
    "       tsxhost [--module PATH]... [--scene FILE.json] --script FILE [--report FILE.json]\n";

bool ParseOptions(const QStringList& args, TOptions& options)
{
    const std::pair<const char*, QString TOptions::*> valued[] = {
        {"--snapshot", &TOptions::Snapshot}, {"--snapshot-host", &TOptions::HostSnapshot},
        {"--script", &TOptions::Script},     {"--report", &TOptions::Report},
        {"--scene", &TOptions::Scene},
    };
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        bool known = false;
        for (const auto& [name, member] : valued)
            if (a == name && hasValue) {
                options.*member = args[++i];
                known = true;
            }
        if (known)
            continue;
        if (a == "--module" && hasValue)
            options.Modules.push_back(args[++i].toStdString());
        else if (a == "--open")
            options.Open = true;
        else
            return false;
    }
    const bool script = !options.Script.isEmpty();
    return (options.HostSnapshot.isEmpty() || !options.Snapshot.isEmpty()) &&
           (options.Report.isEmpty() || script) &&
           !(script && (options.Open || !options.Snapshot.isEmpty()));
}

// The scene file's text, or the demo scene's without a file; false with the reason on
// standard error.
bool LoadStartScene(const QString& path, TMaterialNames& names)
{
    QByteArray text(DemoSceneJson());
    if (!path.isEmpty()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "tsxhost: %s: cannot read the scene\n", qPrintable(path));
            return false;
        }
        text = file.readAll();
    }
    std::string error;
    if (!LoadNamedScene(text.toStdString(), names, &error)) {
        std::fprintf(stderr, "tsxhost: %s: %s\n", qPrintable(path.isEmpty() ? "demo scene" : path),
                     error.c_str());
        return false;
    }
    return true;
}

// Reads and parses the script; false with the reason on standard error.
bool ReadScript(const QString& path, std::vector<TStep>& steps)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "tsxhost: %s: cannot read the script\n", qPrintable(path));
        return false;
    }
    TScriptError error;
    if (!ParseScript(QString::fromUtf8(file.readAll()), steps, &error)) {
        std::fprintf(stderr, "%s:%d: %s\n", qPrintable(path), error.Line,
                     qPrintable(error.Message));
        return false;
    }
    return true;
}

std::vector<std::string> ModulesBesideProgram()
{
    std::vector<std::string> paths;
    const QDir dir(QCoreApplication::applicationDirPath());
    for (const QString& name : dir.entryList({"*.tsx"}, QDir::Files, QDir::Name))
        paths.push_back(dir.filePath(name).toStdString());
    return paths;
}

void SettleEvents()
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The extension's tool window: a visible window the main view owns, else any other visible one.
QWidget* ToolWindow(const HostWindow& host)
{
    QWidget* any = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == &host || !w->isVisible() || w->windowType() == Qt::ToolTip ||
            w->windowType() == Qt::Popup)
            continue;
        if (w->windowHandle() && w->windowHandle()->transientParent() == host.windowHandle())
            return w;
        any = any ? any : w;
    }
    return any;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    TOptions options;
    if (!ParseOptions(app.arguments(), options)) {
        std::fputs(Usage, stderr);
        return 2;
    }
    std::vector<TStep> steps;
    if (!options.Script.isEmpty() && !ReadScript(options.Script, steps))
        return ScriptSyntaxFailed;

    SimHost::Reset();
    TMaterialNames names;
    if (!LoadStartScene(options.Scene, names))
        return 1;
    HostWindow host(names);
    host.resize(720, 520);
    host.show();
    SimHost::SetMainViewHwnd(static_cast<tsxHWND>(host.winId()));

    const bool named = !options.Modules.empty();
    const std::vector<std::string> paths = named ? options.Modules : ModulesBesideProgram();
    std::vector<std::unique_ptr<TsxModule>> modules;
    for (const std::string& path : paths) {
        QString error;
        std::unique_ptr<TsxModule> module =
            TsxModule::Load(path, static_cast<std::int32_t>(modules.size() + 1), &error);
        if (!module) {
            std::fprintf(stderr, "tsxhost: %s: %s\n", path.c_str(), qPrintable(error));
            if (named)
                return 1;
            continue;
        }
        host.AddExtension(module.get());
        modules.push_back(std::move(module));
    }

    int status = 0;
    std::unique_ptr<TScriptDriver> driver;
    if (!options.Script.isEmpty()) {
        TScriptDriver::TSources sources;
        sources.HostState = [&names] { return HostState(names); };
        sources.HostCounters = [] {
            return nlohmann::json::parse(SimHost::StateJson(-1))
                .value("counters", nlohmann::json());
        };
        if (!modules.empty())
            sources.SettingsFile = QFileInfo(QString::fromStdString(modules.front()->Path()))
                                       .dir()
                                       .filePath("Quorrel.ini");
        driver = std::make_unique<TScriptDriver>(options.Script, std::move(steps), sources);
        status = driver->Run();
    } else if (!options.Snapshot.isEmpty()) {
        host.ActivateExtension(0);
        SettleEvents();
        QWidget* tool = modules.empty() ? nullptr : ToolWindow(host);
        if (!tool) {
            std::fprintf(stderr, "tsxhost: no tool window to snapshot\n");
            status = 1;
        } else if (!tool->grab().save(options.Snapshot)) {
            std::fprintf(stderr, "tsxhost: %s: cannot write the snapshot\n",
                         qPrintable(options.Snapshot));
            status = 1;
        }
        if (!options.HostSnapshot.isEmpty() && !host.grab().save(options.HostSnapshot)) {
            std::fprintf(stderr, "tsxhost: %s: cannot write the snapshot\n",
                         qPrintable(options.HostSnapshot));
            status = 1;
        }
    } else {
        if (options.Open)
            host.ActivateExtension(0);
        status = app.exec();
    }

    // The modules' windows leave the screen first; then each module unloads (saving its state
    // and destroying its windows) while Qt still runs.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &host)
            w->hide();
    host.RemoveExtensions();
    while (!modules.empty())
        modules.pop_back();
    if (driver) {
        const nlohmann::json report = driver->FinalReport();
        if (!driver->CheckFinal(report) && status == ScriptDone)
            status = ScriptExpectFailed;
        if (!options.Report.isEmpty() && !WriteReportFile(options.Report, report)) {
            std::fprintf(stderr, "tsxhost: %s: cannot write the report\n",
                         qPrintable(options.Report));
            status = status ? status : ScriptFileFailed;
        }
    }
    return status;
}
