/*
 * Draws the sphere by evaluating a colour formula at sample points, with no geometry and no state
 * kept between calls. RenderSphereSwatch spreads nine samples over each pixel and passes each one
 * to Shade. Shade returns the checkered background outside the disc; inside, it rebuilds the
 * sphere's normal from the position and uses it for both the pattern and the lighting. Colours
 * stay unclamped floats until the samples are averaged, and ToByte then limits them to a byte.
 */
#include "SwatchRender.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using TVec = std::array<float, 3>;

float Dot(const TVec& a, const TVec& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

TVec Normalized(TVec v)
{
    // The vector must not be zero, as its length is the divisor; Shade passes only fixed, non-zero
    // directions.
    const float length = std::sqrt(Dot(v, v));
    return {v[0] / length, v[1] / length, v[2] / length};
}

TVec Mix(const float (&a)[3], const float (&b)[3], float t)
{
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

float Fraction(float x)
{
    // Rounding down rather than towards zero keeps negative input in range: -0.25 gives 0.75.
    return x - std::floor(x);
}

// A cheap smooth value noise, enough for grain and veins.
float Wobble(const TVec& p)
{
    // The weights add up to 1, so the result stays within -1..1.
    return 0.5f * std::sin(p[0] * 7.1f + std::sin(p[1] * 5.3f)) +
           0.3f * std::sin(p[1] * 11.7f + p[2] * 3.1f) +
           0.2f * std::sin(p[2] * 17.9f + p[0] * 2.3f);
}

// How much of the second colour shows at point p of the unit sphere.
float PatternAmount(TSwatchPattern pattern, const TVec& p)
{
    switch (pattern) {
    case TSwatchPattern::Plain:
        return 0;
    case TSwatchPattern::Rings: {
        // Distance from the vertical axis, so the rings run around it, about seven from axis to
        // rim, with the noise bending them.
        const float r = std::sqrt(p[0] * p[0] + p[2] * p[2]) * 7 + 0.4f * Wobble(p);
        // Cubing narrows the bands of the second colour: a middle value of 0.5 drops to 0.125.
        return std::pow(0.5f + 0.5f * std::sin(r * 6.2832f), 3.0f);
    }
    case TSwatchPattern::Veins:
        // The test holds where the sine's magnitude is below about 0.226, which leaves thin lines
        // around its zero crossings.
        return std::pow(std::fabs(std::sin(p[0] * 4 + 2.5f * Wobble(p))), 0.15f) < 0.8f ? 1.0f
                                                                                        : 0.0f;
    case TSwatchPattern::Speckles:
        return Fraction(std::sin(Dot(p, {127.1f, 311.7f, 74.7f})) * 43758.5f) > 0.7f ? 1.0f : 0.0f;
    case TSwatchPattern::Checks:
        // Adding 3 moves -1..1 to 0..6, so neighbouring squares alternate between even and odd
        // sums.
        return (static_cast<int>(std::floor(p[0] * 3 + 3)) +
                static_cast<int>(std::floor(p[1] * 3 + 3))) %
                       2
                   ? 1.0f
                   : 0.0f;
    case TSwatchPattern::Dots: {
        const float dx = Fraction(p[0] * 3) - 0.5f, dy = Fraction(p[1] * 3) - 0.5f;
        return dx * dx + dy * dy < 0.08f ? 1.0f : 0.0f;
    }
    }
    return 0;
}

TVec Background(float x, float y)
{
    // Shade passes coordinates shifted to 0..2, which gives eight squares across the picture.
    const bool dark =
        (static_cast<int>(std::floor(x * 4)) + static_cast<int>(std::floor(y * 4))) % 2;
    const float v = dark ? 0.55f : 0.78f;
    return {v, v, v * 1.03f};
}

// Colour at (x, y) in -1..1 with y up.
TVec Shade(const TSwatchLook& look, float x, float y)
{
    const TVec back = Background(x + 1, y + 1);
    const float rr = x * x + y * y;
    // Leaving here also keeps the square root below from getting a negative argument.
    if (rr >= 0.9f * 0.9f)
        return back;
    const float radius = 0.9f;
    const TVec n = {x / radius, y / radius, std::sqrt(1 - rr / (radius * radius))};
    const TVec light = Normalized({-0.55f, 0.65f, 0.75f});
    // The viewer looks along z, so adding 1 to z gives the direction halfway between light and
    // viewer.
    const TVec half = Normalized({light[0], light[1], light[2] + 1});
    const float diffuse = std::max(0.0f, Dot(n, light));
    const float highlight = look.Specular * std::pow(std::max(0.0f, Dot(n, half)), look.Exponent);
    const TVec surface = Mix(look.Base, look.Second, PatternAmount(look.Pattern, n));
    // Metals reflect a soft sky-and-floor gradient instead of scattering light.
    const float sky = 0.5f + 0.5f * n[1];
    // Transparent surfaces grow opaque towards the rim, as glass reflects more at grazing angles.
    const float clear = look.Transparency * (0.3f + 0.7f * n[2]);
    TVec colour{};
    for (int c = 0; c < 3; ++c) {
        const float lit = look.Metallic ? surface[c] * (0.25f + 0.45f * diffuse + 0.35f * sky)
                                        : surface[c] * (0.18f + 0.82f * diffuse);
        const float specular = highlight * (look.Metallic ? 0.4f + 0.6f * surface[c] : 1.0f);
        // The background is tinted by the surface colour, while the highlight is added last so
        // that transparency does not weaken it.
        colour[c] = lit * (1 - clear) + back[c] * clear * surface[c] + specular;
    }
    return colour;
}

std::uint8_t ToByte(float v)
{
    // Highlights can push a channel above 1, so the clamp must come before the conversion: 1.2
    // becomes 255.
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

} // namespace

std::vector<std::uint8_t> RenderSphereSwatch(const TSwatchLook& look, int size)
{
    constexpr int Samples = 3; // 3 x 3 samples a pixel smooth the sphere's rim
    // The zero fill supplies the fourth byte of each pixel, which the loops never write.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4, 0);
    for (int row = 0; row < size; ++row) {
        for (int col = 0; col < size; ++col) {
            TVec sum{};
            for (int sy = 0; sy < Samples; ++sy) {
                for (int sx = 0; sx < Samples; ++sx) {
                    // Samples sit at the centres of a 3 x 3 grid: at size 64 the first x is
                    // (1/6)/64 * 2 - 1, about -0.995. The y formula is flipped because rows run
                    // downwards.
                    const float x = ((col + (sx + 0.5f) / Samples) / size) * 2 - 1;
                    const float y = 1 - ((row + (sy + 0.5f) / Samples) / size) * 2;
                    const TVec c = Shade(look, x, y);
                    for (int k = 0; k < 3; ++k)
                        sum[k] += c[k];
                }
            }
            std::uint8_t* out = &pixels[(static_cast<std::size_t>(row) * size + col) * 4];
            for (int k = 0; k < 3; ++k)
                out[k] = ToByte(sum[k] / (Samples * Samples));
        }
    }
    return pixels;
}
