// Small hostile image files for every reader.
#include "HostileImages.h"

#include "PngWriter.h"
#include "RawJpeg.h"

#include <zlib.h>

#include <initializer_list>
#include <string>

namespace {

using TBytes = std::vector<std::uint8_t>;

// Side length declared by the huge pictures: 16384 x 16384 at 3 bytes a pixel is 805306368 bytes,
// far beyond the 64 MiB allowance.
constexpr int Huge = 16384;

void Le16(TBytes& out, std::uint32_t v)
{
    out.insert(out.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
}

void Le32(TBytes& out, std::uint32_t v)
{
    Le16(out, v & 0xFFFF);
    Le16(out, v >> 16);
}

// Overwrites four bytes in place, highest first, so out must already reach pos + 4.
void Be32At(TBytes& out, std::size_t pos, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[pos + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

TBytes Text(const std::string& text)
{
    return TBytes(text.begin(), text.end());
}

// ---- TGA, PCX, BMP: headers declaring a huge picture -----------------------------------------

TBytes TgaHeader(int type, int width, int height)
{
    // These 12 bytes, the two sizes, the depth and the descriptor make up the 18-byte TGA header.
    // It declares no id text and no colour map, so pixel data follows directly.
    TBytes out = {0, 0, static_cast<std::uint8_t>(type), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Le16(out, static_cast<std::uint32_t>(width));
    Le16(out, static_cast<std::uint32_t>(height));
    out.insert(out.end(), {24, 0});
    return out;
}

TBytes PcxHeader(int width, int height)
{
    TBytes out(128, 0);
    out[0] = 0x0A, out[1] = 5, out[2] = 1, out[3] = 8;
    // PCX stores the last column and row instead of the size, with the first ones left at 0: 16384
    // is written as 16383, bytes FF 3F.
    out[8] = static_cast<std::uint8_t>(width - 1),
    out[9] = static_cast<std::uint8_t>((width - 1) >> 8);
    out[10] = static_cast<std::uint8_t>(height - 1),
    out[11] = static_cast<std::uint8_t>((height - 1) >> 8);
    // With one plane of 8 bits a line takes exactly width bytes.
    out[65] = 1;
    out[66] = static_cast<std::uint8_t>(width), out[67] = static_cast<std::uint8_t>(width >> 8);
    return out;
}

// A Windows 3.x bitmap header (with the file header unless packed), and a grey palette for 8 bits.
TBytes BmpHeader(int width, int height, int bits, std::uint32_t compression, bool packed)
{
    // 256 entries of 4 bytes each.
    const std::uint32_t paletteBytes = bits == 8 ? 1024 : 0;
    TBytes out;
    if (!packed) {
        out = {'B', 'M'};
        Le32(out, 0);
        Le32(out, 0);
        // Pixels start at 54, or at 1078 when the 1024 palette bytes lie in between.
        Le32(out, 14 + 40 + paletteBytes);
    }
    for (const std::uint32_t v :
         {40u, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)})
        Le32(out, v);
    Le16(out, 1);
    Le16(out, static_cast<std::uint32_t>(bits));
    // After the compression come fields left at 0. A colour count of 0 means the full palette for
    // the depth, which matches the 256 entries written for 8 bits.
    for (const std::uint32_t v : {compression, 0u, 0u, 0u, 0u, 0u})
        Le32(out, v);
    // The multiplication repeats i in the three colour bytes and leaves the fourth at 0: entry 2
    // is written as 02 02 02 00.
    for (std::uint32_t i = 0; i < paletteBytes / 4; ++i)
        Le32(out, i * 0x010101);
    return out;
}

// ---- PNG: a real 1 x 1 file whose header is made to declare more -----------------------------

TBytes PngDeclaring(int width, int height, int colorType, bool interlaced)
{
    // Encoding a real 1 x 1 image first gives well-formed chunks throughout, so only the header
    // chunk has to be patched afterwards.
    TPngWriteSpec layout;
    layout.Width = layout.Height = 1;
    layout.ColorType = colorType;
    layout.Interlaced = interlaced;
    // One pixel's samples: four for RGBA, one index for a palette image, three for RGB.
    layout.Rows.assign(colorType == 6 ? 4 : colorType == 3 ? 1 : 3, 0);
    if (colorType == 3)
        layout.Palette = {{255, 0, 0}, {0, 0, 255}};
    TBytes png = EncodePng(layout);
    // The width sits at 16, after the 8-byte signature and the header chunk's length and type; the
    // height follows at 20.
    Be32At(png, 16, static_cast<std::uint32_t>(width));
    Be32At(png, 20, static_cast<std::uint32_t>(height));
    // The checksum covers the chunk type and its 13 data bytes, 17 bytes from position 12, and is
    // stored right behind them at 29. Without a new one libpng would reject the header as damaged
    // before the declared size mattered.
    Be32At(png, 29, static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17)));
    return png;
}

// 2 palette entries, indexes 0 to 255.
TBytes PngPastPalette()
{
    TPngWriteSpec layout;
    layout.Width = layout.Height = 64;
    layout.ColorType = 3;
    layout.Palette = {{255, 0, 0}, {0, 0, 255}};
    // The cast wraps at 256, so the 4096 pixels go through 0 to 255 sixteen times, and only 0 and
    // 1 have a palette entry.
    for (int i = 0; i < 64 * 64; ++i)
        layout.Rows.push_back(static_cast<std::uint8_t>(i));
    return EncodePng(layout);
}

// ---- TIFF: a hand-made directory of one 8-bit grey image ---------------------------------------

struct TTiffEntry {
    // One directory entry, 12 bytes in the file. Value holds the number itself if it fits into 4
    // bytes, and otherwise the file position where the values are stored.
    std::uint16_t Tag, Type;
    std::uint32_t Count, Value;
};

// strips strips of rowsPerStrip rows, each of stripBytes bytes at `offset` (1 strip) or one after
// the other after the directory.
TBytes TiffFile(std::uint16_t compression, std::uint32_t rowsPerStrip, std::uint32_t strips,
                std::uint32_t stripBytes, std::uint32_t offset)
{
    constexpr std::uint16_t Short = 3, Long = 4;
    const std::uint32_t entries = 9;
    // 8 header bytes, the 2-byte entry count, 9 entries of 12 bytes and the 4-byte link to a next
    // directory: 122. The constant entries has to match the length of the array below.
    const std::uint32_t tables = 8 + 2 + 12 * entries + 4; // after the directory
    // Several strips need a table of offsets and one of byte counts, 4 bytes per strip in each.
    // 16384 strips take 131072 bytes, so their data starts at 131194.
    const std::uint32_t data = tables + (strips > 1 ? 8 * strips : 0);
    // A single strip has its offset and byte count directly in the entries. A non-zero offset is
    // used as given and may lie far past the end of the file, as 0x7F000000 does.
    const std::uint32_t offsets = strips > 1 ? tables : (offset ? offset : data);
    const std::uint32_t counts = strips > 1 ? tables + 4 * strips : stripBytes;
    // TIFF wants the entries in ascending order of their tags.
    const TTiffEntry directory[] = {
        {256, Long, 1, Huge},         {257, Long, 1, Huge},         {258, Short, 1, 8},
        {259, Short, 1, compression}, {262, Short, 1, 1},           {273, Long, strips, offsets},
        {277, Short, 1, 1},           {278, Long, 1, rowsPerStrip}, {279, Long, strips, counts},
    };
    TBytes out = {'I', 'I', 42, 0};
    Le32(out, 8);
    Le16(out, entries);
    for (const TTiffEntry& e : directory) {
        Le16(out, e.Tag);
        Le16(out, e.Type);
        Le32(out, e.Count);
        // Short values are written as 4 bytes too: in little-endian order the number lands in the
        // first two, where a reader expects it.
        Le32(out, e.Value);
    }
    // A link of 0 ends the chain of directories.
    Le32(out, 0);
    if (strips > 1) {
        // The offsets table must come first, because the byte counts entry points 4 * strips bytes
        // behind its start.
        for (std::uint32_t i = 0; i < strips; ++i)
            Le32(out, data + i * stripBytes);
        for (std::uint32_t i = 0; i < strips; ++i)
            Le32(out, stripBytes);
    }
    // Filler data is added only when the strips are meant to lie inside the file.
    if (!offset)
        out.resize(out.size() + std::size_t{strips} * stripBytes, 0x80);
    return out;
}

// ---- JPEG -----------------------------------------------------------------------------------

TRawJpeg HugeJpeg(std::uint8_t frame, int components, std::uint8_t acSymbol = 0)
{
    TRawJpeg jpeg;
    // The tables and the frame header have to precede the first scan; callers append the scans and
    // the end marker. Frame code 0xC0 is baseline, 0xC2 progressive and 0xCA progressive with
    // arithmetic coding.
    jpeg.Soi().Dqt().Sof(frame, Huge, Huge, components).Dht(0, 0, 0).Dht(1, 0, acSymbol);
    return jpeg;
}

TBytes ManyScans(int components, int ss, int ah, int scans)
{
    TRawJpeg jpeg = HugeJpeg(0xC2, components);
    for (int i = 0; i < scans; ++i) {
        // A progressive scan may combine components only for DC coefficients, so AC scans name a
        // single one. A DC scan covers coefficient 0 alone, while the AC scans here run from ss to
        // 63.
        if (components == 3 && ss == 0)
            jpeg.Sos({1, 2, 3}, 0, 0, ah, 0);
        else
            jpeg.Sos({1}, ss, ss == 0 ? 0 : 63, ah, 0);
    }
    return jpeg.Eoi().Bytes;
}

// A 4096 x 4096 colour file with real DC data for its first component, then AC scans of it until
// the scan limit, the DC scans of the others last: the 1/8 path cannot stop early.
TBytes DcLast()
{
    // 4096 / 8 = 512 blocks each way, 262144 in all. Blocks / 8 is therefore 32768, one bit per
    // block.
    constexpr int Side = 4096, Blocks = Side / 8 * (Side / 8);
    TRawJpeg jpeg;
    jpeg.Soi().Dqt().Sof(0xC2, Side, Side, 3).Dht(0, 0, 0).Dht(1, 0, 0);
    jpeg.Sos({1}, 0, 0, 0, 0, Blocks / 8);
    // Each band is sent once down to bit 13 and then refined 13 times to bit 0. 35 bands of 14
    // scans make 490, and the two DC scans bring the file to 492.
    for (int band = 1; band <= 35; ++band) {
        jpeg.Sos({1}, band, band, 0, 13);
        for (int bit = 13; bit > 0; --bit)
            jpeg.Sos({1}, band, band, bit, bit - 1);
    }
    return jpeg.Sos({2, 3}, 0, 0, 0, 0, 2 * Blocks / 8).Eoi().Bytes;
}

constexpr std::uint64_t PictureBytes(std::uint64_t w, std::uint64_t h)
{
    // Size of a 24-bit picture whose rows are padded to 4 bytes: 64 x 64 gives 192 * 64 = 12288.
    return (w * 24 + 31) / 32 * 4 * h;
}

} // namespace

std::vector<THostileFile> HostileImages()
{
    const std::uint64_t hugeRow = PictureBytes(Huge, 1);
    std::vector<THostileFile> files = {
        // Our readers: huge declared sizes with (nearly) no data.
        {"pbm-text.pbm", Text("P1 16384 16384\n1"), 0},
        {"pbm-binary-one-row.pbm",
         [] {
             TBytes b = Text("P4 16384 16384\n");
             // P4 packs 8 pixels into a byte, so 2048 bytes are exactly one row of 16384.
             b.resize(b.size() + 2048, 0x55);
             return b;
         }(),
         hugeRow},
        {"ppm-text.ppm", Text("P3 16384 16384 255\n1 2 3"), 0},
        {"tga-stored.tga",
         [] {
             TBytes b = TgaHeader(2, Huge, Huge);
             b.insert(b.end(), {1, 2, 3});
             return b;
         }(),
         0},
        {"tga-rle.tga",
         [] {
             TBytes b = TgaHeader(10, Huge, Huge);
             // The high bit marks a run and the low seven bits hold its length less one, so this
             // packet gives 128 pixels of one colour.
             b.insert(b.end(), {0xFF, 1, 2, 3});
             return b;
         }(),
         0},
        {"pcx-rle.pcx",
         [] {
             TBytes b = PcxHeader(Huge, Huge);
             // 0xFF is a run of 63, so the three runs reach 189 pixels, not even one row.
             b.insert(b.end(), {0xFF, 7, 0xFF, 7, 0xFF, 7});
             return b;
         }(),
         0},
        {"dib-one-row.dib",
         [] {
             // 256 x 1048576 has as many pixels as 16384 x 16384, but a row needs only 768 bytes,
             // so very little data fills one.
             TBytes b = BmpHeader(256, 1 << 20, 24, 0, true);
             b.resize(b.size() + 768, 0x40);
             return b;
         }(),
         PictureBytes(256, 1)},
        {"bmp-one-row.bmp",
         [] {
             TBytes b = BmpHeader(256, 1 << 20, 24, 0, false);
             b.resize(b.size() + 768, 0x40);
             return b;
         }(),
         0},
        {"rle8-cut.rle",
         [] {
             TBytes b = BmpHeader(Huge, Huge, 8, 1, false);
             // 64 runs of 255 pixels make 16320, which is 64 short of the first row.
             for (int i = 0; i < 64; ++i)
                 b.insert(b.end(), {0xFF, 9});
             return b;
         }(),
         64 * 255 * 3},
        // Valid: all but 255 pixels left to the background by an end of bitmap.
        {"rle8-end-of-bitmap.rle",
         [] {
             TBytes b = BmpHeader(Huge, Huge, 8, 1, false);
             b.insert(b.end(), {0xFF, 9, 0, 1});
             return b;
         }(),
         255 * 3, true},
        // libjpeg-turbo, libpng, libtiff.
        {"png-rgb.png", PngDeclaring(Huge, Huge, 2, false), 0},
        {"png-rgba-interlaced.png", PngDeclaring(Huge, Huge, 6, true), 0},
        {"png-palette-interlaced.png", PngDeclaring(Huge, Huge, 3, true), 0},
        {"png-past-palette.png", PngPastPalette(), PictureBytes(64, 64)},
        {"tiff-strip-beyond-end.tif", TiffFile(1, Huge, 1, Huge * Huge, 0x7F000000), 0},
        {"tiff-lzw-one-byte-strips.tif", TiffFile(5, 1, Huge, 1, 0), 0},
        {"tiff-deflate-one-strip.tif", TiffFile(8, Huge, 1, 64, 0), 0},
        {"jpeg-progressive-no-data.jpg", HugeJpeg(0xC2, 3).Sos({1, 2, 3}, 0, 0, 0, 0).Eoi().Bytes,
         0},
        {"jpeg-baseline-no-data.jpg", HugeJpeg(0xC0, 3).Sos({1, 2, 3}, 0, 63, 0, 0).Eoi().Bytes, 0},
        {"jpeg-arithmetic-progressive.jpg",
         HugeJpeg(0xCA, 3).Sos({1, 2, 3}, 0, 0, 0, 0, 100).Eoi().Bytes, 0},
        {"jpeg-dc-refinements.jpg", ManyScans(1, 0, 1, 499), 0},
        {"jpeg-dc-refinements-3.jpg", ManyScans(3, 0, 1, 499), 0},
        {"jpeg-ac-only.jpg", ManyScans(1, 1, 0, 499), 0},
        {"jpeg-header-warning.jpg",
         TRawJpeg()
             .Soi()
             .Raw({0})
             .Dqt()
             .Sof(0xC2, Huge, Huge, 3)
             .Dht(0, 0, 0)
             .Sos({1, 2, 3}, 0, 0, 0, 0)
             .Eoi()
             .Bytes,
         0},
        {"jpeg-dc-last.jpg", DcLast(), PictureBytes(4096, 4096)},
    };
    return files;
}
