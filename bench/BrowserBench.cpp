// The thumbnail browser filling a folder, as a user sees it: the window shown (offscreen), its
// loader on its own timer through the event loop, cells and status bar painted as they change.
// Prints the time from the folder change to "Done." (wall and CPU), the thumbnails held and
// their pixel memory against the budget, and the process's resident memory before and at its
// peak, next to the largest single decode the folder needs.
//
//   browser_bench FOLDER [--size N] [--buffer KB] [--grid WxH]
#include "ComCtrls.h"
#include "FileUtils.h"
#include "PGraphic.h"
#include "ThumbTool.h"
#include "Timer.h"

#include <QApplication>
#include <QElapsedTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

double CpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

long PeakRssKB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

long CurrentRssKB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

int Usage()
{
    std::fprintf(stderr, "usage: browser_bench FOLDER [--size N] [--buffer KB] [--grid WxH]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2)
        return Usage();
    const std::string folder = argv[1];
    int size = 56, buffer = 4096, gridW = 400, gridH = 300;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--size"))
            size = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--buffer"))
            buffer = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--grid") &&
                 std::sscanf(argv[i + 1], "%dx%d", &gridW, &gridH) == 2)
            ;
        else
            return Usage();
    }
    ThumbSizeX = ThumbSizeY = size;
    ThumbBufferKB = buffer;

    TThumbToolForm form;
    form.SetClientSize(gridW, gridH);
    form.show();
    QApplication::processEvents();

    const long rssBefore = CurrentRssKB();
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = CpuMs();
    form.PendingPath = folder;
    form.PathChange();
    while (form.StatusBar->PanelText(2) != "Done." && form.UpdateTimer->Enabled())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double fillMs = static_cast<double>(wall.nsecsElapsed()) / 1e6;
    const double cpuMs = CpuMs() - cpu0;

    std::size_t pixelBytes = 0;
    for (const auto& slot : form.Cache.Thumbs)
        pixelBytes += slot ? slot->Pixels.size() : 0;
    std::int64_t largestDecode = 0; // the largest file's full picture, 24-bit
    for (const std::string& name : form.Cache.FileNames) {
        TPGHeaderInfo info;
        if (ReadImageInfo(folder + "/" + name, info))
            largestDecode = std::max<std::int64_t>(
                largestDecode, static_cast<std::int64_t>(RowSize24(info.ImageWidth)) *
                                   info.ImageHeight);
    }
    std::printf("%d files, %d thumbnails of %dx%d: %.0f ms to \"%s\" (%.1f ms each), CPU %.0f ms\n",
                form.FileCount(), form.Cache.LoadedCount, size, size, fillMs,
                form.StatusBar->PanelText(2).toUtf8().constData(),
                form.FileCount() ? fillMs / form.FileCount() : 0.0, cpuMs);
    std::printf("cache: capacity %d, %zu KB of pixels, budget %d KB\n", form.Cache.Capacity,
                pixelBytes / 1024, buffer);
    std::printf("resident: %ld KB before, peak %ld KB (+%ld KB); largest decode %lld KB\n",
                rssBefore, PeakRssKB(), PeakRssKB() - rssBefore,
                static_cast<long long>(largestDecode / 1024));
    return 0;
}
