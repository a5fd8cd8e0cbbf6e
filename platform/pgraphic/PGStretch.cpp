// Stretch drawing of a rectangle of one picture into a rectangle of another.
//
// Precise mode resamples each axis on its own (separable): an axis that shrinks averages the
// source pixels by the area each destination pixel covers, an axis that enlarges uses the
// Mitchell-Netravali cubic (B = C = 1/3), which keeps edges sharp with little ringing; an axis of
// equal length copies. Weights are precomputed per axis in 14-bit fixed point, so the inner loops
// are integer multiply-adds over whole rows. When the height shrinks, the source rows of one
// destination row are summed first (contiguous, vectorisable) and that sum row is resampled
// across; when it grows, each source row is resampled across once and the destination rows are
// combined from those.
// Fast mode takes the nearest source pixel.
#include "PGraphic.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace {

constexpr int WeightBits = 14;
constexpr std::int32_t WeightOne = 1 << WeightBits;
// Bits dropped from the vertical sums so that the horizontal sums stay within 32 bits.
constexpr int VerticalShift = 6;
constexpr int HorizontalShift = 2 * WeightBits - VerticalShift;

// For each destination index of one axis: the first source index and its weights.
struct TAxisWeights {
    std::vector<std::int32_t> First;  // first source index, relative to the source rectangle
    std::vector<std::int32_t> Offset; // into Weights; Offset[i + 1] - Offset[i] taps
    std::vector<std::int32_t> Weights;
};

double Mitchell(double x)
{
    constexpr double B = 1.0 / 3, C = 1.0 / 3;
    x = std::abs(x);
    if (x < 1)
        return ((12 - 9 * B - 6 * C) * x * x * x + (-18 + 12 * B + 6 * C) * x * x + (6 - 2 * B)) /
               6;
    if (x < 2)
        return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x + (-12 * B - 48 * C) * x +
                (8 * B + 24 * C)) /
               6;
    return 0;
}

// Real-valued weights of destination index i over source indexes first, first + 1, ... The source
// has srcLen pixels and stands for srcExtent of them (less when its last pixel covers only part of
// the image: a reduced decoding rounded up).
void RealWeights(std::int32_t i, std::int32_t srcLen, double srcExtent, std::int32_t dstLen,
                 std::int32_t& first, std::vector<double>& weights)
{
    weights.clear();
    const double scale = srcExtent / dstLen;
    if (srcExtent > dstLen) { // area average over [i * scale, (i + 1) * scale)
        const double from = i * scale, to = (i + 1) * scale;
        first = static_cast<std::int32_t>(std::floor(from));
        const std::int32_t last = std::min(srcLen, static_cast<std::int32_t>(std::ceil(to)));
        for (std::int32_t j = first; j < last; ++j)
            weights.push_back(std::min<double>(j + 1, to) - std::max<double>(j, from));
        return;
    }
    if (srcExtent == dstLen) {
        first = i;
        weights.push_back(1);
        return;
    }
    // Enlarging: cubic around the centre of the destination pixel, edges repeated.
    const double centre = (i + 0.5) * scale - 0.5;
    const std::int32_t base = static_cast<std::int32_t>(std::floor(centre));
    first = std::max(0, base - 1);
    const std::int32_t last = std::min(srcLen - 1, base + 2);
    weights.assign(static_cast<std::size_t>(last - first + 1), 0.0);
    for (std::int32_t j = base - 1; j <= base + 2; ++j)
        weights[static_cast<std::size_t>(std::clamp(j, first, last) - first)] +=
            Mitchell(j - centre);
}

// Weights for destination indexes [dstFirst, dstLast) of an axis of dstLen pixels drawn from
// srcLen source pixels, each set normalised to exactly WeightOne.
TAxisWeights BuildWeights(std::int32_t srcLen, double srcExtent, std::int32_t dstLen,
                          std::int32_t dstFirst, std::int32_t dstLast)
{
    TAxisWeights axis;
    std::vector<double> real;
    axis.Offset.push_back(0);
    for (std::int32_t i = dstFirst; i < dstLast; ++i) {
        std::int32_t first = 0;
        RealWeights(i, srcLen, srcExtent, dstLen, first, real);
        double total = 0;
        for (double w : real)
            total += w;
        std::int32_t sum = 0;
        std::size_t largest = 0;
        const std::size_t start = axis.Weights.size();
        for (std::size_t k = 0; k < real.size(); ++k) {
            const auto w = static_cast<std::int32_t>(std::lround(real[k] / total * WeightOne));
            axis.Weights.push_back(w);
            sum += w;
            if (real[k] > real[largest])
                largest = k;
        }
        axis.Weights[start + largest] += WeightOne - sum;
        axis.First.push_back(first);
        axis.Offset.push_back(static_cast<std::int32_t>(axis.Weights.size()));
    }
    return axis;
}

std::uint8_t ClampByte(std::int32_t v)
{
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

struct TDrawArea {
    TPGRect Src;             // clipped source rectangle
    TPGRect Dst;             // destination rectangle as given
    std::int32_t X0, X1;     // visible destination columns [X0, X1)
    std::int32_t Y0, Y1;     // visible destination rows [Y0, Y1)
    double ExtentX, ExtentY; // the source pixels Src stands for (its sides, or a little less)
};

// Most of a shrinking destination row's source rows are wholly covered and share one weight:
// those are summed in 16 bits (no multiply) and weighted once. At most MaxRun rows of 255 fit.
constexpr std::int32_t MaxRun = 257;

std::int32_t EqualRun(const std::int32_t* w, const std::int32_t* end)
{
    std::int32_t run = 1;
    while (w + run < end && w[run] == w[0] && run < MaxRun && w[0] >= 0 && w[0] <= 0xFFFF)
        ++run;
    return run;
}

// sums += weight x row
void AddRow(std::vector<std::int32_t>& sums, const std::uint8_t* in, std::int32_t weight)
{
    std::int32_t* out = sums.data();
    const std::size_t n = sums.size();
    if (weight >= 0 && weight <= 0xFFFF) { // 16 x 16-bit products: the vector units' kind
        const auto w = static_cast<std::uint16_t>(weight);
        for (std::size_t i = 0; i < n; ++i)
            out[i] += w * static_cast<std::uint16_t>(in[i]);
    } else {
        for (std::size_t i = 0; i < n; ++i)
            out[i] += weight * in[i];
    }
}

// sums += weight x (rows first .. first + count - 1), the rows summed first
void AddRows(std::vector<std::int32_t>& sums, std::vector<std::uint16_t>& rowSum,
             const TPGPicture& src, std::int32_t first, std::int32_t count, std::size_t offset,
             std::int32_t weight)
{
    std::uint16_t* acc = rowSum.data();
    const std::size_t n = rowSum.size();
    const std::uint8_t* in = src.Row(first) + offset;
    for (std::size_t i = 0; i < n; ++i)
        acc[i] = in[i];
    for (std::int32_t k = 1; k < count; ++k) {
        in = src.Row(first + k) + offset;
        for (std::size_t i = 0; i < n; ++i)
            acc[i] = static_cast<std::uint16_t>(acc[i] + in[i]);
    }
    const auto w = static_cast<std::uint16_t>(weight); // EqualRun admits 16-bit weights only
    std::int32_t* out = sums.data();
    for (std::size_t i = 0; i < n; ++i)
        out[i] += w * acc[i];
}

// Resamples one row across: in holds the source columns from colFirst on (3 samples each), out
// gets 3 samples per visible destination column, each sum shifted right by shift. Bytes out are
// rounded and clamped; 32-bit sums out are kept for a second pass.
template <class In, class Out>
void Across(const TAxisWeights& cols, std::int32_t colFirst, const In* in, int shift, Out* out)
{
    const std::int32_t half = 1 << (shift - 1);
    for (std::size_t c = 0; c < cols.First.size(); ++c) {
        std::int32_t b = 0, g = 0, r = 0;
        const In* p = in + 3 * static_cast<std::size_t>(cols.First[c] - colFirst);
        for (std::int32_t k = cols.Offset[c]; k < cols.Offset[c + 1]; ++k, p += 3) {
            const std::int32_t w = cols.Weights[static_cast<std::size_t>(k)];
            b += w * p[0];
            g += w * p[1];
            r += w * p[2];
        }
        if constexpr (std::is_same_v<Out, std::uint8_t>) {
            *out++ = ClampByte((b + half) >> shift);
            *out++ = ClampByte((g + half) >> shift);
            *out++ = ClampByte((r + half) >> shift);
        } else {
            *out++ = b >> shift;
            *out++ = g >> shift;
            *out++ = r >> shift;
        }
    }
}

// Shrinking (or keeping) the height: the source rows of each destination row are summed first,
// then that one sum row is resampled across.
void DrawDownFirst(TPGPicture& dest, const TPGPicture& src, const TDrawArea& a,
                   const TAxisWeights& cols, const TAxisWeights& rows, std::int32_t colFirst,
                   std::size_t span)
{
    std::vector<std::int32_t> sums(span);
    std::vector<std::uint16_t> rowSum(span);
    const std::size_t offset = 3 * static_cast<std::size_t>(a.Src.Left + colFirst);
    for (std::int32_t y = a.Y0; y < a.Y1; ++y) {
        const std::size_t r = static_cast<std::size_t>(y - a.Y0);
        std::fill(sums.begin(), sums.end(), 0);
        const std::int32_t* w = rows.Weights.data() + rows.Offset[r];
        const std::int32_t* wEnd = rows.Weights.data() + rows.Offset[r + 1];
        for (std::int32_t srcY = a.Src.Top + rows.First[r]; w < wEnd;) {
            const std::int32_t run = EqualRun(w, wEnd);
            if (run == 1)
                AddRow(sums, src.Row(srcY) + offset, *w);
            else
                AddRows(sums, rowSum, src, srcY, run, offset, *w);
            srcY += run;
            w += run;
        }
        for (std::int32_t& s : sums)
            s >>= VerticalShift;
        Across(cols, colFirst, sums.data(), HorizontalShift,
               dest.Row(y) + 3 * static_cast<std::size_t>(a.X0));
    }
}

// Enlarging the height: each source row is resampled across once and kept while the destination
// rows that read it (at most the cubic's four taps) are combined from it.
void DrawAcrossFirst(TPGPicture& dest, const TPGPicture& src, const TDrawArea& a,
                     const TAxisWeights& cols, const TAxisWeights& rows, std::int32_t colFirst)
{
    constexpr int Slots = 4;
    const std::size_t width = 3 * cols.First.size();
    std::vector<std::int32_t> across[Slots];
    std::int32_t held[Slots] = {-1, -1, -1, -1}; // source row in each slot
    for (auto& slot : across)
        slot.resize(width);
    std::vector<std::int32_t> sums(width);
    const std::size_t offset = 3 * static_cast<std::size_t>(a.Src.Left + colFirst);
    for (std::int32_t y = a.Y0; y < a.Y1; ++y) {
        const std::size_t r = static_cast<std::size_t>(y - a.Y0);
        std::fill(sums.begin(), sums.end(), 0);
        for (std::int32_t k = rows.Offset[r]; k < rows.Offset[r + 1]; ++k) {
            const std::int32_t srcY = rows.First[r] + (k - rows.Offset[r]);
            std::vector<std::int32_t>& row = across[srcY % Slots];
            if (held[srcY % Slots] != srcY) {
                Across(cols, colFirst, src.Row(a.Src.Top + srcY) + offset, VerticalShift,
                       row.data());
                held[srcY % Slots] = srcY;
            }
            const std::int32_t w = rows.Weights[static_cast<std::size_t>(k)];
            for (std::size_t i = 0; i < width; ++i)
                sums[i] += w * row[i];
        }
        std::uint8_t* out = dest.Row(y) + 3 * static_cast<std::size_t>(a.X0);
        constexpr std::int32_t half = 1 << (HorizontalShift - 1);
        for (std::size_t i = 0; i < width; ++i)
            out[i] = ClampByte((sums[i] + half) >> HorizontalShift);
    }
}

void DrawPrecise(TPGPicture& dest, const TPGPicture& src, const TDrawArea& a)
{
    const TAxisWeights cols =
        BuildWeights(a.Src.Width(), a.ExtentX, a.Dst.Width(), a.X0 - a.Dst.Left, a.X1 - a.Dst.Left);
    const TAxisWeights rows =
        BuildWeights(a.Src.Height(), a.ExtentY, a.Dst.Height(), a.Y0 - a.Dst.Top, a.Y1 - a.Dst.Top);
    // Only the source columns that the visible destination columns read.
    const std::int32_t colFirst = cols.First.front();
    const std::int32_t colLast = cols.First.back() + (cols.Offset.back() - cols.Offset.end()[-2]);
    if (a.Dst.Height() > a.Src.Height())
        DrawAcrossFirst(dest, src, a, cols, rows, colFirst);
    else
        DrawDownFirst(dest, src, a, cols, rows, colFirst,
                      static_cast<std::size_t>(colLast - colFirst) * 3);
}

// The source index nearest to the centre of destination index i.
std::int32_t Nearest(std::int32_t i, std::int32_t srcLen, std::int32_t dstLen)
{
    return static_cast<std::int32_t>((2 * std::int64_t{i} + 1) * srcLen /
                                     (2 * std::int64_t{dstLen}));
}

void DrawFast(TPGPicture& dest, const TPGPicture& src, const TDrawArea& a)
{
    std::vector<std::size_t> srcOffset;
    for (std::int32_t x = a.X0; x < a.X1; ++x)
        srcOffset.push_back(
            3 * static_cast<std::size_t>(a.Src.Left +
                                         Nearest(x - a.Dst.Left, a.Src.Width(), a.Dst.Width())));
    for (std::int32_t y = a.Y0; y < a.Y1; ++y) {
        const std::uint8_t* in =
            src.Row(a.Src.Top + Nearest(y - a.Dst.Top, a.Src.Height(), a.Dst.Height()));
        std::uint8_t* out = dest.Row(y) + 3 * static_cast<std::size_t>(a.X0);
        for (const std::size_t offset : srcOffset) {
            *out++ = in[offset];
            *out++ = in[offset + 1];
            *out++ = in[offset + 2];
        }
    }
}

} // namespace

void TPGPicture::StretchDraw(const TPGRect& destRect, const TPGPicture& source,
                             const TPGRect& sourceRect)
{
    DrawArea(destRect, source, sourceRect, 0, 0);
}

void TPGPicture::StretchDrawReduced(const TPGRect& destRect, const TPGPicture& source,
                                    std::int32_t fullWidth, std::int32_t fullHeight, int denom)
{
    DrawArea(destRect, source, Bounds(0, 0, source.Width(), source.Height()),
             static_cast<double>(fullWidth) / denom, static_cast<double>(fullHeight) / denom);
}

void TPGPicture::DrawArea(const TPGRect& destRect, const TPGPicture& source,
                          const TPGRect& sourceRect, double extentX, double extentY)
{
    if (&source == this) { // drawing from itself: read from a copy
        const TPGPicture copy = source;
        DrawArea(destRect, copy, sourceRect, extentX, extentY);
        return;
    }
    TDrawArea a;
    a.Src = {std::clamp(sourceRect.Left, 0, source.Width()),
             std::clamp(sourceRect.Top, 0, source.Height()),
             std::clamp(sourceRect.Right, 0, source.Width()),
             std::clamp(sourceRect.Bottom, 0, source.Height())};
    a.Dst = destRect;
    a.X0 = std::max(destRect.Left, 0);
    a.X1 = std::min(destRect.Right, FWidth);
    a.Y0 = std::max(destRect.Top, 0);
    a.Y1 = std::min(destRect.Bottom, FHeight);
    // An extent is at most the source's side and more than one pixel short of it.
    a.ExtentX = extentX > a.Src.Width() - 1 && extentX < a.Src.Width() ? extentX : a.Src.Width();
    a.ExtentY = extentY > a.Src.Height() - 1 && extentY < a.Src.Height() ? extentY : a.Src.Height();
    // A destination wider or higher than int32 holds (sides far outside the picture) draws
    // nothing rather than overflow.
    const std::int64_t destWidth = std::int64_t{destRect.Right} - destRect.Left;
    const std::int64_t destHeight = std::int64_t{destRect.Bottom} - destRect.Top;
    if (a.Src.Width() <= 0 || a.Src.Height() <= 0 || a.X0 >= a.X1 || a.Y0 >= a.Y1 ||
        destWidth > INT32_MAX || destHeight > INT32_MAX)
        return;
    if (StretchMode == smFast)
        DrawFast(*this, source, a);
    else
        DrawPrecise(*this, source, a);
}
