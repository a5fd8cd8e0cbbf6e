/*
 * Encodes an RGBA image as a PCX file in memory, as black and white, 16 colours, 256 colours or
 * three 8-bit colour planes. EncodePcx checks the layout, builds a palette where one is needed and
 * fills the 128-byte header. ScanLine then lays out the planes of each row, which are stored
 * plainly or run-length coded. A 256-colour palette goes to the very end of the file.
 */
#include "PcxWriter.h"

#include "SysUtils.h"

namespace {

// Writes low byte first into existing bytes, so out must already reach at + 2.
void Put16(std::vector<std::uint8_t>& out, std::size_t at, unsigned v)
{
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// The scan line of row y: every plane, each bytesPerLine long.
std::vector<std::uint8_t> ScanLine(const TRgbaImage& image, const TIndexedImage& indexed, int y,
                                   const TPcxWriteOptions& o, std::size_t bytesPerLine)
{
    std::vector<std::uint8_t> line(bytesPerLine * static_cast<std::size_t>(o.Planes), 0);
    for (int x = 0; x < image.Width; ++x) {
        const TRgba& p = image.At(x, y);
        if (o.Planes == 3) {
            // The line holds all red bytes, then all green, then all blue: with 4 bytes per line,
            // pixel 2 goes to positions 2, 6 and 10.
            for (int c = 0; c < 3; ++c)
                line[c * bytesPerLine + static_cast<std::size_t>(x)] =
                    p[static_cast<std::size_t>(c)];
            continue;
        }
        // Black and white needs no palette: the red channel alone decides, and values above 127
        // become 1.
        unsigned index = o.Bits == 1 && o.Planes == 1
                             ? (p[0] > 127 ? 1u : 0u)
                             : indexed.Indexes[static_cast<std::size_t>(y) * image.Width + x];
        if (o.Planes == 4) {
            // Each plane takes one bit of the index. Index 5 at x = 9 sets bit 0x40 in the second
            // byte of planes 0 and 2.
            for (int plane = 0; plane < 4; ++plane)
                if (index >> plane & 1)
                    line[plane * bytesPerLine + static_cast<std::size_t>(x) / 8] |=
                        static_cast<std::uint8_t>(0x80 >> (x % 8));
        } else {
            const std::size_t bit = static_cast<std::size_t>(x) * o.Bits;
            line[bit / 8] |= static_cast<std::uint8_t>(index << (8 - o.Bits - bit % 8));
        }
    }
    return line;
}

void EncodeRle(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& data)
{
    for (std::size_t i = 0; i < data.size();) {
        std::size_t run = 1;
        // The count has six bits beside the 0xC0 mark, so a run ends at 63: 70 zeros become FF 00
        // C7 00.
        while (i + run < data.size() && run < 63 && data[i + run] == data[i])
            ++run;
        // A single byte of 0xC0 or more would be read as a count, so it gets a count of 1 in
        // front: C5 is written as C1 C5.
        if (run > 1 || data[i] >= 0xC0)
            out.push_back(static_cast<std::uint8_t>(0xC0 | run));
        out.push_back(data[i]);
        i += run;
    }
}

} // namespace

std::vector<std::uint8_t> EncodePcx(const TRgbaImage& image, const TPcxWriteOptions& o)
{
    const bool valid = (o.Bits == 1 && (o.Planes == 1 || o.Planes == 4)) ||
                       (o.Bits == 4 && o.Planes == 1) ||
                       (o.Bits == 8 && (o.Planes == 1 || o.Planes == 3));
    if (!valid)
        throw EFileError("Unsupported PCX layout");
    const bool indexedLayout = o.Planes != 3 && !(o.Bits == 1 && o.Planes == 1);
    const std::size_t colours = o.Bits == 8 ? 256 : 16;
    const TIndexedImage indexed = indexedLayout ? IndexColours(image, colours) : TIndexedImage{};
    std::size_t bytesPerLine = (static_cast<std::size_t>(image.Width) * o.Bits + 7) / 8;
    // A width of 17 at 1 bit needs 3 bytes and is stored in 4.
    bytesPerLine += bytesPerLine % 2; // even, as the format asks

    std::vector<std::uint8_t> out(128, 0);
    out[0] = 0x0A;
    out[1] = 5;
    out[2] = o.Rle ? 1 : 0;
    out[3] = static_cast<std::uint8_t>(o.Bits);
    Put16(out, 8, static_cast<unsigned>(image.Width - 1));
    Put16(out, 10, static_cast<unsigned>(image.Height - 1));
    Put16(out, 12, 72);
    Put16(out, 14, 72);
    // Up to 16 colours fit into header bytes 16 to 63; a larger palette goes behind the pixels.
    if (indexedLayout && colours == 16)
        for (std::size_t i = 0; i < indexed.Palette.size(); ++i)
            for (std::size_t c = 0; c < 3; ++c)
                out[16 + 3 * i + c] = indexed.Palette[i][c];
    out[65] = static_cast<std::uint8_t>(o.Planes);
    Put16(out, 66, static_cast<unsigned>(bytesPerLine));
    Put16(out, 68, 1);

    std::vector<std::uint8_t> all;
    for (int y = 0; y < image.Height; ++y) {
        const std::vector<std::uint8_t> line = ScanLine(image, indexed, y, o, bytesPerLine);
        if (o.Rle && !o.RunsAcrossLines)
            EncodeRle(out, line);
        else
            all.insert(all.end(), line.begin(), line.end());
    }
    // Coding all lines in one go lets a run continue from one line into the next, whereas coding
    // each line by itself ends it there.
    if (o.Rle && o.RunsAcrossLines)
        EncodeRle(out, all);
    else if (!o.Rle)
        out.insert(out.end(), all.begin(), all.end());
    if (indexedLayout && colours == 256) {
        // Readers look for this marker 769 bytes before the end of the file, so all 256 entries
        // are written, unused ones as black, and nothing may follow them.
        out.push_back(0x0C);
        for (std::size_t i = 0; i < 256; ++i)
            for (std::size_t c = 0; c < 3; ++c)
                out.push_back(i < indexed.Palette.size() ? indexed.Palette[i][c] : 0);
    }
    return out;
}
