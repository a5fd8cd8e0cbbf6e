// TIFF reader on libtiff: whatever libtiff decodes through its RGBA interface (no compression,
// LZW, PackBits, Deflate, JPEG; strips and tiles; palette, grey, RGB, RGBA, CMYK, YCbCr; 1 to 16
// bits). The first image of the file is read; alpha is composited over the background colour.
// libtiff's messages are silenced per handle.
//
// Limits: the size must pass CheckImageSize before anything is allocated, and libtiff may allocate
// at most MaxLibtiffAlloc in one piece (a strip or tile buffer).
#include "PGReaders.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <tiffio.h>

namespace {

constexpr tmsize_t MaxLibtiffAlloc = tmsize_t{1} << 30;

// The file's bytes as libtiff's client I/O sees them: read-only, also offered as a memory map so
// that libtiff reads strips in place.
struct TiffSource {
    TPGBytes data;
    toff_t pos = 0;
};

tmsize_t ReadSource(thandle_t handle, void* buffer, tmsize_t size)
{
    auto& s = *static_cast<TiffSource*>(handle);
    if (size < 0 || s.pos >= s.data.size())
        return 0;
    const tmsize_t count =
        static_cast<tmsize_t>(std::min<toff_t>(static_cast<toff_t>(size), s.data.size() - s.pos));
    std::memcpy(buffer, s.data.data() + s.pos, static_cast<size_t>(count));
    s.pos += static_cast<toff_t>(count);
    return count;
}

tmsize_t WriteNothing(thandle_t, void*, tmsize_t)
{
    return 0;
}

toff_t SeekSource(thandle_t handle, toff_t offset, int whence)
{
    auto& s = *static_cast<TiffSource*>(handle);
    const toff_t base = whence == SEEK_CUR ? s.pos : whence == SEEK_END ? s.data.size() : 0;
    s.pos = base + offset;
    return s.pos;
}

int CloseNothing(thandle_t)
{
    return 0;
}

toff_t SourceSize(thandle_t handle)
{
    return static_cast<TiffSource*>(handle)->data.size();
}

int MapSource(thandle_t handle, void** base, toff_t* size)
{
    auto& s = *static_cast<TiffSource*>(handle);
    *base = const_cast<std::uint8_t*>(s.data.data());
    *size = s.data.size();
    return 1;
}

void UnmapNothing(thandle_t, void*, toff_t) {}

int SilenceMessage(TIFF*, void*, const char*, const char*, va_list)
{
    return 1; // handled: libtiff's global handlers stay silent
}

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

TiffHandle OpenTiff(TiffSource& source)
{
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(),
                                                                         TIFFOpenOptionsFree);
    if (!options)
        throw EReadError(ErrTooLarge);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), MaxLibtiffAlloc);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), SilenceMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), SilenceMessage, nullptr);
    TiffHandle tif(TIFFClientOpenExt("image", "r", &source, ReadSource, WriteNothing, SeekSource,
                                     CloseNothing, SourceSize, MapSource, UnmapNothing,
                                     options.get()));
    if (!tif)
        throw EReadError(ErrBadHeader);
    return tif;
}

template <class T> T TagOr(TIFF* tif, ttag_t tag, T fallback)
{
    T value{};
    return TIFFGetFieldDefaulted(tif, tag, &value) == 1 ? value : fallback;
}

struct NamedCode {
    std::uint16_t code;
    const char* name;
};

const NamedCode PhotometricNames[] = {
    {PHOTOMETRIC_MINISWHITE, "Greyscale (min is white)"},
    {PHOTOMETRIC_MINISBLACK, "Greyscale"},
    {PHOTOMETRIC_RGB, "RGB"},
    {PHOTOMETRIC_PALETTE, "Palette"},
    {PHOTOMETRIC_MASK, "Transparency mask"},
    {PHOTOMETRIC_SEPARATED, "CMYK"},
    {PHOTOMETRIC_YCBCR, "YCbCr"},
    {PHOTOMETRIC_CIELAB, "CIE L*a*b*"},
    {PHOTOMETRIC_ICCLAB, "ICC L*a*b*"},
    {PHOTOMETRIC_ITULAB, "ITU L*a*b*"},
    {PHOTOMETRIC_LOGL, "LogL"},
    {PHOTOMETRIC_LOGLUV, "LogLuv"},
};

const NamedCode CompressionNames[] = {
    {COMPRESSION_NONE, "Uncompressed"},
    {COMPRESSION_CCITTRLE, "CCITT RLE"},
    {COMPRESSION_CCITTFAX3, "CCITT Group 3"},
    {COMPRESSION_CCITTFAX4, "CCITT Group 4"},
    {COMPRESSION_LZW, "LZW"},
    {COMPRESSION_OJPEG, "Old-style JPEG"},
    {COMPRESSION_JPEG, "JPEG"},
    {COMPRESSION_ADOBE_DEFLATE, "Deflate"},
    {COMPRESSION_DEFLATE, "Deflate"},
    {COMPRESSION_PACKBITS, "PackBits"},
    {COMPRESSION_LZMA, "LZMA"},
    {COMPRESSION_ZSTD, "Zstandard"},
    {COMPRESSION_WEBP, "WebP"},
};

std::string NameOf(std::span<const NamedCode> table, std::uint16_t code)
{
    for (const NamedCode& entry : table) {
        if (entry.code == code)
            return entry.name;
    }
    return "Code " + std::to_string(code);
}

// The rows stored before the first strip or tile that does not lie wholly within the data (all
// rows when every one does). Strips and tiles run along the rows, plane by plane.
std::uint32_t RowsWithinData(TIFF* tif, std::uint32_t height, std::size_t dataSize)
{
    const std::uint32_t count = TIFFNumberOfStrips(tif);
    const bool separate = TagOr<std::uint16_t>(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) ==
                          PLANARCONFIG_SEPARATE;
    const std::uint32_t planes =
        separate ? std::max<std::uint16_t>(1, TagOr<std::uint16_t>(tif, TIFFTAG_SAMPLESPERPIXEL, 1))
                 : 1;
    const std::uint32_t perPlane = std::max<std::uint32_t>(1, count / planes);
    std::uint32_t across = 1, rowsEach = height;
    if (TIFFIsTiled(tif)) {
        const auto tileWidth = TagOr<std::uint32_t>(tif, TIFFTAG_TILEWIDTH, 0);
        const auto width = TagOr<std::uint32_t>(tif, TIFFTAG_IMAGEWIDTH, 0);
        rowsEach = TagOr<std::uint32_t>(tif, TIFFTAG_TILELENGTH, height);
        across =
            tileWidth > 0 ? std::max<std::uint32_t>(1, (width + tileWidth - 1) / tileWidth) : 1;
    } else {
        rowsEach =
            std::max<std::uint32_t>(1, TagOr<std::uint32_t>(tif, TIFFTAG_ROWSPERSTRIP, height));
    }
    std::uint64_t rows = height;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t offset = TIFFGetStrileOffset(tif, i);
        const std::uint64_t bytes = TIFFGetStrileByteCount(tif, i);
        if (offset <= dataSize && bytes <= dataSize - offset)
            continue;
        rows = std::min<std::uint64_t>(rows, std::uint64_t{(i % perPlane) / across} * rowsEach);
    }
    return static_cast<std::uint32_t>(rows);
}

// Turns libtiff's top-down RGBA raster (alpha premultiplied, as libtiff gives it) into the
// picture's BGR rows in place: each output row starts no later than its input row, and within a
// row each pixel is read before it is overwritten.
void RasterToBgrInPlace(std::vector<std::uint8_t>& buffer, std::int32_t width, std::int32_t height,
                        TPGColor bg, bool ignoreAlpha)
{
    const std::size_t rowSize = RowSize24(width);
    const std::size_t inRow = std::size_t{4} * static_cast<std::size_t>(width);
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* in = buffer.data() + inRow * static_cast<std::size_t>(y);
        std::uint8_t* out = buffer.data() + rowSize * static_cast<std::size_t>(y);
        for (std::int32_t x = 0; x < width; ++x, in += 4, out += 3) {
            std::uint32_t abgr;
            std::memcpy(&abgr, in, 4);
            const int keep = ignoreAlpha ? 0 : 255 - static_cast<int>(TIFFGetA(abgr));
            const auto over = [keep](std::uint32_t premultiplied, std::uint8_t background) {
                return static_cast<std::uint8_t>(std::min(
                    255, static_cast<int>(premultiplied) + (background * keep + 127) / 255));
            };
            out[0] = over(TIFFGetB(abgr), bg.B);
            out[1] = over(TIFFGetG(abgr), bg.G);
            out[2] = over(TIFFGetR(abgr), bg.R);
        }
        std::fill(out, buffer.data() + rowSize * static_cast<std::size_t>(y + 1), 0);
    }
    buffer.resize(rowSize * static_cast<std::size_t>(height));
}

// Marks every extra sample as unspecified. libtiff's RGBA interface then takes a fourth sample as
// associated alpha and passes the colour samples through as stored (instead of premultiplying
// them); the caller ignores the alpha it reports.
void ForgetAlpha(TIFF* tif)
{
    std::uint16_t count = 0;
    std::uint16_t* kinds = nullptr;
    if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &kinds) != 1 || count == 0)
        return;
    const std::vector<std::uint16_t> unspecified(count, EXTRASAMPLE_UNSPECIFIED);
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, count, unspecified.data());
}

} // namespace

TPGHeaderInfo TiffInfo(TPGBytes data)
{
    TiffSource source{data};
    const TiffHandle tif = OpenTiff(source);
    TPGHeaderInfo info;
    info.FormatName = "TIFF";
    const auto photometric = TagOr<std::uint16_t>(tif.get(), TIFFTAG_PHOTOMETRIC, 0xFFFF);
    const auto samples = TagOr<std::uint16_t>(tif.get(), TIFFTAG_SAMPLESPERPIXEL, 1);
    const auto bits = TagOr<std::uint16_t>(tif.get(), TIFFTAG_BITSPERSAMPLE, 1);
    const auto compression = TagOr<std::uint16_t>(tif.get(), TIFFTAG_COMPRESSION, 1);
    info.Description = NameOf(PhotometricNames, photometric);
    info.Details =
        NameOf(CompressionNames, compression) + (TIFFIsTiled(tif.get()) ? ", tiles" : ", strips");
    info.ImageWidth = static_cast<std::int32_t>(
        std::min<std::uint32_t>(TagOr<std::uint32_t>(tif.get(), TIFFTAG_IMAGEWIDTH, 0), INT32_MAX));
    info.ImageHeight = static_cast<std::int32_t>(std::min<std::uint32_t>(
        TagOr<std::uint32_t>(tif.get(), TIFFTAG_IMAGELENGTH, 0), INT32_MAX));
    info.BitsPerPixel = bits * samples;
    info.ColorsText = ColorsTextForBits(info.BitsPerPixel);
    info.ImageCount = static_cast<std::int32_t>(TIFFNumberOfDirectories(tif.get()));
    return info;
}

void LoadTiff(TPGBytes data, TPGPicture& picture, const TPGLoadOptions& options)
{
    TiffSource source{data};
    const TiffHandle tif = OpenTiff(source);
    const auto width = TagOr<std::uint32_t>(tif.get(), TIFFTAG_IMAGEWIDTH, 0);
    const auto height = TagOr<std::uint32_t>(tif.get(), TIFFTAG_IMAGELENGTH, 0);
    CheckImageSize(width, height);
    // A file cut short keeps the rows before its first missing strip or tile; libtiff would
    // otherwise fill a missing one with whatever its buffer held last.
    const std::uint32_t rowsToRead = RowsWithinData(tif.get(), height, data.size());
    if (rowsToRead < height && options.ReadWarnings != pgwaIgnore)
        throw EPGTruncated();

    if (options.DropAlpha)
        ForgetAlpha(tif.get());
    char message[1024] = "";
    TIFFRGBAImage image{};
    if (!TIFFRGBAImageOK(tif.get(), message) || !TIFFRGBAImageBegin(&image, tif.get(), 1, message))
        throw EReadError(ErrUnsupported);
    std::unique_ptr<TIFFRGBAImage, void (*)(TIFFRGBAImage*)> imageGuard(&image, TIFFRGBAImageEnd);
    image.req_orientation = ORIENTATION_TOPLEFT;

    const auto w = static_cast<std::int32_t>(width), h = static_cast<std::int32_t>(height);
    const auto rasterBytes = checked_mul(w, h, 4);
    const auto pictureBytes = checked_mul(RowSize24(w), h);
    if (!rasterBytes || !pictureBytes)
        throw EReadError(ErrTooLarge);
    // Cleared raster: rows not read stay transparent and show the background.
    std::vector<std::uint8_t> buffer(std::max(*rasterBytes, *pictureBytes), 0);
    if (rowsToRead > 0 && !TIFFRGBAImageGet(&image, reinterpret_cast<std::uint32_t*>(buffer.data()),
                                            width, rowsToRead))
        throw EReadError(ErrBadData);
    RasterToBgrInPlace(buffer, w, h, picture.BackgroundColor, options.DropAlpha);
    picture.TakePixels(w, h, std::move(buffer));
}
