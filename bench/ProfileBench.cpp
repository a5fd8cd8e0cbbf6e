// The settings file at its worst: 15 MB files (a settings file holds a few kilobytes, but the
// module must stay usable whatever lies in the folder). Reading a section of 2,000 key names
// repeated over the whole file, a window's load pass (a file read once, then many keys) and
// its save pass (every write reaches the file).
#include "IniFiles.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr std::size_t FileBytes = 15 * 1024 * 1024;

std::string TempPath(const char* name)
{
    return (std::filesystem::temp_directory_path() /
            ("swatchery-profile-bench-" + std::to_string(::getpid()) + "-" + name))
        .string();
}

// [Sw4 Material Pages] with 2,000 page names, repeated until the file holds 15 MB.
const std::string& RepeatedNamesFile()
{
    static const std::string path = [] {
        std::string text = "[Sw4 Material Pages]\r\n";
        while (text.size() < FileBytes) {
            for (int i = 0; i < 2000; ++i)
                text += "P" + std::to_string(i) + "=Page\r\n"; // 2,000 names fit into 16 KB
        }
        const std::string file = TempPath("names.ini");
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }();
    return path;
}

// The module's own keys after 15 MB of other sections.
const std::string& LargeFile()
{
    static const std::string path = [] {
        std::string text;
        for (int s = 0; text.size() < FileBytes; ++s) {
            text += "[Other " + std::to_string(s) + "]\r\n";
            for (int k = 0; k < 50; ++k)
                text += "Key" + std::to_string(k) + "=some value\r\n";
        }
        text += "[Swatchery 4]\r\nLeft=10\r\nTop=20\r\nWidth=300\r\nHeight=400\r\nPage=1\r\n";
        const std::string file = TempPath("large.ini");
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }();
    return path;
}

void BM_ReadSectionOfRepeatedNames(benchmark::State& state)
{
    const TIniFile ini(RepeatedNamesFile());
    for (auto _ : state)
        benchmark::DoNotOptimize(ini.ReadSectionValues("Sw4 Material Pages").size());
}
BENCHMARK(BM_ReadSectionOfRepeatedNames)->Unit(benchmark::kMillisecond);

// The main window's, material pages' and image pages' reads: 14 keys and three sections. Arg 1:
// the file was changed on disk before the pass (so it is read again); 0: it was not.
void BM_LoadPassOfLargeFile(benchmark::State& state)
{
    const char* const keys[] = {
        "Left",       "Top",     "Width",  "Height",           "MatExplore",        "ImageExplore",
        "Page",       "MatSize", "MatDir", "Thumb Timer (ms)", "Thumb Buffer (kb)", "ThumbSizeX",
        "ThumbSizeY", "ImageDir"};
    namespace fs = std::filesystem;
    for (auto _ : state) {
        if (state.range(0)) {
            state.PauseTiming();
            fs::last_write_time(LargeFile(), fs::file_time_type::clock::now());
            state.ResumeTiming();
        }
        const TIniFile ini(LargeFile());
        for (const char* key : keys)
            benchmark::DoNotOptimize(ini.ReadInteger("Swatchery 4", key, 0));
        for (const char* section : {"Sw4 Material Pages", "Sw4 Default", "Sw4 Image Pages"})
            benchmark::DoNotOptimize(ini.ReadSection(section).size());
    }
}
BENCHMARK(BM_LoadPassOfLargeFile)
    ->ArgName("changed")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// The main window's part of a save pass: seven writes, each replacing the 15 MB file.
void BM_MainWindowSavePassOfLargeFile(benchmark::State& state)
{
    TIniFile ini(LargeFile());
    for (auto _ : state) {
        for (const char* key :
             {"Left", "Top", "Width", "Height", "MatExplore", "ImageExplore", "Page"})
            ini.WriteInteger("Swatchery 4", key, 1);
    }
}
BENCHMARK(BM_MainWindowSavePassOfLargeFile)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(RepeatedNamesFile().c_str());
    std::remove(LargeFile().c_str());
    return 0;
}
