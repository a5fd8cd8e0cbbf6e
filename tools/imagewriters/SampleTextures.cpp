// Procedural sample textures: value noise and fractal sums shaped into wood, marble, brick and the
// rest. Deterministic: the same files every run.
#include "SampleTextures.h"

#include "BmpWriter.h"
#include "JpegWriter.h"
#include "PcxWriter.h"
#include "PngWriter.h"
#include "PnmWriter.h"
#include "RgbaImage.h"
#include "TgaWriter.h"
#include "TiffWriter.h"

#include "SysUtils.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

namespace {

// Colour components with a nominal range of 0 to 1. Shaders may overshoot it, since Render clamps
// when it converts to bytes.
struct Rgb {
    double r, g, b;
};

// Blends from a (t = 0) to b (t = 1). Clamping t lets shaders pass stretched values outside that
// range.
Rgb Mix(Rgb a, Rgb b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Scale(Rgb c, double f)
{
    return {c.r * f, c.g * f, c.b * f};
}

// Lattice hash in 0..1.
double Hash(int x, int y, int seed)
{
    // Unsigned arithmetic makes the overflow wrap in a defined way, which keeps the result the
    // same on each run.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // Keeps 24 bits and divides by their largest value, so both 0 and 1 can occur.
    return ((h ^ (h >> 16)) & 0xFFFFFF) / double(0xFFFFFF);
}

// Smooth value noise in 0..1, repeating every `period` lattice cells so textures tile.
double ValueNoise(double x, double y, int period, int seed)
{
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    // Eases from 0 to 1 with zero slope at both ends, so neighbouring cells join without a visible
    // crease; 0.5 stays 0.5.
    const auto smooth = [](double t) { return t * t * t * (t * (t * 6 - 15) + 10); };
    const auto at = [&](int i, int j) {
        // Wraps lattice coordinates, negative ones included: with period 4, 4 becomes 0 and -1
        // becomes 3. This is what makes opposite edges meet.
        return Hash(((i % period) + period) % period, ((j % period) + period) % period, seed);
    };
    const double sx = smooth(fx), sy = smooth(fy);
    // Interpolates along x on the two lattice rows around the point, then between those rows along
    // y.
    const double top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const double bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

// Fractal sum of octaves of value noise over the unit square (u, v in 0..1), tileable.
double Fbm(double u, double v, int baseCells, int octaves, int seed)
{
    double sum = 0, amplitude = 0.5, norm = 0;
    int cells = baseCells;
    // Each octave doubles the cells and halves the weight. Passing cells as the period keeps every
    // octave tileable, and a different seed keeps their lattices from lining up.
    for (int i = 0; i < octaves; ++i, cells *= 2, amplitude *= 0.5) {
        sum += amplitude * ValueNoise(u * cells, v * cells, cells, seed + i);
        norm += amplitude;
    }
    // Brings the sum back to 0..1; for three octaves norm is 0.5 + 0.25 + 0.125 = 0.875.
    return sum / norm;
}

using Shader = std::function<Rgb(double u, double v)>;

// Calls the shader once per pixel and stores the result as opaque bytes.
TRgbaImage Render(int size, const Shader& shader)
{
    TRgbaImage image(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Samples pixel centres, so u and v stay strictly between 0 and 1. Shaders rely on
            // this: static_cast<int>(u * 8) can give 7 but not 8.
            const Rgb c = shader((x + 0.5) / size, (y + 0.5) / size);
            const auto byte = [](double v) {
                // Rounds before clamping: 1.2 becomes 306 and then 255.
                return static_cast<std::uint8_t>(std::clamp(std::lround(v * 255), 0L, 255L));
            };
            image.At(x, y) = {byte(c.r), byte(c.g), byte(c.b), 255};
        }
    }
    return image;
}

constexpr double Pi = 3.14159265358979323846;

Rgb Wood(double u, double v)
{
    // Rings around an axis off the left edge, wobbled by noise, with fine grain along them.
    const double wobble = Fbm(u, v, 4, 4, 11) * 0.35;
    // Distance from an axis at u = -0.6, v = 0.5. Shrinking v to a quarter stretches the rings
    // vertically, and the factor 14 gives 14 rings per unit of distance.
    const double radius = std::hypot((u + 0.6) * 1.0, (v - 0.5) * 0.25) * 14 + wobble * 6;
    // Cubing narrows the dark bands: a midway 0.5 drops to 0.125.
    const double ring = std::pow(0.5 + 0.5 * std::sin(radius * 2 * Pi), 3);
    // Yields 4 noise cells across and 64 down in the first octave, so the grain forms long
    // horizontal streaks.
    const double grain = Fbm(u * 0.5, v * 8, 8, 3, 12);
    const Rgb light{0.80, 0.58, 0.34}, dark{0.45, 0.26, 0.12};
    return Scale(Mix(light, dark, ring * 0.8 + grain * 0.3), 0.9 + 0.15 * grain);
}

Rgb Marble(double u, double v)
{
    const double turbulence = Fbm(u, v, 3, 6, 21);
    // The absolute sine repeats whenever its phase grows by 1, so the whole factors 3 and 2 make
    // the pattern meet at the edges. Its sharp zeros become the grey veins.
    const double vein = std::abs(std::sin((u * 3 + v * 2 + turbulence * 4) * Pi));
    // Lifts low values, 0.1 to about 0.45, so that veins stay thin against the white.
    const double soft = std::pow(vein, 0.35);
    const Rgb white{0.93, 0.92, 0.89}, grey{0.36, 0.37, 0.42};
    return Mix(grey, white, soft * (0.85 + 0.15 * Fbm(u, v, 16, 2, 22)));
}

Rgb Brick(double u, double v)
{
    const int rows = 8, columns = 4;
    const double y = v * rows;
    const int row = static_cast<int>(y);
    // Odd rows move by half a brick to give the running bond.
    const double x = u * columns + (row % 2 ? 0.5 : 0);
    const int column = static_cast<int>(std::floor(x));
    const double fx = x - column, fy = y - row;
    // Measured in fractions of a brick. Bricks are 1/4 wide and 1/8 high, so 0.04 and 0.08 both
    // come to 0.01 of the texture, and joints are equally thick both ways.
    const double mortarX = 0.04 * columns / rows * 2, mortarY = 0.08;
    const double noise = Fbm(u, v, 16, 3, 31);
    if (fx < mortarX || fy < mortarY)
        return Scale(Rgb{0.72, 0.70, 0.66}, 0.85 + 0.2 * noise);
    // In odd rows the brick cut by the right edge has column 4, which wraps to 0 and so takes the
    // tint of its other half at the left edge.
    const double tint = Hash(column % columns, row, 32);
    const Rgb brick = Mix(Rgb{0.62, 0.22, 0.14}, Rgb{0.48, 0.16, 0.10}, tint);
    return Scale(brick, 0.8 + 0.35 * noise);
}

Rgb Checker(double u, double v)
{
    // An even 8 cells each way keeps the alternation going when the texture repeats.
    const bool dark = (static_cast<int>(u * 8) + static_cast<int>(v * 8)) % 2;
    return dark ? Rgb{0.12, 0.14, 0.30} : Rgb{0.95, 0.93, 0.85};
}

Rgb Granite(double u, double v)
{
    const double base = Fbm(u, v, 32, 3, 41);
    // One hash per cell of a 256 x 256 grid, without smoothing, so at size 256 each speck is a
    // single pixel. The limits below turn roughly 8% of cells dark and 6% pink.
    const double speck = Hash(static_cast<int>(u * 256), static_cast<int>(v * 256), 42);
    Rgb c = Mix(Rgb{0.42, 0.40, 0.40}, Rgb{0.70, 0.66, 0.64}, base);
    if (speck > 0.92)
        c = Rgb{0.12, 0.11, 0.12};
    else if (speck < 0.06)
        c = Rgb{0.82, 0.62, 0.58};
    return c;
}

Rgb Tiles(double u, double v)
{
    const int count = 4;
    const double x = u * count, y = v * count;
    const int tx = static_cast<int>(x), ty = static_cast<int>(y);
    const double fx = x - tx, fy = y - ty;
    // Distance to the nearest side in tile widths. Below 0.03 is grout; from there to 0.08 the
    // bevel brightens, so 0.04 gives 0.75 + 0.25 * 0.5 = 0.875.
    const double edge = std::min({fx, fy, 1 - fx, 1 - fy});
    if (edge < 0.03)
        return Rgb{0.55, 0.55, 0.52};
    const double tint = Hash(tx, ty, 51);
    const Rgb tile = Mix(Rgb{0.20, 0.45, 0.55}, Rgb{0.28, 0.58, 0.62}, tint);
    const double bevel = std::clamp(edge / 0.08, 0.0, 1.0);
    return Scale(tile, (0.75 + 0.25 * bevel) * (0.95 + 0.1 * Fbm(u, v, 8, 2, 52)));
}

Rgb Rust(double u, double v)
{
    const double n = Fbm(u, v, 6, 6, 61);
    const double pits = Fbm(u, v, 24, 2, 62);
    // Stretches the contrast around 0.5: noise under about 0.14 gives the pure dark colour, and
    // over about 0.86 the pure light one.
    Rgb c = Mix(Rgb{0.36, 0.16, 0.07}, Rgb{0.78, 0.42, 0.16}, n * 1.4 - 0.2);
    if (pits > 0.68)
        c = Scale(c, 0.5);
    return c;
}

Rgb Noise(double u, double v)
{
    const double n = Fbm(u, v, 8, 6, 71);
    return {n, n, n};
}

Rgb Dents(double u, double v)
{
    // Mid grey with round hollows at hashed positions of a grid.
    const int cells = 6;
    double height = 0.6;
    const int cx = static_cast<int>(u * cells), cy = static_cast<int>(v * cells);
    // Centres lie 0.2 to 0.8 into their cell and radii reach 0.55 of a cell, so a hollow can spill
    // at most 0.35 into the next one. Looking one cell each way therefore finds every hollow that
    // touches this point.
    for (int j = cy - 1; j <= cy + 1; ++j) {
        for (int i = cx - 1; i <= cx + 1; ++i) {
            // Hashes use the wrapped cell but positions the unwrapped one, so a hollow that
            // crosses an edge continues on the opposite side.
            const int wi = (i + cells) % cells, wj = (j + cells) % cells;
            const double px = (i + 0.2 + 0.6 * Hash(wi, wj, 81)) / cells;
            const double py = (j + 0.2 + 0.6 * Hash(wi, wj, 82)) / cells;
            const double r = (0.25 + 0.3 * Hash(wi, wj, 83)) / cells;
            const double d = std::hypot(u - px, v - py) / r;
            // A parabolic bowl from 0.15 at the centre to 0.6 at the rim. Taking the minimum lets
            // the deeper hollow win where two overlap.
            if (d < 1)
                height = std::min(height, 0.6 - 0.45 * (1 - d * d));
        }
    }
    height += 0.05 * (Fbm(u, v, 16, 2, 84) - 0.5);
    return {height, height, height};
}

Rgb Ripples(double u, double v)
{
    const double d = std::hypot(u - 0.5, v - 0.5);
    // Rings 0.05 apart around the centre that fade outwards: the height is 1 at d = 0 and about
    // 0.64 at the crest at d = 0.5.
    const double h = 0.5 + 0.5 * std::cos(d * 40 * Pi) * std::exp(-d * 2.5);
    return {h, h, h};
}

Rgb Sky(double u, double v)
{
    const Rgb zenith{0.18, 0.38, 0.78}, horizon{0.70, 0.82, 0.95};
    // v = 0 is the top of the image. The power holds the zenith blue further down: halfway, the
    // mix is about 0.38.
    const Rgb sky = Mix(zenith, horizon, std::pow(v, 1.4));
    // Noise up to 0.52 is clear sky, and from about 0.81 the cloud is solid. Doubling v flattens
    // the clouds.
    const double clouds = std::clamp((Fbm(u, v * 2, 4, 6, 91) - 0.52) * 3.5, 0.0, 1.0);
    return Mix(sky, Rgb{0.98, 0.98, 0.98}, clouds * (1 - 0.5 * v));
}

// Packs the first components samples of each pixel without padding: 1 keeps only red, which suits
// the grey images because their channels are equal; 3 drops alpha.
std::vector<std::uint8_t> Samples(const TRgbaImage& image, int components)
{
    std::vector<std::uint8_t> out;
    out.reserve(image.Pixels.size() * components);
    for (const TRgba& p : image.Pixels)
        out.insert(out.end(), p.begin(), p.begin() + components);
    return out;
}

std::vector<std::uint8_t> AsPng(const TRgbaImage& image, bool grey)
{
    TPngWriteSpec layout;
    layout.Width = image.Width;
    layout.Height = image.Height;
    layout.ColorType = grey ? 0 : 2;
    layout.Rows = Samples(image, grey ? 1 : 3);
    return EncodePng(layout);
}

std::vector<std::uint8_t> AsJpeg(const TRgbaImage& image, bool grey)
{
    TJpegWriteSpec layout;
    layout.Width = image.Width;
    layout.Height = image.Height;
    layout.Components = grey ? 1 : 3;
    layout.Samples = Samples(image, layout.Components);
    layout.Quality = 90;
    return EncodeJpeg(layout);
}

// The extension in path selects the encoder in WriteSample, and size is the side of the square
// image in pixels.
struct SampleFile {
    const char* path;
    int size;
    Rgb (*shader)(double, double);
};

// Drives both the list of names and the writing, so a new row here is enough to add a texture in a
// handled format.
const SampleFile SampleFiles[] = {
    {"textures/wood.png", 512, Wood},       {"textures/marble.jpg", 512, Marble},
    {"textures/brick.tif", 256, Brick},     {"textures/checker.bmp", 256, Checker},
    {"textures/granite.tga", 256, Granite}, {"textures/tiles.pcx", 256, Tiles},
    {"textures/rust.ppm", 256, Rust},       {"textures/noise.jpg", 256, Noise},
    {"bumps/dents.png", 256, Dents},        {"bumps/ripples.bmp", 256, Ripples},
    {"envirmnt/sky.jpg", 512, Sky},
};

void WriteSample(const std::filesystem::path& file, const TRgbaImage& image)
{
    const std::string extension = file.extension().string();
    // Affects only the PNG and JPEG branches; the other encoders get the full image even for a
    // bump map.
    const bool grey = file.parent_path().filename() == "bumps" || file.stem() == "noise";
    if (extension == ".png")
        SaveBytes(file.string(), AsPng(image, grey));
    else if (extension == ".jpg")
        SaveBytes(file.string(), AsJpeg(image, grey));
    else if (extension == ".bmp")
        SaveBytes(file.string(), EncodeBmp(image));
    else if (extension == ".tga")
        SaveBytes(file.string(), EncodeTga(image, TTgaWriteOptions{.Type = 10}));
    else if (extension == ".pcx")
        SaveBytes(file.string(), EncodePcx(image));
    else if (extension == ".ppm")
        SaveBytes(file.string(), EncodePnm(image));
    else {
        // Takes any extension not matched above, so the .tif sample lands here, and so would a new
        // or misspelt one.
        TTiffWriteSpec layout;
        layout.Width = image.Width;
        layout.Height = image.Height;
        layout.Compression = 5; // LZW
        layout.Rows = Samples(image, 3);
        WriteTiff(file.string(), layout);
    }
}

} // namespace

std::vector<std::string> SampleTextureFiles()
{
    std::vector<std::string> paths;
    for (const SampleFile& f : SampleFiles)
        paths.emplace_back(f.path);
    return paths;
}

void WriteSampleTextures(const std::string& dir)
{
    for (const SampleFile& f : SampleFiles) {
        const std::filesystem::path file = std::filesystem::path(dir) / f.path;
        std::error_code ec;
        // A folder that already exists is not an error, so writing over an earlier set works.
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec)
            throw EFileError("Cannot create folder " + file.parent_path().string());
        // Renders and writes one texture at a time, so a failure leaves the earlier files in
        // place.
        WriteSample(file, Render(f.size, f.shader));
    }
}
