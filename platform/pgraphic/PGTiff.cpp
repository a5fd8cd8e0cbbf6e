// TIFF reader on libtiff: whatever libtiff decodes through its RGBA interface (no compression,
// LZW, PackBits, Deflate, JPEG; strips and tiles; palette, grey, RGB, RGBA, CMYK, YCbCr; 1 to 16
// bits). The first image of the file is read; alpha is composited over the background colour.
// libtiff's messages are silenced per handle.
//
// Limits: the size must pass CheckImageSize before anything is allocated, and libtiff may allocate
// at most MaxLibtiffAlloc in one piece (a strip or tile buffer). Before allocating, the strips or
// tiles within the file must be able to hold the image's rows at their compression's best ratio
// (BestRatios: stored 1, PackBits 64, LZW 2731, Deflate 1032, JPEG 1024; others are not bounded
// by their length), or with pgwaIgnore half of them (CheckDataCanFill). The image is
// decoded a strip or a row of tiles at a time into the picture, so beside it a load needs one
// band's RGBA raster and libtiff's strip or tile buffer.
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

struct TiffRatio {
    std::uint16_t compression;
    std::uint64_t bytesFromOne;
};

const TiffRatio BestRatios[] = {
    {COMPRESSION_NONE, 1},
    {COMPRESSION_PACKBITS, 64},
    {COMPRESSION_LZW, 2731},
    {COMPRESSION_ADOBE_DEFLATE, 1032},
    {COMPRESSION_DEFLATE, 1032},
    // JPEG's Huffman coding takes at least a quarter byte per 8 x 8 block, 512 decoded bytes a
    // byte with subsampled chroma: 1024 leaves a factor of two.
    {COMPRESSION_JPEG, 1024},
    {COMPRESSION_OJPEG, 1024},
};

// How the strips or tiles of the image cover its rows: they run along the rows, plane by plane.
struct TiffStriles {
    std::uint32_t count = 0;    // strips or tiles
    std::uint32_t perPlane = 1; // of them in one plane
    std::uint32_t across = 1;   // tiles side by side in a row of tiles
    std::uint32_t rowsEach = 1; // rows of one strip or tile
    std::uint64_t rowBytes = 1; // bytes of one row of one strip or tile, decoded
};

TiffStriles StrilesOf(TIFF* tif, std::uint32_t height)
{
    TiffStriles s;
    s.count = TIFFNumberOfStrips(tif);
    const bool separate = TagOr<std::uint16_t>(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) ==
                          PLANARCONFIG_SEPARATE;
    const std::uint32_t planes =
        separate ? std::max<std::uint16_t>(1, TagOr<std::uint16_t>(tif, TIFFTAG_SAMPLESPERPIXEL, 1))
                 : 1;
    s.perPlane = std::max<std::uint32_t>(1, s.count / planes);
    if (TIFFIsTiled(tif)) {
        const auto tileWidth = TagOr<std::uint32_t>(tif, TIFFTAG_TILEWIDTH, 0);
        const auto width = TagOr<std::uint32_t>(tif, TIFFTAG_IMAGEWIDTH, 0);
        s.rowsEach = std::max<std::uint32_t>(1, TagOr<std::uint32_t>(tif, TIFFTAG_TILELENGTH, 1));
        s.across =
            tileWidth > 0 ? std::max<std::uint32_t>(1, (width + tileWidth - 1) / tileWidth) : 1;
        s.rowBytes = std::max<std::uint64_t>(1, TIFFTileRowSize64(tif));
    } else {
        s.rowsEach =
            std::max<std::uint32_t>(1, TagOr<std::uint32_t>(tif, TIFFTAG_ROWSPERSTRIP, height));
        s.rowBytes = std::max<std::uint64_t>(1, TIFFScanlineSize64(tif));
    }
    return s;
}

bool WithinData(TIFF* tif, std::uint32_t strile, std::size_t dataSize)
{
    const std::uint64_t offset = TIFFGetStrileOffset(tif, strile);
    const std::uint64_t bytes = TIFFGetStrileByteCount(tif, strile);
    return bytes > 0 && offset <= dataSize && bytes <= dataSize - offset;
}

// The rows stored before the first strip or tile that does not lie wholly within the data (all
// rows when every one does; none without any).
std::uint32_t RowsWithinData(TIFF* tif, const TiffStriles& s, std::uint32_t height,
                             std::size_t dataSize)
{
    std::uint64_t rows = s.count == 0 ? 0 : height;
    for (std::uint32_t i = 0; i < s.count; ++i) {
        if (!WithinData(tif, i, dataSize))
            rows = std::min<std::uint64_t>(rows,
                                           std::uint64_t{(i % s.perPlane) / s.across} * s.rowsEach);
    }
    return static_cast<std::uint32_t>(rows);
}

// Rows that the strips or tiles within the data could hold at their compression's best ratio (each
// at most the rows it covers), and the rows that all of them cover, counted strip by strip.
std::pair<std::uint64_t, std::uint64_t>
RowsTheDataCanHold(TIFF* tif, const TiffStriles& s, std::uint32_t height, std::size_t dataSize)
{
    const auto compression = TagOr<std::uint16_t>(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    std::uint64_t ratio = 0; // 0: not bounded by the length
    for (const TiffRatio& entry : BestRatios) {
        if (entry.compression == compression)
            ratio = entry.bytesFromOne;
    }
    std::uint64_t held = 0, covered = 0;
    for (std::uint32_t i = 0; i < s.count; ++i) {
        const std::uint64_t first = std::uint64_t{(i % s.perPlane) / s.across} * s.rowsEach;
        const std::uint64_t rows =
            first < height ? std::min<std::uint64_t>(s.rowsEach, height - first) : 0;
        covered += rows;
        if (!WithinData(tif, i, dataSize))
            continue;
        const std::uint64_t bytes = TIFFGetStrileByteCount(tif, i);
        held += ratio ? std::min(rows, bytes * ratio / s.rowBytes) : rows;
    }
    // Strips may overlap (a hostile file points thousands of them at the same few bytes): the
    // file as a whole holds no more rows than its length could at the best ratio.
    if (ratio)
        held = std::min<std::uint64_t>(held, dataSize * ratio / s.rowBytes);
    return {held, covered};
}

// One row of libtiff's RGBA raster (alpha premultiplied, as libtiff gives it) as the picture's BGR.
// out may start where in does: each pixel is read before it is overwritten.
void RasterRowToBgr(const std::uint8_t* in, std::uint8_t* out, std::int32_t width, TPGColor bg,
                    bool ignoreAlpha)
{
    for (std::int32_t x = 0; x < width; ++x, in += 4, out += 3) {
        std::uint32_t abgr;
        std::memcpy(&abgr, in, 4);
        const int keep = ignoreAlpha ? 0 : 255 - static_cast<int>(TIFFGetA(abgr));
        const auto over = [keep](std::uint32_t premultiplied, std::uint8_t background) {
            return static_cast<std::uint8_t>(
                std::min(255, static_cast<int>(premultiplied) + (background * keep + 127) / 255));
        };
        out[0] = over(TIFFGetB(abgr), bg.B);
        out[1] = over(TIFFGetG(abgr), bg.G);
        out[2] = over(TIFFGetR(abgr), bg.R);
    }
}

// Turns a whole top-down RGBA raster into the picture's BGR rows in place: each output row starts
// no later than its input row.
void RasterToBgrInPlace(std::vector<std::uint8_t>& buffer, std::int32_t width, std::int32_t height,
                        TPGColor bg, bool ignoreAlpha)
{
    const std::size_t rowSize = RowSize24(width);
    const std::size_t inRow = std::size_t{4} * static_cast<std::size_t>(width);
    for (std::int32_t y = 0; y < height; ++y) {
        std::uint8_t* out = buffer.data() + rowSize * static_cast<std::size_t>(y);
        RasterRowToBgr(buffer.data() + inRow * static_cast<std::size_t>(y), out, width, bg,
                       ignoreAlpha);
        std::fill(out + 3 * static_cast<std::size_t>(width), out + rowSize, 0);
    }
    buffer.resize(rowSize * static_cast<std::size_t>(height));
}

// True when libtiff's RGBA interface turns the file's rows upside down for a top-left picture.
bool StoredBottomUp(const TIFFRGBAImage& image)
{
    const std::uint16_t o = image.orientation;
    return o == ORIENTATION_BOTLEFT || o == ORIENTATION_BOTRIGHT || o == ORIENTATION_LEFTBOT ||
           o == ORIENTATION_RIGHTBOT;
}

// Decodes an image of one strip or row of tiles through one raster, turned into the picture in
// place.
void DecodeWhole(TIFFRGBAImage& image, TPGPicture& picture, std::int32_t w, std::int32_t h,
                 bool ignoreAlpha)
{
    const auto rasterBytes = checked_mul(w, h, 4);
    const auto pictureBytes = checked_mul(RowSize24(w), h);
    if (!rasterBytes || !pictureBytes)
        throw EReadError(ErrTooLarge);
    std::vector<std::uint8_t> buffer(std::max(*rasterBytes, *pictureBytes), 0);
    if (!TIFFRGBAImageGet(&image, reinterpret_cast<std::uint32_t*>(buffer.data()),
                          static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)))
        throw EReadError(ErrBadData);
    RasterToBgrInPlace(buffer, w, h, picture.BackgroundColor, ignoreAlpha);
    picture.TakePixels(w, h, std::move(buffer));
}

// Decodes the first `rows` rows of the file, a band of `band` rows (a strip or a row of tiles) at
// a time, into the picture; the rows not read keep the background.
void DecodeBands(TIFFRGBAImage& image, TPGPicture& picture, std::uint32_t rows, std::uint32_t band,
                 bool ignoreAlpha)
{
    const std::int32_t w = picture.Width(), h = picture.Height();
    const auto rasterBytes = checked_mul(w, band, 4);
    if (!rasterBytes)
        throw EReadError(ErrTooLarge);
    std::vector<std::uint8_t> raster(*rasterBytes);
    const std::size_t inRow = std::size_t{4} * static_cast<std::size_t>(w);
    const bool bottomUp = StoredBottomUp(image);
    for (std::uint32_t first = 0; first < rows; first += band) {
        const std::uint32_t count = std::min(band, rows - first);
        image.row_offset = static_cast<int>(first);
        if (!TIFFRGBAImageGet(&image, reinterpret_cast<std::uint32_t*>(raster.data()),
                              static_cast<std::uint32_t>(w), count))
            throw EReadError(ErrBadData);
        // Raster row j is file row first + j, or first + count - 1 - j when libtiff flips.
        const auto top = static_cast<std::int32_t>(bottomUp ? h - first - count : first);
        for (std::uint32_t j = 0; j < count; ++j)
            RasterRowToBgr(raster.data() + inRow * j,
                           picture.Row(top + static_cast<std::int32_t>(j)), w,
                           picture.BackgroundColor, ignoreAlpha);
    }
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
    const TiffStriles striles = StrilesOf(tif.get(), height);
    const auto [held, needed] = RowsTheDataCanHold(tif.get(), striles, height, data.size());
    CheckDataCanFill(held, needed, options);
    // A file cut short keeps the rows before its first missing strip or tile; libtiff would
    // otherwise fill a missing one with whatever its buffer held last.
    const std::uint32_t rowsToRead = RowsWithinData(tif.get(), striles, height, data.size());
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
    if (striles.rowsEach >= height && rowsToRead == height) {
        DecodeWhole(image, picture, w, h, options.DropAlpha);
        return;
    }
    picture.SetSize(w, h);
    picture.Clear();
    DecodeBands(image, picture, rowsToRead, std::min(striles.rowsEach, height), options.DropAlpha);
}
