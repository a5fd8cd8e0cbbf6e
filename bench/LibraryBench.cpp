// Loading a material library into its chunk tree, next to merely reading the file's bytes. The
// library is written at start-up: 1,000 entries with 64 x 64 swatches and shader sets (the
// sample libraries' entries over and over).
#include "BenchLibrary.h"
#include "SimHost.h"
#include "TsChunks.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t EntryCount = 1000;

const std::string& LibraryPath()
{
    static const std::string path = WriteRepeatedSampleLibrary(EntryCount, "bench");
    return path;
}

// Arg 1: the default shader catalogue; arg 0: a host with no shaders installed, so that the
// display name lookups cost next to nothing and the reading and decoding show alone.
void BM_LoadLibrary(benchmark::State& state)
{
    const std::string& path = LibraryPath();
    if (state.range(0) == 0 && !SimHost::ResetWithCatalogue(R"({"shaders": []})")) {
        state.SkipWithError("the simulated host refused an empty catalogue");
        return;
    }
    for (auto _ : state) {
        TTsChunk root;
        root.LoadFromFile(path);
        benchmark::DoNotOptimize(root.Count());
        // The simulated host logs every call (each shader name lookup walks its list); its log
        // is not part of the load.
        state.PauseTiming();
        SimHost::ClearCallLog();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
    SimHost::Reset();
}
BENCHMARK(BM_LoadLibrary)->ArgName("catalogue")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ReadFileBytes(benchmark::State& state)
{
    const std::string& path = LibraryPath();
    const auto size = std::filesystem::file_size(path);
    for (auto _ : state) {
        std::vector<char> bytes(size);
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                             std::fclose);
        benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(size));
}
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove(LibraryPath());
    return 0;
}
