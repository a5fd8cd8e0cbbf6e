// A full repaint of the visible part of a library panel's swatch grid at each zoom step, the
// work of one frame while a page of swatches scrolls. The library is written at start-up: 1,000
// entries with 64 x 64 swatches (the sample libraries' entries over and over). Arguments: the
// swatch size, then the width and height of the visible area.
#include "BenchLibrary.h"
#include "LibView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr std::size_t EntryCount = 1000;

const std::string& LibraryPath()
{
    static const std::string path = WriteRepeatedSampleLibrary(EntryCount, "paint");
    return path;
}

void BM_RepaintVisibleSwatches(benchmark::State& state)
{
    const int swatchSize = static_cast<int>(state.range(0));
    const QSize area(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    QWidget page;
    page.resize(area.width(), area.height());
    QPalette gray = page.palette();
    gray.setColor(QPalette::Window, QColor(128, 128, 128));
    page.setPalette(gray);
    auto* panel = new TLibViewForm(&page);
    panel->SetSwatchSize(swatchSize);
    panel->OpenLibrary(LibraryPath());
    page.show(); // a hidden widget paints nothing
    QWidget* cells = panel->Grid->viewport();
    const QRegion visible(QRect(QPoint(0, 0), area) & cells->rect());
    QImage frame(area, QImage::Format_RGB32); // what a window's backing store holds
    int drawn = 0;
    const TDrawItemEvent draw = panel->Grid->OnDrawItem;
    panel->Grid->OnDrawItem = [&](TMatteGrid* grid, int index, TGridDrawState drawState, QRect rect,
                                  QPainter& canvas) {
        ++drawn;
        draw(grid, index, drawState, rect, canvas);
    };
    for (auto _ : state) {
        cells->render(&frame, {}, visible, QWidget::DrawChildren);
        benchmark::DoNotOptimize(frame.constBits());
    }
    if (drawn == 0)
        state.SkipWithError("no swatch was drawn");
    state.counters["swatches"] = double(drawn) / double(state.iterations());
}

void ZoomSteps(benchmark::internal::Benchmark* b)
{
    for (const auto& [width, height] : {std::pair{800, 600}, std::pair{1600, 1000}})
        for (int size = 14; size <= 84; size += 14)
            b->Args({size, width, height});
}

BENCHMARK(BM_RepaintVisibleSwatches)->Apply(ZoomSteps)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove(LibraryPath());
    return 0;
}
