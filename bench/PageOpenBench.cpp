// Opening a material page of 10 libraries of 100 entries each (64 x 64 swatches), next to
// loading the same ten files into chunk trees alone. Two such pages, of twenty files, take
// turns, so that every page change reloads all ten panels (the panels themselves are reused,
// as they are after the first page shown). Argument 0 times the rebuild alone, 1 the rebuild
// with the layout and the painting of the visible panels that follow it.
#include "BenchLibrary.h"
#include "Forms.h"
#include "MatLibsView.h"
#include "ComCtrls.h"
#include "LibView.h"
#include "TsChunks.h"
#include "TsxPlug.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int LibrariesPerPage = 10;
constexpr std::size_t EntriesPerLibrary = 100;

// Two pages' libraries: page 0 gets the first ten, page 1 the other ten.
const std::vector<std::string>& Libraries()
{
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> p;
        for (int i = 0; i < 2 * LibrariesPerPage; ++i)
            p.push_back(WriteRepeatedSampleLibrary(EntriesPerLibrary, "page" + std::to_string(i)));
        return p;
    }();
    return paths;
}

void BM_LoadTenFilesAlone(benchmark::State& state)
{
    std::vector<TTsChunk> roots(LibrariesPerPage);
    int turn = 0;
    for (auto _ : state) {
        for (int i = 0; i < LibrariesPerPage; ++i) {
            TTsChunk& root = roots[static_cast<std::size_t>(i)];
            root.Clear();
            root.LoadFromFile(Libraries()[static_cast<std::size_t>(turn * LibrariesPerPage + i)]);
        }
        turn = 1 - turn;
    }
}

void BM_OpenPageOfTenLibraries(benchmark::State& state)
{
    TMatLibsViewForm view(nullptr);
    view.resize(800, 1000);
    view.Pages.Clear();
    for (int page = 0; page < 2; ++page) {
        auto libraries = std::make_shared<TLibraryList>();
        for (int i = 0; i < LibrariesPerPage; ++i)
            libraries->Add(Libraries()[static_cast<std::size_t>(page * LibrariesPerPage + i)]);
        view.Pages.Add("Page " + std::to_string(page) + "=Page", libraries);
    }
    {
        const TModalAnswerScope closeAtOnce([](TForm&) { return int(mrOk); });
        view.EditTabsClick(nullptr); // tabs for the two pages, page 0 shown
    }
    view.show();
    QApplication::processEvents();
    int turn = 1;
    for (auto _ : state) {
        view.MatTabControl->SetTabIndex(turn);
        view.MatTabControlChange(view.MatTabControl);
        if (state.range(0) == 1)
            QApplication::processEvents(); // layout and painting
        turn = 1 - turn;
    }
    std::size_t swatches = 0;
    for (const TLibViewForm* panel : view.Panels)
        swatches += panel->Swatches.size();
    if (view.Panels.size() != LibrariesPerPage || swatches != LibrariesPerPage * EntriesPerLibrary)
        state.SkipWithError("the page did not show its ten libraries");
}

BENCHMARK(BM_LoadTenFilesAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPageOfTenLibraries)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto settings = std::filesystem::temp_directory_path() / "swatchery-page-bench";
    std::filesystem::create_directories(settings);
    PluginDir = settings.string() + "/";
    Libraries(); // written before any timing
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const std::string& path : Libraries())
        std::filesystem::remove(path);
    std::filesystem::remove_all(settings);
    return 0;
}
