// Swatch pictures for the sample libraries: a lit sphere in a material's colours over a checked
// background that shows through transparent materials.
#pragma once

#include <cstdint>
#include <vector>

enum class TSwatchPattern { Plain, Rings, Veins, Speckles, Checks, Dots };

struct TSwatchLook {
    float Base[3] = {0.8f, 0.8f, 0.8f};   // red, green, blue 0..1
    float Second[3] = {0.2f, 0.2f, 0.2f}; // the pattern's other colour
    TSwatchPattern Pattern = TSwatchPattern::Plain;
    float Transparency = 0; // 0 opaque .. 1 clear
    float Specular = 0.5f;  // highlight strength 0..1
    float Exponent = 40;    // highlight tightness
    bool Metallic = false;  // highlights and reflections tinted by the base colour
};

constexpr int SwatchSize = 64;

// size x size pixels, rows top to bottom, 4 bytes a pixel: red, green, blue, 0 (the layout of
// swatch chunk data).
std::vector<std::uint8_t> RenderSphereSwatch(const TSwatchLook& look, int size = SwatchSize);
