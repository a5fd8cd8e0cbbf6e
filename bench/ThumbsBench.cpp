// MakeThumb per file format and thumbnail size, on photo-like images written at start-up into a
// temporary folder: a camera-size JPEG (baseline and progressive), a 1920-pixel PNG, and smaller
// files of the other formats.
#include "PGThumbs.h"

#include "BmpWriter.h"
#include "JpegWriter.h"
#include "PcxWriter.h"
#include "PngWriter.h"
#include "PnmWriter.h"
#include "RgbaImage.h"
#include "TgaWriter.h"
#include "TiffWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

// Smooth shapes with fine grain, roughly as hard to compress as a photograph.
TRgbaImage PhotoLike(int w, int h)
{
    // The fixed seed gives the same pixels on every run, so timings stay comparable.
    std::mt19937 random(1);
    TRgbaImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double u = double(x) / w, v = double(y) / h;
            // Stays within 0.2 to 0.8. At x = y = 0 it is 0.5 + 0.3 * sin(2), about 0.77, so red
            // there is 255 * 0.77 * 0.6, about 118, before grain.
            const double shade =
                0.5 + 0.3 * std::sin(u * 9 + std::cos(v * 7) * 2) * std::cos(v * 5);
            // Gives -6 to 6. The cast comes before the subtraction because the generator's result
            // is unsigned and would wrap below zero.
            const auto grain = [&] { return static_cast<int>(random() % 13) - 6; };
            const auto byte = [](double c) {
                return static_cast<std::uint8_t>(std::clamp(c, 0.0, 255.0));
            };
            // Braced initialisers are evaluated left to right, so the three grain draws go to red,
            // green and blue in a fixed order.
            image.At(x, y) = {byte(255 * shade * (0.6 + 0.4 * u) + grain()),
                              byte(255 * shade * 0.8 + grain()),
                              byte(255 * (1 - shade) * (0.5 + 0.5 * v) + grain()), 255};
        }
    return image;
}

// Drops alpha and packs 3 bytes per pixel: 36,000,000 bytes for the 4000 x 3000 picture.
std::vector<std::uint8_t> Rgb(const TRgbaImage& image)
{
    std::vector<std::uint8_t> out;
    for (const TRgba& p : image.Pixels)
        out.insert(out.end(), {p[0], p[1], p[2]});
    return out;
}

// Paths and names are parallel lists in the order the constructor adds them, from 0 for
// baseline.jpg to 7 for photo.tif.
struct BenchFiles {
    std::filesystem::path folder;
    std::vector<std::string> paths; // indexed by the benchmark's first argument
    std::vector<std::string> names;

    BenchFiles()
    {
        folder = std::filesystem::temp_directory_path() /
                 ("swatchery-bench-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(folder);
        const TRgbaImage camera = PhotoLike(4000, 3000);
        TJpegWriteSpec jpeg;
        jpeg.Width = 4000;
        jpeg.Height = 3000;
        jpeg.Samples = Rgb(camera);
        Add("baseline.jpg", EncodeJpeg(jpeg));
        // The same spec is encoded again, so the two JPEG files differ only in this setting.
        jpeg.Progressive = true;
        Add("progressive.jpg", EncodeJpeg(jpeg));

        const TRgbaImage hd = PhotoLike(1920, 1280);
        TPngWriteSpec png;
        png.Width = 1920;
        png.Height = 1280;
        png.Rows = Rgb(hd);
        Add("photo.png", EncodePng(png));

        const TRgbaImage mid = PhotoLike(1280, 853);
        Add("photo.bmp", EncodeBmp(mid));
        Add("photo.tga", EncodeTga(mid, TTgaWriteOptions{.Type = 10}));
        Add("photo.pcx", EncodePcx(mid));
        Add("photo.ppm", EncodePnm(mid));
        // WriteTiff writes to a path itself instead of returning bytes, so both lists are extended
        // by hand rather than through Add.
        const std::string tif = (folder / "photo.tif").string();
        TTiffWriteSpec tiff;
        tiff.Width = 1280;
        tiff.Height = 853;
        tiff.Compression = 5; // LZW
        tiff.Rows = Rgb(mid);
        WriteTiff(tif, tiff);
        paths.push_back(tif);
        names.push_back("photo.tif");
    }
    ~BenchFiles()
    {
        // The error_code overload reports failure without throwing; an exception leaving a
        // destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    void Add(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        paths.push_back((folder / name).string());
        names.push_back(name);
        SaveBytes(paths.back(), bytes);
    }
};

// The files are written on the first call and removed when the static object is destroyed at exit.
BenchFiles& Files()
{
    static BenchFiles files;
    return files;
}

void BM_MakeThumb(benchmark::State& state)
{
    // This first use of Files() comes before the timing loop, which keeps the image encoding out
    // of the measurement.
    const std::string& path = Files().paths.at(static_cast<std::size_t>(state.range(0)));
    const int size = static_cast<int>(state.range(1));
    TPGThumbs thumbs;
    thumbs.BufferKB = 4096;
    thumbs.SetThumbSize(size, size);
    state.SetLabel(Files().names.at(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) {
        auto thumb = thumbs.MakeThumb(path);
        if (!thumb || !thumb->HasPixels())
            state.SkipWithError("thumbnail failed");
        benchmark::DoNotOptimize(thumb);
    }
}

// Eight files by two sizes make 16 runs. A file added to BenchFiles is measured only once its
// index is listed here, and an index past the end makes at() throw.
BENCHMARK(BM_MakeThumb)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {56, 128}})
    ->ArgNames({"file", "size"})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
