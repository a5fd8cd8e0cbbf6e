// The thumbnail browser filling a folder, as a user sees it: the window shown (offscreen), its
// loader on its own timer through the event loop, cells and status bar painted as they change.
// Prints the time from the folder change to "Done." (wall and CPU), how long the loader's ticks
// kept the window's thread (longest and 99th percentile), the thumbnails held and their pixel
// memory against the budget, and the process's resident memory before and at its peak, next to
// the largest single decode the folder needs.
//
//   browser_bench FOLDER [--size N] [--buffer KB] [--grid WxH] [--threads N]
#include "ComCtrls.h"
#include "FileUtils.h"
#include "PGraphic.h"
#include "ThumbTool.h"
#include "Timer.h"

#include <QApplication>
#include <QElapsedTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

double CpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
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
    std::fprintf(stderr, "usage: browser_bench FOLDER [--size N] [--buffer KB] [--grid WxH] "
                         "[--threads N]\n");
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
    int size = 56, buffer = 4096, gridW = 400, gridH = 300, threads = ThumbThreads;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--size"))
            size = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--buffer"))
            buffer = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--threads"))
            threads = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--grid") &&
                 std::sscanf(argv[i + 1], "%dx%d", &gridW, &gridH) == 2)
            ;
        else
            return Usage();
    }
    ThumbSizeX = ThumbSizeY = size;
    ThumbBufferKB = buffer;
    ThumbThreads = threads;

    TThumbToolForm form;
    form.SetClientSize(gridW, gridH);
    form.show();
    QApplication::processEvents();

    // Every tick of the loader, timed around its handler (which repaints what it changed): the
    // window thread's own CPU time, which other processes on a shared machine do not inflate,
    // and the wall time.
    std::vector<double> tickMs, tickWallMs;
    tickMs.reserve(100000);
    tickWallMs.reserve(100000);
    const auto tick = form.UpdateTimer->OnTimer;
    form.UpdateTimer->OnTimer = [&](QObject* sender) {
        QElapsedTimer t;
        t.start();
        const double cpu = ThreadCpuMs();
        tick(sender);
        tickMs.push_back(ThreadCpuMs() - cpu);
        tickWallMs.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    };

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
                largestDecode,
                static_cast<std::int64_t>(RowSize24(info.ImageWidth)) * info.ImageHeight);
    }
    std::printf("%d files, %d thumbnails of %dx%d: %.0f ms to \"%s\" (%.1f ms each), CPU %.0f ms\n",
                form.FileCount(), form.Cache.LoadedCount, size, size, fillMs,
                form.StatusBar->PanelText(2).toUtf8().constData(),
                form.FileCount() ? fillMs / form.FileCount() : 0.0, cpuMs);
    const auto percentile = [](std::vector<double> v, double p) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[std::min(v.size() - 1, static_cast<std::size_t>(p * v.size()))];
    };
    std::printf("ticks: %zu, %d worker threads, longest %.2f ms, 99th percentile %.2f ms "
                "(thread CPU); wall longest %.2f ms, 99th percentile %.2f ms\n",
                tickMs.size(), std::clamp(threads, 0, MaxThumbThreads), percentile(tickMs, 1),
                percentile(tickMs, 0.99), percentile(tickWallMs, 1), percentile(tickWallMs, 0.99));
    std::printf("cache: capacity %d, %zu KB of pixels, budget %d KB\n", form.Cache.Capacity,
                pixelBytes / 1024, buffer);
    std::printf("resident: %ld KB before, peak %ld KB (+%ld KB); largest decode %lld KB\n",
                rssBefore, PeakRssKB(), PeakRssKB() - rssBefore,
                static_cast<long long>(largestDecode / 1024));
    return 0;
}
