#include "ModuleResources.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int PaletteSize = 256;
constexpr int RampFirst = 2; // palette entries of the sphere's shading ramp
constexpr int RampCount = 128;
constexpr std::size_t InfoHeaderSize = 40;

struct TRgb {
    double R, G, B;
};

TRgb Mix(TRgb a, TRgb b, double t)
{
    return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t};
}

// Shade t of the ramp: deep blue in the shadow, the material's blue, white at the highlight.
TRgb RampColour(double t)
{
    const TRgb shadow{12, 28, 64}, base{48, 132, 214}, light{255, 255, 255};
    return t < 0.7 ? Mix(shadow, base, t / 0.7) : Mix(base, light, (t - 0.7) / 0.3);
}

void PutLe(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Palette index of pixel (x, y), y from the top: a lit sphere with an outline on the button
// face, the module's picture of a material.
int PixelIndex(int x, int y)
{
    const double centre = (ResourceBitmapSize - 1) / 2.0;
    const double radius = 15.5;
    const double dx = (x - centre) / radius, dy = (y - centre) / radius;
    const double d2 = dx * dx + dy * dy;
    if (d2 > 1.0)
        return 0;
    if (d2 > 0.88)
        return 1;
    const double nz = std::sqrt(1.0 - d2);
    // Light from the upper left, in front.
    const double lx = -0.45, ly = -0.55, lz = 0.70;
    const double diffuse = std::max(0.0, dx * lx + dy * ly + nz * lz);
    const double reflect = 2.0 * diffuse * nz - lz; // z of the reflected light
    const double specular = std::pow(std::max(0.0, reflect), 24.0);
    const double t = std::clamp(0.12 + 0.58 * diffuse + 0.30 * specular, 0.0, 1.0);
    return RampFirst + static_cast<int>(std::nearbyint(t * (RampCount - 1)));
}

std::vector<std::uint8_t> MakeBitmap()
{
    const int n = ResourceBitmapSize;
    const std::size_t rowSize = static_cast<std::size_t>((8 * n + 31) / 32 * 4);
    const std::size_t pixelsAt = InfoHeaderSize + 4 * PaletteSize;
    std::vector<std::uint8_t> dib(pixelsAt + rowSize * static_cast<std::size_t>(n), 0);
    PutLe(dib, 0, InfoHeaderSize, 4);
    PutLe(dib, 4, static_cast<std::uint32_t>(n), 4);
    PutLe(dib, 8, static_cast<std::uint32_t>(n), 4); // positive: rows bottom to top
    PutLe(dib, 12, 1, 2);                            // planes
    PutLe(dib, 14, 8, 2);                            // bits a pixel
    PutLe(dib, 20, static_cast<std::uint32_t>(rowSize * static_cast<std::size_t>(n)), 4);
    PutLe(dib, 32, PaletteSize, 4); // colours used

    auto setColour = [&](int index, TRgb c) {
        const std::size_t at = InfoHeaderSize + 4 * static_cast<std::size_t>(index);
        dib[at] = static_cast<std::uint8_t>(std::nearbyint(c.B));
        dib[at + 1] = static_cast<std::uint8_t>(std::nearbyint(c.G));
        dib[at + 2] = static_cast<std::uint8_t>(std::nearbyint(c.R));
    };
    setColour(0, {212, 208, 200}); // button face
    setColour(1, {24, 36, 72});    // outline
    for (int i = 0; i < RampCount; ++i)
        setColour(RampFirst + i, RampColour(i / double(RampCount - 1)));

    for (int y = 0; y < n; ++y) {
        const std::size_t row = pixelsAt + rowSize * static_cast<std::size_t>(n - 1 - y);
        for (int x = 0; x < n; ++x)
            dib[row + static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(PixelIndex(x, y));
    }
    return dib;
}

} // namespace

const void* ModuleGetResource(std::int32_t type, std::int32_t id, std::uint32_t* size)
{
    try {
        if (type == ResourceTypeString && id == ResourceStringId) {
            if (size)
                *size =
                    static_cast<std::uint32_t>(std::char_traits<char>::length(ResourceString) + 1);
            return ResourceString;
        }
        if (type == ResourceTypeBitmap && id == ExtensionInfo::BitmapId) {
            static const std::vector<std::uint8_t> bitmap = MakeBitmap();
            if (size)
                *size = static_cast<std::uint32_t>(bitmap.size());
            return bitmap.data();
        }
    } catch (...) {
        // Nothing thrown reaches the host.
    }
    if (size)
        *size = 0;
    return nullptr;
}
