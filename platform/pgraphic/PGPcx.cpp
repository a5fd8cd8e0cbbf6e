// PCX reader: 1-bit monochrome, 4-bit as four 1-bit planes (or one packed plane) with the
// header's 16-colour palette, 8-bit with the 256-colour palette at the end of the file (a grey
// ramp when it is missing), 24-bit as three 8-bit planes; RLE-coded or stored.
//
// Checks: sizes against the picture limits; bytes per line against the width; before allocating,
// the file must be long enough to hold the image at the coding's best ratio (stored: 1; RLE: a
// run of 63 bytes in 2), or with pgwaIgnore half of it, so that a short file keeps its rows
// (CheckDataCanFill).
// Runs: the coded data is one stream of scan lines, and a run may carry on from the end of one
// scan line into the next (many writers do this); a run that reaches past the last scan line
// ends the image there and its excess is dropped.
#include "PGPixels.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::size_t HeaderSize = 128;
constexpr std::size_t TailPaletteSize = 769; // marker 0x0C and 256 RGB entries
constexpr std::size_t BestRunRatio = 32;     // 63 bytes from 2, rounded up

struct TPcxHeader {
    int Version = 0;
    bool Rle = true;
    int Bits = 0, Planes = 0;
    std::int64_t Width = 0, Height = 0;
    std::size_t BytesPerLine = 0;
    TPGPalette Palette;
};

struct TPcxLayout {
    int Bits, Planes;
    const char* Description;
};

// The combinations this reader decodes.
constexpr TPcxLayout Layouts[] = {
    {1, 1, "Monochrome"},  {1, 4, "16 colours, planar"}, {4, 1, "16 colours"},
    {8, 1, "256 colours"}, {8, 3, "True colour"},
};

const TPcxLayout& LayoutOf(const TPcxHeader& h)
{
    for (const TPcxLayout& layout : Layouts) {
        if (layout.Bits == h.Bits && layout.Planes == h.Planes)
            return layout;
    }
    throw EReadError(ErrUnsupported);
}

TPGPalette HeaderPalette(TPGBytes data)
{
    TPGPalette palette;
    palette.Count = 16;
    for (unsigned i = 0; i < 16; ++i)
        palette.Colors[i] = {data[16 + 3 * i], data[17 + 3 * i], data[18 + 3 * i]};
    return palette;
}

TPGPalette TailPalette(TPGBytes data)
{
    if (data.size() < HeaderSize + TailPaletteSize || data[data.size() - TailPaletteSize] != 0x0C)
        return TPGPalette::Grey(256);
    const std::uint8_t* p = data.data() + data.size() - TailPaletteSize + 1;
    TPGPalette palette;
    palette.Count = 256;
    for (unsigned i = 0; i < 256; ++i, p += 3)
        palette.Colors[i] = {p[0], p[1], p[2]};
    return palette;
}

TPcxHeader ParseHeader(TPGBytes data)
{
    TPGCursor c(data);
    if (c.U8() != 0x0A)
        throw EReadError(ErrBadHeader);
    TPcxHeader h;
    h.Version = c.U8();
    const std::uint8_t encoding = c.U8();
    if (encoding > 1)
        throw EReadError(ErrBadHeader);
    h.Rle = encoding == 1;
    h.Bits = c.U8();
    const std::int64_t xMin = c.U16LE(), yMin = c.U16LE(), xMax = c.U16LE(), yMax = c.U16LE();
    c.Seek(65);
    h.Planes = c.U8();
    h.BytesPerLine = c.U16LE();
    c.Seek(HeaderSize);
    h.Width = xMax - xMin + 1;
    h.Height = yMax - yMin + 1;
    CheckImageSize(h.Width, h.Height);
    const TPcxLayout& layout = LayoutOf(h);
    if (h.BytesPerLine < (static_cast<std::size_t>(h.Width) * layout.Bits + 7) / 8)
        throw EReadError(ErrBadHeader);
    if (h.Bits == 1 && h.Planes == 1)
        h.Palette = TPGPalette::Grey(2);
    else if (h.Bits == 8 && h.Planes == 1)
        h.Palette = TailPalette(data);
    else if (h.Planes != 3)
        h.Palette = HeaderPalette(data);
    return h;
}

// Decodes the next scan line (all planes) into line; throws EPGTruncated at the end of the data.
class TPcxDecoder {
public:
    TPcxDecoder(TPGBytes data, bool rle) : FCursor(data, HeaderSize), FRle(rle) {}
    void NextLine(std::vector<std::uint8_t>& line)
    {
        std::size_t filled = 0;
        while (filled < line.size()) {
            if (FRun == 0) {
                const std::uint8_t b = FCursor.U8();
                if (!FRle || b < 0xC0) { // a literal byte
                    line[filled++] = b;
                    continue;
                }
                FRun = b & 0x3Fu; // 0xC0 is an empty run
                FValue = FCursor.U8();
                continue;
            }
            const std::size_t n = std::min<std::size_t>(FRun, line.size() - filled);
            std::fill_n(line.begin() + static_cast<std::ptrdiff_t>(filled), n, FValue);
            filled += n;
            FRun -= static_cast<unsigned>(n);
        }
    }

private:
    TPGCursor FCursor;
    bool FRle;
    unsigned FRun = 0; // bytes of the current run still to give
    std::uint8_t FValue = 0;
};

void ConvertLine(const TPcxHeader& h, const std::vector<std::uint8_t>& line, std::uint8_t* out)
{
    const auto width = static_cast<std::int32_t>(h.Width);
    const std::uint8_t* planes[4] = {};
    for (int p = 0; p < h.Planes; ++p)
        planes[p] = line.data() + static_cast<std::size_t>(p) * h.BytesPerLine;
    for (std::int32_t x = 0; x < width; ++x, out += 3) {
        if (h.Planes == 3) {
            PutRgb(out, planes[0][x], planes[1][x], planes[2][x]);
        } else if (h.Planes == 4) {
            unsigned index = 0;
            for (int p = 0; p < 4; ++p)
                index |= PackedIndex(planes[p], x, 1) << p;
            h.Palette.Put(out, index);
        } else {
            h.Palette.Put(out, PackedIndex(planes[0], x, h.Bits));
        }
    }
}

} // namespace

void LoadPcx(TPGBytes data, TPGPicture& picture, const TPGLoadOptions& options)
{
    const TPcxHeader h = ParseHeader(data);
    const auto lineBytes = checked_mul(h.BytesPerLine, h.Planes);
    const auto imageBytes = checked_mul(*lineBytes, h.Height);
    if (!imageBytes)
        throw EReadError(ErrTooLarge);
    const std::uint64_t coded = data.size() - HeaderSize;
    CheckDataCanFill(h.Rle ? coded * BestRunRatio : coded, *imageBytes, options);
    picture.SetSize(static_cast<std::int32_t>(h.Width), static_cast<std::int32_t>(h.Height));
    std::vector<std::uint8_t> line(*lineBytes);
    TPcxDecoder decoder(data, h.Rle);
    std::int32_t y = 0;
    DecodeTolerant(
        options,
        [&] {
            for (; y < picture.Height(); ++y) {
                decoder.NextLine(line);
                ConvertLine(h, line, picture.Row(y));
            }
        },
        [&] { picture.ClearRows(y, picture.Height()); });
}

TPGHeaderInfo PcxInfo(TPGBytes data)
{
    const TPcxHeader h = ParseHeader(data);
    TPGHeaderInfo info;
    info.FormatName = "PCX";
    info.Description = LayoutOf(h).Description;
    info.Details = "Version " + std::to_string(h.Version) + (h.Rle ? ", RLE" : ", uncompressed");
    info.ImageWidth = static_cast<std::int32_t>(h.Width);
    info.ImageHeight = static_cast<std::int32_t>(h.Height);
    info.BitsPerPixel = h.Bits * h.Planes;
    info.ColorsText = ColorsTextForBits(info.BitsPerPixel);
    info.ImageCount = 1;
    return info;
}
