// PNG reader on libpng: every colour type and bit depth, palettes with tRNS, Adam7 interlacing.
// Samples of 16 bits are scaled to 8 with rounding; alpha (an alpha channel or tRNS) is
// composited over the picture's background colour. Gamma correction only when the load options
// ask for it (the pack default is off).
//
// Limits: libpng's user limits reject sides beyond MaxPictureSide while it reads the header, then
// CheckImageSize checks the product before the picture is allocated; one chunk may not make libpng
// allocate more than MaxChunkBytes (a compressed text or profile cannot inflate beyond it). Before
// allocating, the file must be long enough to hold the image's filtered rows at deflate's best
// ratio, 1032 bytes from one (a 258-byte match in two bits), or with pgwaIgnore half of them
// (CheckDataCanFill).
// Palette indexes past the palette: with pgwaFail the load fails (ErrBadIndex); with pgwaIgnore
// those pixels take the background colour.
//
// libpng leaves an error with longjmp; every libpng call is made from a function that called
// setjmp itself and creates no object with a destructor after it.
#include "PGReaders.h"

#include <algorithm>
#include <csetjmp>
#include <string>
#include <vector>

#include <png.h>

namespace {

constexpr png_alloc_size_t MaxChunkBytes = 8'000'000;
constexpr size_t IdatReadBytes = 2048;
constexpr std::uint64_t DeflateBestRatio = 1032;

const char* const ColorTypeNames[7] = {
    "Greyscale", "", "RGB", "Palette", "Greyscale with alpha", "", "RGB with alpha",
};
const int ChannelsOfColorType[7] = {1, 0, 3, 1, 2, 0, 4};

// Chunks the decoder has no use for; libpng skips them without parsing or inflating them.
const png_byte SkippedChunks[] = "iCCP\0sPLT\0tEXt\0zTXt\0iTXt\0tIME\0eXIf\0pHYs\0bKGD\0hIST\0"
                                 "cHRM\0sRGB\0sBIT\0sCAL\0pCAL\0oFFs";
constexpr int SkippedChunkCount = 16;

struct PngIhdr {
    std::uint32_t width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    bool interlaced = false;
};

bool ValidDepth(int colorType, int depth)
{
    switch (colorType) {
    case 0:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

// Checks the signature and reads the header chunk; the cursor is left after it.
PngIhdr ReadIhdr(TPGCursor& in)
{
    static const std::uint8_t Signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    for (const std::uint8_t byte : Signature) {
        if (in.U8() != byte)
            throw EReadError(ErrBadHeader);
    }
    if (in.U32BE() != 13 || in.U32BE() != 0x49484452) // "IHDR"
        throw EReadError(ErrBadHeader);
    PngIhdr h;
    h.width = in.U32BE();
    h.height = in.U32BE();
    h.bitDepth = in.U8();
    h.colorType = in.U8();
    const int compression = in.U8(), filter = in.U8(), interlace = in.U8();
    in.Skip(4); // CRC
    if (h.width == 0 || h.height == 0 || h.width > PNG_UINT_31_MAX || h.height > PNG_UINT_31_MAX ||
        !ValidDepth(h.colorType, h.bitDepth) || compression != 0 || filter != 0 || interlace > 1)
        throw EReadError(ErrBadHeader);
    h.interlaced = interlace == 1;
    return h;
}

// The names of the chunks other than IHDR, IDAT and IEND, each once, in file order. A damaged or
// cut-off chunk sequence ends the list. Real files hold a handful of kinds; the list stops at
// MaxListedChunks, so a file made of many small chunks of different names cannot make the
// header read slow or its text huge.
constexpr std::size_t MaxListedChunks = 32;

std::string ListOptionalChunks(TPGCursor& in)
{
    std::vector<std::string> names;
    try {
        while (!in.AtEnd() && names.size() < MaxListedChunks) {
            const std::uint32_t length = in.U32BE();
            const TPGBytes type = in.Bytes(4);
            const std::string name(type.begin(), type.end());
            if (length > PNG_UINT_31_MAX || name == "IEND")
                break;
            if (name != "IDAT" && std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
            in.Skip(std::size_t{length} + 4);
        }
    } catch (const EReadError&) {
    }
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return names.empty() ? std::string() : "(" + text + ")";
}

struct PngDecodeState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    TPGBytes data;
    std::size_t pos = 0;
    bool hitEnd = false;
    // Alpha images (4 bytes a pixel) and palette images (one index a byte): one row, or the whole
    // image when interlaced.
    std::vector<std::uint8_t> samples;
    ~PngDecodeState() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

void ReadFromMemory(png_structp png, png_bytep out, size_t length)
{
    auto& s = *static_cast<PngDecodeState*>(png_get_io_ptr(png));
    if (length > s.data.size() - s.pos) {
        s.hitEnd = true;
        png_error(png, ErrTruncated);
    }
    std::copy_n(s.data.data() + s.pos, length, out);
    s.pos += length;
}

[[noreturn]] void OnPngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Phase one: sets libpng up and reads every chunk before the image data.
bool ReadPngInfo(PngDecodeState& s, const TPGLoadOptions& options)
{
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    png_set_read_fn(s.png, &s, ReadFromMemory);
    png_set_user_limits(s.png, MaxPictureSide, MaxPictureSide);
    png_set_chunk_malloc_max(s.png, MaxChunkBytes);
    // libpng reads image data in pieces of this size; a file cut off loses at most one piece
    // beyond the rows it completed.
    png_set_compression_buffer_size(s.png, IdatReadBytes);
    png_set_keep_unknown_chunks(s.png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(s.png, PNG_HANDLE_CHUNK_NEVER, SkippedChunks, SkippedChunkCount);
    if (options.ReadWarnings == pgwaIgnore) {
        // Damaged checksums do not stop a lenient read; the data decodes as far as it goes, and
        // the checksums are not even computed (a few per cent of a thumbnail's time).
        png_set_crc_action(s.png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
        png_set_option(s.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    }
    png_read_info(s.png, s.info);
    return true;
}

struct PngLayout {
    std::int32_t width = 0, height = 0;
    bool interlaced = false;
    bool palette = false;
    std::size_t sampleBytes = 0; // 4 with alpha, 1 for palette indexes, 0: rows go to the picture
};

// A palette image's colours as BGR, alpha composited over the background; indexes past the
// file's palette take the background.
struct PngPalette {
    std::uint8_t bgr[256][3] = {};
    unsigned count = 0;
    unsigned highest = 0; // the highest index met in the rows mapped so far
};

// Bytes of the image's filtered rows: a filter byte and the packed samples of each row (without
// interlacing, which only adds filter bytes).
std::uint64_t FilteredBytes(const PngIhdr& h)
{
    const std::uint64_t bits =
        std::uint64_t{h.width} * ChannelsOfColorType[h.colorType] * h.bitDepth;
    return h.height * (1 + (bits + 7) / 8);
}

// Phase two: sets the transforms to 8-bit BGR or BGRA.
// Palette images are read as indexes, a byte each, and mapped here, so that an index past the
// palette is seen (libpng would give black and only warn).
bool SetPngTransforms(PngDecodeState& s, const TPGLoadOptions& options, PngLayout& layout,
                      int& passes)
{
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    png_structp png = s.png;
    const int colorType = png_get_color_type(png, s.info);
    layout.palette = colorType == PNG_COLOR_TYPE_PALETTE;
    if (layout.palette) {
        png_set_packing(png);
    } else if (options.DropAlpha) {
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_strip_alpha(png);
    } else {
        png_set_expand(png); // also turns tRNS into an alpha channel
    }
    png_set_scale_16(png);
    if (!(colorType & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    double fileGamma = 0;
    if (options.GammaCorrection && png_get_gAMA(png, s.info, &fileGamma) && fileGamma > 0)
        png_set_gamma(png, PNG_DEFAULT_sRGB, fileGamma);
    passes = png_set_interlace_handling(png);
    png_read_update_info(png, s.info);
    layout.sampleBytes = layout.palette ? 1 : png_get_channels(png, s.info) == 4 ? 4 : 0;
    return true;
}

PngPalette MakePalette(const PngDecodeState& s, bool dropAlpha, TPGColor bg)
{
    PngPalette palette;
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(s.png, s.info, &colours, &count);
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    png_color_16p unused = nullptr;
    if (!dropAlpha)
        png_get_tRNS(s.png, s.info, &alphas, &alphaCount, &unused);
    palette.count = static_cast<unsigned>(std::clamp(count, 0, 256));
    for (unsigned i = 0; i < 256; ++i) {
        std::uint8_t* bgr = palette.bgr[i];
        if (i >= palette.count) {
            bgr[0] = bg.B, bgr[1] = bg.G, bgr[2] = bg.R;
            continue;
        }
        const std::uint8_t a = static_cast<int>(i) < alphaCount ? alphas[i] : 255;
        bgr[0] = CompositeOver(colours[i].blue, a, bg.B);
        bgr[1] = CompositeOver(colours[i].green, a, bg.G);
        bgr[2] = CompositeOver(colours[i].red, a, bg.R);
    }
    return palette;
}

void MapIndexRow(const std::uint8_t* indexes, std::uint8_t* bgr, std::int32_t width,
                 PngPalette& palette)
{
    unsigned highest = palette.highest;
    for (std::int32_t x = 0; x < width; ++x, bgr += 3) {
        const unsigned index = indexes[x];
        highest = std::max(highest, index);
        std::copy_n(palette.bgr[index], 3, bgr);
    }
    palette.highest = highest;
}

void CompositeRow(const std::uint8_t* bgra, std::uint8_t* bgr, std::int32_t width, TPGColor bg)
{
    for (std::int32_t x = 0; x < width; ++x, bgra += 4, bgr += 3) {
        const std::uint8_t a = bgra[3];
        bgr[0] = CompositeOver(bgra[0], a, bg.B);
        bgr[1] = CompositeOver(bgra[1], a, bg.G);
        bgr[2] = CompositeOver(bgra[2], a, bg.R);
    }
}

// One row of samples (alpha or palette indexes) into the picture's row.
void ConvertRow(const std::uint8_t* samples, std::uint8_t* bgr, const PngLayout& layout,
                PngPalette& palette, TPGColor bg)
{
    if (layout.palette)
        MapIndexRow(samples, bgr, layout.width, palette);
    else
        CompositeRow(samples, bgr, layout.width, bg);
}

// Phase three: reads the rows. rowsDone counts the rows of a non-interlaced image finished.
bool ReadPngRows(PngDecodeState& s, TPGPicture& picture, const PngLayout& layout,
                 PngPalette& palette, int passes, std::int32_t& rowsDone)
{
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    const std::size_t sampleRow = layout.sampleBytes * static_cast<std::size_t>(layout.width);
    for (int pass = 0; pass < passes; ++pass) {
        for (std::int32_t y = 0; y < layout.height; ++y) {
            if (layout.sampleBytes == 0) {
                png_read_row(s.png, picture.Row(y), nullptr);
            } else if (layout.interlaced) {
                png_read_row(s.png, s.samples.data() + sampleRow * static_cast<std::size_t>(y),
                             nullptr);
            } else {
                png_read_row(s.png, s.samples.data(), nullptr);
                ConvertRow(s.samples.data(), picture.Row(y), layout, palette,
                           picture.BackgroundColor);
            }
            if (!layout.interlaced)
                rowsDone = y + 1;
        }
    }
    return true;
}

void ConvertInterlaced(const PngDecodeState& s, TPGPicture& picture, const PngLayout& layout,
                       PngPalette& palette)
{
    if (layout.sampleBytes == 0 || !layout.interlaced)
        return;
    const std::size_t sampleRow = layout.sampleBytes * static_cast<std::size_t>(layout.width);
    for (std::int32_t y = 0; y < layout.height; ++y)
        ConvertRow(s.samples.data() + sampleRow * static_cast<std::size_t>(y), picture.Row(y),
                   layout, palette, picture.BackgroundColor);
}

} // namespace

TPGHeaderInfo PngInfo(TPGBytes data)
{
    TPGCursor in(data);
    const PngIhdr h = ReadIhdr(in);
    TPGHeaderInfo info;
    info.FormatName = "PNG";
    info.Description = ColorTypeNames[h.colorType];
    if (h.interlaced)
        info.Description += ", interlaced";
    info.Details = ListOptionalChunks(in);
    info.ImageWidth = static_cast<std::int32_t>(h.width);
    info.ImageHeight = static_cast<std::int32_t>(h.height);
    info.BitsPerPixel = h.bitDepth * ChannelsOfColorType[h.colorType];
    info.ColorsText = ColorsTextForBits(info.BitsPerPixel);
    info.ImageCount = 1;
    return info;
}

void LoadPng(TPGBytes data, TPGPicture& picture, const TPGLoadOptions& options)
{
    {
        TPGCursor in(data); // a clean header failure before libpng is involved
        const PngIhdr h = ReadIhdr(in);
        CheckImageSize(h.width, h.height);
        CheckDataCanFill(data.size() * DeflateBestRatio, FilteredBytes(h), options);
    }
    PngDecodeState s;
    s.data = data;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (s.png)
        s.info = png_create_info_struct(s.png);
    if (!s.png || !s.info)
        throw EReadError(ErrTooLarge);
    if (!ReadPngInfo(s, options)) {
        if (s.hitEnd)
            throw EPGTruncated();
        throw EReadError(ErrBadData);
    }

    PngLayout layout;
    layout.width = static_cast<std::int32_t>(png_get_image_width(s.png, s.info));
    layout.height = static_cast<std::int32_t>(png_get_image_height(s.png, s.info));
    layout.interlaced = png_get_interlace_type(s.png, s.info) != PNG_INTERLACE_NONE;
    int passes = 1;
    if (!SetPngTransforms(s, options, layout, passes))
        throw EReadError(ErrBadData);
    PngPalette palette;
    if (layout.palette)
        palette = MakePalette(s, options.DropAlpha, picture.BackgroundColor);

    picture.SetSize(layout.width, layout.height);
    if (layout.interlaced)
        picture.Clear(); // pixels of passes never reached show the background
    if (layout.sampleBytes > 0) {
        const auto bytes = layout.interlaced
                               ? checked_mul(layout.width, layout.height, layout.sampleBytes)
                               : checked_mul(layout.width, layout.sampleBytes);
        if (!bytes)
            throw EReadError(ErrTooLarge);
        // Unread pixels stay transparent, or index past any palette of fewer than 256 colours:
        // both show the background.
        s.samples.assign(*bytes, layout.palette ? 255 : 0);
    }

    std::int32_t rowsDone = 0;
    const bool complete = ReadPngRows(s, picture, layout, palette, passes, rowsDone);
    ConvertInterlaced(s, picture, layout, palette);
    if (complete) {
        if (layout.palette && palette.highest >= palette.count &&
            options.ReadWarnings != pgwaIgnore)
            throw EReadError(ErrBadIndex);
        return;
    }
    if (!s.hitEnd)
        throw EReadError(ErrBadData);
    if (options.ReadWarnings != pgwaIgnore)
        throw EPGTruncated();
    if (!layout.interlaced)
        picture.ClearRows(rowsDone, layout.height);
}
