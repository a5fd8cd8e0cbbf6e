// TIFF writer on libtiff.
#include "TiffWriter.h"

#include "SysUtils.h"

#include <algorithm>
#include <memory>

#include <tiffio.h>

namespace {

int SilenceMessage(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};

void WriteDirectory(TIFF* tif, const TTiffWriteSpec& spec)
{
    const auto fail = [] { throw EFileError("TIFF writer: libtiff refused the image"); };
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(spec.Width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(spec.Height));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(spec.SamplesPerPixel));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(spec.BitsPerSample));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, static_cast<uint16_t>(spec.Photometric));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (TIFFSetField(tif, TIFFTAG_COMPRESSION, static_cast<uint16_t>(spec.Compression)) != 1)
        fail();
    if (spec.Compression == COMPRESSION_JPEG)
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 90);
    if (spec.UnassociatedAlpha) {
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    if (spec.Photometric == PHOTOMETRIC_PALETTE) {
        const size_t entries = size_t{1} << spec.BitsPerSample;
        if (spec.ColorMap.size() < 3 * entries)
            fail();
        TIFFSetField(tif, TIFFTAG_COLORMAP, spec.ColorMap.data(), spec.ColorMap.data() + entries,
                     spec.ColorMap.data() + 2 * entries);
    }
    const size_t rowBytes = TiffRowBytes(spec);
    if (spec.TileSize > 0) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, static_cast<uint32_t>(spec.TileSize));
        TIFFSetField(tif, TIFFTAG_TILELENGTH, static_cast<uint32_t>(spec.TileSize));
        const size_t tileRow =
            (static_cast<size_t>(spec.TileSize) * spec.SamplesPerPixel * spec.BitsPerSample + 7) /
            8;
        std::vector<uint8_t> tile(tileRow * spec.TileSize);
        const size_t bytesPerPixel =
            static_cast<size_t>(spec.SamplesPerPixel * spec.BitsPerSample) / 8;
        if (bytesPerPixel == 0)
            fail(); // tiles are written for whole-byte pixels only
        for (int ty = 0; ty < spec.Height; ty += spec.TileSize) {
            for (int tx = 0; tx < spec.Width; tx += spec.TileSize) {
                std::fill(tile.begin(), tile.end(), 0);
                const int w = std::min(spec.TileSize, spec.Width - tx);
                for (int y = 0; y < spec.TileSize && ty + y < spec.Height; ++y)
                    std::copy_n(spec.Rows.data() + rowBytes * (ty + y) + tx * bytesPerPixel,
                                w * bytesPerPixel, tile.data() + tileRow * y);
                if (TIFFWriteTile(tif, tile.data(), static_cast<uint32_t>(tx),
                                  static_cast<uint32_t>(ty), 0, 0) < 0)
                    fail();
            }
        }
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(spec.RowsPerStrip));
        std::vector<uint8_t> row(rowBytes);
        for (int y = 0; y < spec.Height; ++y) {
            std::copy_n(spec.Rows.data() + rowBytes * y, rowBytes, row.data());
            if (TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) < 0)
                fail();
        }
    }
    if (!TIFFWriteDirectory(tif))
        fail();
}

} // namespace

size_t TiffRowBytes(const TTiffWriteSpec& spec)
{
    return (static_cast<size_t>(spec.Width) * spec.SamplesPerPixel * spec.BitsPerSample + 7) / 8;
}

void WriteTiff(const std::string& path, const TTiffWriteSpec& spec)
{
    if (spec.Width <= 0 || spec.Height <= 0 ||
        spec.Rows.size() < TiffRowBytes(spec) * static_cast<size_t>(spec.Height))
        throw EFileError("TIFF writer: rows do not match the image size");
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(),
                                                                         TIFFOpenOptionsFree);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), SilenceMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), SilenceMessage, nullptr);
    std::unique_ptr<TIFF, TiffCloser> tif(TIFFOpenExt(path.c_str(), "w", options.get()));
    if (!tif)
        throw EFileError("Cannot write " + path);
    for (int page = 0; page < std::max(1, spec.Pages); ++page)
        WriteDirectory(tif.get(), spec);
}
