/*
 * Turns an RGBA image into the bytes of a BMP file, or of a packed DIB without the file header.
 * EncodeBmp first rejects option sets it does not write, then reduces the image to palette indexes
 * when a pixel has 8 bits or fewer. The pixel data is built before the headers, because they store
 * its size. Headers, palette and pixels are joined at the end, with multi-byte numbers stored low
 * byte first.
 */
#include "BmpWriter.h"

#include "SysUtils.h"

namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// One row of indexes as RLE: runs of one index (RLE4: of one nibble) up to 255 long, then
// end of line.
void EncodeRleRow(std::vector<std::uint8_t>& out, const std::uint8_t* indexes, int width, bool rle4)
{
    // Each run becomes a count and a value: indexes 5 5 5 7 give 3 5 1 7, then 0 0. The count is
    // one byte, so a run of 300 is split into 255 and 45.
    for (int x = 0; x < width;) {
        int run = 1;
        while (x + run < width && run < 255 && indexes[x + run] == indexes[x])
            ++run;
        out.push_back(static_cast<std::uint8_t>(run));
        // An RLE4 run alternates between the two nibbles of its value byte, so a run of one colour
        // needs the index in both: 3 becomes 0x33.
        out.push_back(rle4 ? static_cast<std::uint8_t>(indexes[x] << 4 | indexes[x]) : indexes[x]);
        x += run;
    }
    out.push_back(0);
    out.push_back(0);
}

std::vector<std::uint8_t> PixelRow(const TRgbaImage& image, const TIndexedImage& indexed, int y,
                                   const TBmpWriteOptions& o)
{
    std::vector<std::uint8_t> row;
    // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 *
    // 4 = 12 bytes, 9 of data and 3 of padding.
    const std::size_t stride = (static_cast<std::size_t>(image.Width) * o.Bits + 31) / 32 * 4;
    row.reserve(stride);
    if (o.Bits <= 8) {
        const std::uint8_t* idx =
            indexed.Indexes.data() + static_cast<std::size_t>(y) * image.Width;
        row.assign(stride, 0);
        for (int x = 0; x < image.Width; ++x) {
            const std::size_t bit = static_cast<std::size_t>(x) * o.Bits;
            // The leftmost pixel takes the highest bits. With 4 bits, x = 0 is shifted by 4 and x
            // = 1 by 0. The row starts zeroed because the pixels are merged in with OR.
            row[bit / 8] |= static_cast<std::uint8_t>(idx[x] << (8 - o.Bits - bit % 8));
        }
        return row;
    }
    for (int x = 0; x < image.Width; ++x) {
        const TRgba& p = image.At(x, y);
        if (o.Bits == 16) {
            // The low bits of each channel are dropped to leave 5 or 6, so 255 becomes 31 or 63.
            const std::uint32_t v = o.Rgb565 ? (p[0] >> 3) << 11 | (p[1] >> 2) << 5 | p[2] >> 3
                                             : (p[0] >> 3) << 10 | (p[1] >> 3) << 5 | p[2] >> 3;
            Put16(row, v);
        } else {
            // BMP stores blue first, so red and blue change places.
            row.insert(row.end(), {p[2], p[1], p[0]});
            if (o.Bits == 32)
                row.push_back(o.Alpha ? p[3] : 0);
        }
    }
    row.resize(stride, 0);
    return row;
}

} // namespace

std::vector<std::uint8_t> EncodeBmp(const TRgbaImage& image, const TBmpWriteOptions& o)
{
    const bool validBits = o.Bits == 1 || o.Bits == 2 || o.Bits == 4 || o.Bits == 8 ||
                           o.Bits == 16 || o.Bits == 24 || o.Bits == 32;
    // RLE is defined for 4 and 8 bits only, and the 12-byte header has no compression field in
    // which to announce it or bit fields.
    if (!validBits || (o.Rle && o.Bits != 4 && o.Bits != 8) ||
        (o.Os2 && (o.Bits == 16 || o.Bits == 32 || o.Rle)))
        throw EFileError("Unsupported BMP options");
    // Above 8 bits this stays empty, so its palette size of 0 goes into the header and the palette
    // loop writes nothing.
    const TIndexedImage indexed =
        o.Bits <= 8 ? IndexColours(image, std::size_t{1} << o.Bits) : TIndexedImage{};
    const bool masks = o.Bits == 16 ? o.Rgb565 : o.Bits == 32 && o.Alpha;
    // 32-bit alpha needs the 108-byte header, which has room for a fourth mask. For 5-6-5 alone
    // the 40-byte header stays and three masks follow it.
    const std::uint32_t headerSize = o.Os2 ? 12 : masks && o.Alpha ? 108 : 40;
    const std::uint32_t compression = o.Rle ? (o.Bits == 8 ? 1 : 2) : masks ? 3 : 0;

    std::vector<std::uint8_t> pixels;
    for (int r = 0; r < image.Height; ++r) {
        // BMP rows normally run from the bottom up, so the first row written is the image's last.
        const int y = o.TopDown ? r : image.Height - 1 - r;
        if (o.Rle)
            EncodeRleRow(pixels, indexed.Indexes.data() + static_cast<std::size_t>(y) * image.Width,
                         image.Width, o.Bits == 4);
        else {
            const std::vector<std::uint8_t> row = PixelRow(image, indexed, y, o);
            pixels.insert(pixels.end(), row.begin(), row.end());
        }
    }
    if (o.Rle) { // end of bitmap
        pixels.push_back(0);
        pixels.push_back(1);
    }

    std::vector<std::uint8_t> dib;
    Put32(dib, headerSize);
    if (o.Os2) {
        Put16(dib, static_cast<std::uint32_t>(image.Width));
        Put16(dib, static_cast<std::uint32_t>(image.Height));
        Put16(dib, 1);
        Put16(dib, static_cast<std::uint32_t>(o.Bits));
    } else {
        Put32(dib, static_cast<std::uint32_t>(image.Width));
        // A negative height is how the format marks rows stored top first.
        Put32(dib, static_cast<std::uint32_t>(o.TopDown ? -image.Height : image.Height));
        Put16(dib, 1);
        Put16(dib, static_cast<std::uint32_t>(o.Bits));
        Put32(dib, compression);
        Put32(dib, static_cast<std::uint32_t>(pixels.size()));
        Put32(dib, 2835); // 72 dpi
        Put32(dib, 2835);
        Put32(dib, static_cast<std::uint32_t>(indexed.Palette.size()));
        Put32(dib, 0);
        if (masks) { // in a 4.x header, or after a 3.x header
            const bool wide = o.Bits == 32;
            Put32(dib, wide ? 0xFF0000 : 0xF800);
            Put32(dib, wide ? 0xFF00 : 0x07E0);
            Put32(dib, wide ? 0xFF : 0x001F);
            if (headerSize == 108) {
                Put32(dib, 0xFF000000u);
                // The 40 header bytes and four masks make 56; zeros fill the remaining fields up
                // to 108.
                dib.resize(headerSize, 0);
            }
        }
    }
    for (const TRgba& c : indexed.Palette) {
        dib.insert(dib.end(), {c[2], c[1], c[0]});
        if (!o.Os2)
            dib.push_back(0);
    }
    if (o.Os2) // an OS/2 1.x palette always has 2^bits entries
        dib.resize(dib.size() + 3 * ((std::size_t{1} << o.Bits) - indexed.Palette.size()), 0);

    std::vector<std::uint8_t> out;
    if (o.FileHeader) {
        // At this point dib also holds the masks and the palette, so the offset covers them. A
        // plain 24-bit Windows bitmap gives 14 + 40 = 54.
        const std::size_t offset = 14 + dib.size();
        out.insert(out.end(), {'B', 'M'});
        Put32(out, static_cast<std::uint32_t>(offset + pixels.size()));
        Put32(out, 0);
        Put32(out, static_cast<std::uint32_t>(offset));
    }
    out.insert(out.end(), dib.begin(), dib.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}
