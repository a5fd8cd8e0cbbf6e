// BMP, DIB and RLE reader: Windows (3.x, 4.x, 5.x) and OS/2 (1.x, 2.x) headers, with or without
// the 14-byte file header (a packed DIB). 1, 2, 4 and 8-bit palettes; 16 bits as 5-5-5 or by bit
// fields (5-6-5 and others); 24 bits; 32 bits as B-G-R-x or by bit fields, with an alpha mask
// composited over the background colour (unless DropAlpha); bottom-up and top-down rows; RLE8 and
// RLE4.
//
// Checks: sizes against the picture limits; before allocating, uncompressed pixel data against
// the file's length (stored rows: best ratio 1; with pgwaIgnore half the rows must be there);
// palette indexes against the palette the file holds (ErrBadIndex); non-contiguous bit masks are
// rejected. RLE: pixels of a run or literal that reach past the end of a row are dropped (rows end
// only with an end-of-line code, never by wrapping); a delta or end-of-line past the last row ends
// the image. Pixels that the stream never sets keep the background colour. As end-of-line, delta
// and end-of-bitmap codes leave pixels unset, a stream of a few bytes can declare any size: a
// picture above SparseFloorBytes is refused before allocating unless its stream sets at least
// half of its pixels (the share CheckDataCanFill asks of loads that ignore warnings, asked of
// every load here: a stream that leaves pixels unset is valid, not damaged). Smaller sparse
// pictures (sprites, icons, masks) load as they stand.
#include "PGPixels.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

enum : std::uint32_t {
    BiRgb = 0,
    BiRle8 = 1,
    BiRle4 = 2,
    BiBitfields = 3,
    BiJpeg = 4,
    BiPng = 5,
    BiAlphaBitfields = 6,
};

constexpr std::size_t FileHeaderSize = 14;
constexpr std::uint64_t SparseFloorBytes = std::uint64_t{16} << 20; // of the 24-bit picture

// One channel of a bit-field pixel; Max 0 when the channel is absent.
struct TChannelMask {
    std::uint32_t Mask = 0;
    int Shift = 0;
    std::uint32_t Max = 0;

    explicit TChannelMask(std::uint32_t mask = 0) : Mask(mask)
    {
        if (mask == 0)
            return;
        Shift = std::countr_zero(mask);
        Max = mask >> Shift;
        if ((Max & (Max + 1)) != 0)
            throw EReadError(ErrBadHeader); // bits of a channel must be contiguous
    }
    std::uint8_t Get(std::uint32_t pixel, std::uint8_t absent) const
    {
        return Max ? ScaleToByte((pixel & Mask) >> Shift, Max) : absent;
    }
};

struct TBmpHeader {
    std::uint32_t HeaderSize = 0;
    bool Os2 = false;
    std::int64_t Width = 0, Height = 0;
    bool TopDown = false;
    int Bits = 0;
    std::uint32_t Compression = BiRgb;
    TChannelMask Red, Green, Blue, Alpha;
    TPGPalette Palette;
    std::size_t PixelOffset = 0;
};

std::uint32_t FieldLE(TPGBytes header, std::size_t offset, int bytes)
{
    if (offset + static_cast<std::size_t>(bytes) > header.size())
        return 0; // field beyond a short (OS/2 2.x) header
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | header[offset + static_cast<std::size_t>(i)];
    return value;
}

bool IsWindowsHeaderSize(std::uint32_t size)
{
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

bool ValidBitsAndCompression(int bits, std::uint32_t compression)
{
    switch (compression) {
    case BiRgb:
        return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 ||
               bits == 32;
    case BiRle8:
        return bits == 8;
    case BiRle4:
        return bits == 4;
    case BiBitfields:
    case BiAlphaBitfields:
        return bits == 16 || bits == 32;
    default:
        return false;
    }
}

void SetMasks(TBmpHeader& h, const std::uint32_t (&masks)[4])
{
    h.Red = TChannelMask(masks[0]);
    h.Green = TChannelMask(masks[1]);
    h.Blue = TChannelMask(masks[2]);
    h.Alpha = TChannelMask(masks[3]);
}

void ReadMasks(TBmpHeader& h, TPGBytes data, TPGBytes header, std::size_t& afterHeader)
{
    if (h.Compression != BiBitfields && h.Compression != BiAlphaBitfields) {
        // Without bit fields, 16 bits are 5-5-5 and 32 bits B-G-R-x.
        if (h.Bits == 16)
            SetMasks(h, {0x7C00, 0x03E0, 0x001F, 0});
        else if (h.Bits == 32)
            SetMasks(h, {0xFF0000, 0xFF00, 0xFF, 0});
        return;
    }
    const int count = h.Compression == BiAlphaBitfields ? 4 : 3;
    std::uint32_t masks[4] = {};
    if (h.HeaderSize >= 52) { // masks are part of the header (alpha from 56 bytes on)
        for (int i = 0; i < 4; ++i)
            masks[i] = FieldLE(header, 40 + 4 * static_cast<std::size_t>(i), 4);
    } else { // masks follow a 40-byte header
        TPGCursor c(data, afterHeader);
        for (int i = 0; i < count; ++i)
            masks[i] = c.U32LE();
        afterHeader = c.Pos();
    }
    SetMasks(h, masks);
}

void ReadPalette(TBmpHeader& h, TPGBytes data, std::uint32_t colorsUsed, std::size_t start,
                 std::size_t end)
{
    const std::size_t entrySize = h.HeaderSize == 12 ? 3 : 4;
    const unsigned full = 1u << h.Bits;
    unsigned count = colorsUsed == 0 || colorsUsed > full ? full : colorsUsed;
    // A palette never reaches into the pixels; OS/2 files often declare none and hold fewer.
    if (end > start)
        count = std::min<std::size_t>(count, (end - start) / entrySize);
    TPGCursor c(data, start);
    for (unsigned i = 0; i < count; ++i) {
        const TPGBytes entry = c.Bytes(entrySize);
        h.Palette.Colors[i] = {entry[2], entry[1], entry[0]};
    }
    h.Palette.Count = count;
}

TBmpHeader ParseHeader(TPGBytes data)
{
    TPGCursor c(data);
    std::size_t base = 0, declaredOffset = 0;
    if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M') {
        c.Skip(10);
        declaredOffset = c.U32LE();
        base = FileHeaderSize;
    }
    TBmpHeader h;
    h.HeaderSize = c.U32LE();
    if (h.HeaderSize != 12 && !(h.HeaderSize >= 16 && h.HeaderSize <= 64) &&
        !IsWindowsHeaderSize(h.HeaderSize))
        throw EReadError(ErrBadHeader);
    c.Seek(base);
    const TPGBytes header = c.Bytes(h.HeaderSize);
    std::size_t afterHeader = c.Pos();
    h.Os2 = !IsWindowsHeaderSize(h.HeaderSize);
    std::uint32_t colorsUsed = 0;
    if (h.HeaderSize == 12) {
        h.Width = FieldLE(header, 4, 2);
        h.Height = FieldLE(header, 6, 2);
        h.Bits = static_cast<int>(FieldLE(header, 10, 2));
    } else {
        h.Width = static_cast<std::int32_t>(FieldLE(header, 4, 4));
        h.Height = static_cast<std::int32_t>(FieldLE(header, 8, 4));
        h.Bits = static_cast<int>(FieldLE(header, 14, 2));
        h.Compression = FieldLE(header, 16, 4);
        colorsUsed = FieldLE(header, 32, 4);
    }
    if (h.Height < 0) {
        h.TopDown = true;
        h.Height = -h.Height;
    }
    // OS/2 2.x uses 3 and 4 for its own Huffman and RLE24 codings, which this reader lacks.
    if (!ValidBitsAndCompression(h.Bits, h.Compression) || (h.Os2 && h.Compression >= BiBitfields))
        throw EReadError(ErrUnsupported);
    ReadMasks(h, data, header, afterHeader);
    if (h.Bits <= 8)
        ReadPalette(h, data, colorsUsed, afterHeader, declaredOffset);
    const std::size_t paletteEnd =
        afterHeader + h.Palette.Count * (h.HeaderSize == 12 ? std::size_t{3} : std::size_t{4});
    h.PixelOffset = declaredOffset != 0 ? declaredOffset : paletteEnd;
    if (h.PixelOffset > data.size())
        throw EPGTruncated();
    return h;
}

std::uint8_t* PictureRow(TPGPicture& picture, const TBmpHeader& h, std::int64_t fileRow)
{
    return picture.Row(static_cast<std::int32_t>(h.TopDown ? fileRow : h.Height - 1 - fileRow));
}

void ConvertRow(const TBmpHeader& h, const std::uint8_t* in, std::uint8_t* out,
                const TPGColor& background)
{
    const auto width = static_cast<std::int32_t>(h.Width);
    if (h.Bits == 24) {
        std::memcpy(out, in, 3 * static_cast<std::size_t>(width));
    } else if (h.Bits == 8) {
        for (std::int32_t x = 0; x < width; ++x)
            h.Palette.Put(out + 3 * x, in[x]);
    } else if (h.Bits < 8) {
        for (std::int32_t x = 0; x < width; ++x)
            h.Palette.Put(out + 3 * x, PackedIndex(in, x, h.Bits));
    } else {
        const int bytes = h.Bits / 8;
        for (std::int32_t x = 0; x < width; ++x, in += bytes, out += 3) {
            std::uint32_t v = 0;
            for (int i = bytes - 1; i >= 0; --i)
                v = v << 8 | in[i];
            const std::uint8_t a = h.Alpha.Get(v, 255);
            PutRgb(out, CompositeOver(h.Red.Get(v, 0), a, background.R),
                   CompositeOver(h.Green.Get(v, 0), a, background.G),
                   CompositeOver(h.Blue.Get(v, 0), a, background.B));
        }
    }
}

void LoadUncompressed(const TBmpHeader& h, TPGBytes data, TPGPicture& picture,
                      const TPGLoadOptions& options)
{
    const auto rowBits = checked_mul(h.Width, h.Bits);
    if (!rowBits)
        throw EReadError(ErrTooLarge);
    const std::size_t stride = (*rowBits + 31) / 32 * 4;
    const std::size_t available = data.size() - h.PixelOffset;
    const std::int64_t rows = std::min<std::int64_t>(h.Height, available / stride);
    CheckDataCanFill(static_cast<std::uint64_t>(rows), static_cast<std::uint64_t>(h.Height),
                     options);
    picture.SetSize(static_cast<std::int32_t>(h.Width), static_cast<std::int32_t>(h.Height));
    const std::uint8_t* in = data.data() + h.PixelOffset;
    for (std::int64_t r = 0; r < rows; ++r, in += stride)
        ConvertRow(h, in, PictureRow(picture, h, r), picture.BackgroundColor);
    const auto missing = static_cast<std::int32_t>(h.Height - rows);
    if (h.TopDown)
        picture.ClearRows(picture.Height() - missing, picture.Height());
    else
        picture.ClearRows(0, missing);
}

// Walks the RLE stream, calling put(x, y, index) for each pixel within a row (y counted in file
// order, up to the last row). Returns false when the data ends before the end of the bitmap;
// rowsReached is then the number of rows the stream had reached (a row begun counts).
template <class Put>
bool WalkRle(const TBmpHeader& h, TPGBytes data, Put put, std::int64_t& rowsReached)
{
    const bool rle4 = h.Compression == BiRle4;
    TPGCursor c(data, h.PixelOffset);
    std::int64_t x = 0, y = 0;
    auto next = [&](unsigned index) {
        if (x < h.Width)
            put(x, y, index);
        ++x;
    };
    auto nibbleOrByte = [rle4](std::uint8_t byte, unsigned i) {
        return rle4 ? (i % 2 == 0 ? byte >> 4 : byte & 15u) : unsigned{byte};
    };
    try {
        while (y < h.Height) {
            const std::uint8_t count = c.U8();
            const std::uint8_t code = c.U8();
            if (count > 0) { // a run of one index (RLE4: two alternating indexes)
                for (unsigned i = 0; i < count; ++i)
                    next(nibbleOrByte(code, i));
            } else if (code == 0) { // end of line
                x = 0;
                ++y;
            } else if (code == 1) { // end of bitmap
                break;
            } else if (code == 2) { // delta: move right and down
                x += c.U8();
                y += c.U8();
            } else { // literal of code indexes, padded to a 16-bit boundary
                const std::size_t bytes = rle4 ? (code + 1u) / 2 : code;
                const TPGBytes literal = c.Bytes(bytes);
                c.Skip(bytes % 2);
                for (unsigned i = 0; i < code; ++i)
                    next(nibbleOrByte(literal[rle4 ? i / 2 : i], i));
            }
        }
    } catch (const EPGTruncated&) {
        rowsReached = std::min(y + (x > 0 ? 1 : 0), h.Height);
        return false;
    }
    rowsReached = h.Height;
    return true;
}

// Reads the stream once before allocating (its indexes checked, its end found, the pixels it sets
// counted), then again into the picture. Rows not reached keep the background.
void LoadRle(const TBmpHeader& h, TPGBytes data, TPGPicture& picture, const TPGLoadOptions& options)
{
    std::int64_t rowsReached = 0;
    std::uint64_t pixelsSet = 0; // each at most once: the stream only moves right and down
    const auto check = [&](std::int64_t, std::int64_t, unsigned index) {
        h.Palette.At(index);
        ++pixelsSet;
    };
    if (!WalkRle(h, data, check, rowsReached))
        CheckDataCanFill(static_cast<std::uint64_t>(rowsReached),
                         static_cast<std::uint64_t>(h.Height), options);
    const std::uint64_t pixels = static_cast<std::uint64_t>(h.Width) * h.Height;
    if (3 * pixels > SparseFloorBytes) {
        TPGLoadOptions anyLoad = options;
        anyLoad.ReadWarnings = pgwaIgnore;
        CheckDataCanFill(pixelsSet, pixels, anyLoad);
    }
    picture.SetSize(static_cast<std::int32_t>(h.Width), static_cast<std::int32_t>(h.Height));
    picture.Clear();
    WalkRle(
        h, data,
        [&](std::int64_t x, std::int64_t y, unsigned index) {
            h.Palette.Put(PictureRow(picture, h, y) + 3 * x, index);
        },
        rowsReached);
}

std::string VersionText(const TBmpHeader& h)
{
    switch (h.HeaderSize) {
    case 12:
        return "OS/2 1.x bitmap";
    case 108:
        return "Windows 4.x bitmap";
    case 124:
        return "Windows 5.x bitmap";
    default:
        return h.Os2 ? "OS/2 2.x bitmap" : "Windows 3.x bitmap";
    }
}

std::string CompressionText(const TBmpHeader& h)
{
    static const char* const names[] = {"uncompressed", "RLE8", "RLE4", "bit fields", "", "",
                                        "bit fields"};
    std::string text = names[h.Compression];
    if (h.Alpha.Max)
        text += " with alpha";
    if (h.TopDown)
        text += ", top-down";
    return text;
}

} // namespace

void LoadBmp(TPGBytes data, TPGPicture& picture, const TPGLoadOptions& options)
{
    TBmpHeader h = ParseHeader(data);
    if (options.DropAlpha)
        h.Alpha = TChannelMask();
    CheckImageSize(h.Width, h.Height);
    if (h.Compression == BiRle8 || h.Compression == BiRle4)
        LoadRle(h, data, picture, options);
    else
        LoadUncompressed(h, data, picture, options);
}

TPGHeaderInfo BmpInfo(TPGBytes data)
{
    const TBmpHeader h = ParseHeader(data);
    CheckImageSize(h.Width, h.Height);
    TPGHeaderInfo info;
    info.FormatName = "BMP";
    info.Description = VersionText(h);
    info.Details = CompressionText(h);
    info.ImageWidth = static_cast<std::int32_t>(h.Width);
    info.ImageHeight = static_cast<std::int32_t>(h.Height);
    info.ColorsText = ColorsTextForBits(h.Bits);
    info.BitsPerPixel = h.Bits;
    info.ImageCount = 1;
    return info;
}
