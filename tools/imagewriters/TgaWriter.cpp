/*
 * Encodes an RGBA image as a TGA file in memory, with palette, true-colour or grey pixels, stored
 * or run-length coded. EncodeTga checks the options, indexes the colours if a palette is wanted,
 * and writes the header and colour map. PixelValues then lists each pixel's bytes in file order,
 * and that list is either copied out or packed by EncodeRle. Because the flips are settled before
 * packing, the run-length step needs to know nothing of rows or direction.
 */
#include "TgaWriter.h"

#include "SysUtils.h"

#include <algorithm>
#include <initializer_list>

namespace {

// TGA stores 16-bit numbers low byte first.
void Put16(std::vector<std::uint8_t>& out, unsigned v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutColour(std::vector<std::uint8_t>& out, const TRgba& p, int bits)
{
    // Depths 15 and 16 share one layout, five bits a channel with red highest and the top bit 0:
    // (255, 128, 0) becomes 31 << 10 | 16 << 5 = 0x7E00.
    if (bits <= 16) {
        Put16(out, unsigned(p[0] >> 3) << 10 | unsigned(p[1] >> 3) << 5 | unsigned(p[2] >> 3));
        return;
    }
    out.insert(out.end(), {p[2], p[1], p[0]});
    if (bits == 32)
        out.push_back(p[3]);
}

// The file's pixel values in file order (rows from the origin, pixels from its side).
std::vector<std::vector<std::uint8_t>>
PixelValues(const TRgbaImage& image, const TIndexedImage& indexed, const TTgaWriteOptions& o)
{
    // The low three bits give the pixel kind and bit 3 marks run-length coding, so type 10 is kind
    // 2, coded.
    const int kind = o.Type & 7;
    std::vector<std::vector<std::uint8_t>> values;
    for (int r = 0; r < image.Height; ++r) {
        const int y = o.TopDown ? r : image.Height - 1 - r;
        for (int c = 0; c < image.Width; ++c) {
            const int x = o.RightToLeft ? image.Width - 1 - c : c;
            const TRgba& p = image.At(x, y);
            std::vector<std::uint8_t> v;
            // The index is looked up by image position, not file position, since Indexes runs from
            // the top left whatever the flips.
            if (kind == 1)
                v.push_back(indexed.Indexes[static_cast<std::size_t>(y) * image.Width + x]);
            else if (kind == 3) {
                v.push_back(p[0]);
                if (o.Depth == 16)
                    v.push_back(p[3]);
            } else
                PutColour(v, p, o.Depth);
            values.push_back(std::move(v));
        }
    }
    return values;
}

// Splits the values into run and raw packets. The list is flat, so a packet may cross from one row
// into the next.
void EncodeRle(std::vector<std::uint8_t>& out, const std::vector<std::vector<std::uint8_t>>& values,
               int packetMax)
{
    for (std::size_t i = 0; i < values.size();) {
        std::size_t run = 1;
        while (i + run < values.size() && run < std::size_t(packetMax) &&
               values[i + run] == values[i])
            ++run;
        if (run > 1) {
            // The high bit marks a run and the rest holds the count less one: five equal pixels
            // give 0x84 and the value once.
            out.push_back(static_cast<std::uint8_t>(0x80 | (run - 1)));
            out.insert(out.end(), values[i].begin(), values[i].end());
            i += run;
            continue;
        }
        std::size_t raw = 1; // up to the next pair of equal values
        // Stops before a pair so that it can start a run: A B C C gives a raw packet of two and a
        // run of two. The last value has no successor and joins the raw packet.
        while (i + raw < values.size() && raw < std::size_t(packetMax) &&
               !(i + raw + 1 < values.size() && values[i + raw] == values[i + raw + 1]))
            ++raw;
        out.push_back(static_cast<std::uint8_t>(raw - 1));
        for (std::size_t k = 0; k < raw; ++k)
            out.insert(out.end(), values[i + k].begin(), values[i + k].end());
        i += raw;
    }
}

bool DepthValid(int kind, const TTgaWriteOptions& o)
{
    auto oneOf = [](int v, std::initializer_list<int> allowed) {
        return std::find(allowed.begin(), allowed.end(), v) != allowed.end();
    };
    // Palette pixels are always 8-bit indexes, so the map entry size is checked here and Depth is
    // not used.
    if (kind == 1)
        return oneOf(o.MapEntryBits, {15, 16, 24, 32});
    if (kind == 3)
        return oneOf(o.Depth, {8, 16});
    return oneOf(o.Depth, {15, 16, 24, 32});
}

} // namespace

std::vector<std::uint8_t> EncodeTga(const TRgbaImage& image, const TTgaWriteOptions& o)
{
    const int kind = o.Type & 7;
    // The mask leaves types 1, 2, 3, 9, 10 and 11. Packets stop at 128 because the count less one
    // has seven bits.
    if (kind < 1 || kind > 3 || (o.Type & ~0xB) != 0 || !DepthValid(kind, o) ||
        o.RlePacketMax < 1 || o.RlePacketMax > 128)
        throw EFileError("Unsupported TGA options");
    // Index bytes allow 256 colours at most; a palette image with more makes IndexColours throw.
    const TIndexedImage indexed = kind == 1 ? IndexColours(image, 256) : TIndexedImage{};
    const bool alpha = (kind == 2 && o.Depth == 32) || (kind == 3 && o.Depth == 16) ||
                       (kind == 1 && o.MapEntryBits == 32);
    // Starts the 18-byte header: no id field, whether a colour map follows, and the image type.
    std::vector<std::uint8_t> out = {0, static_cast<std::uint8_t>(kind == 1),
                                     static_cast<std::uint8_t>(o.Type)};
    Put16(out, 0);
    Put16(out, static_cast<unsigned>(indexed.Palette.size()));
    out.push_back(static_cast<std::uint8_t>(kind == 1 ? o.MapEntryBits : 0));
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<unsigned>(image.Width));
    Put16(out, static_cast<unsigned>(image.Height));
    out.push_back(static_cast<std::uint8_t>(kind == 1 ? 8 : o.Depth));
    // The low bits state 8 alpha bits, 0x10 a right-hand origin and 0x20 a top origin. These flags
    // must agree with the order PixelValues uses, or the image reads back flipped.
    out.push_back(static_cast<std::uint8_t>((alpha ? 8 : 0) | (o.RightToLeft ? 0x10 : 0) |
                                            (o.TopDown ? 0x20 : 0)));
    // The palette is empty for the other kinds, so nothing is written for them.
    for (const TRgba& c : indexed.Palette)
        PutColour(out, c, o.MapEntryBits);
    const auto values = PixelValues(image, indexed, o);
    if (o.Type & 8)
        EncodeRle(out, values, o.RlePacketMax);
    else
        for (const auto& v : values)
            out.insert(out.end(), v.begin(), v.end());
    return out;
}
