// TIFF writer on libtiff.
#include "TiffWriter.h"

#include "SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <tiffio.h>

namespace {

// A return value of 1 tells libtiff that the message has been dealt with, so its global handlers
// do not print it as well.
int SilenceMessage(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};

// Writes one complete image: tags first, then pixels, then the directory itself.
// TIFFWriteDirectory starts a fresh directory, so the tags have to be set again for a further
// page, which is why WriteTiff calls this once per page.
void WriteDirectory(TIFF* tif, const TTiffWriteSpec& layout)
{
    const auto fail = [] { throw EFileError("TIFF writer: libtiff refused the image"); };
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(layout.Width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(layout.Height));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(layout.SamplesPerPixel));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(layout.BitsPerSample));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, static_cast<uint16_t>(layout.Photometric));
    TIFFSetField(tif, TIFFTAG_ORIENTATION, static_cast<uint16_t>(layout.Orientation));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    if (TIFFSetField(tif, TIFFTAG_COMPRESSION, static_cast<uint16_t>(layout.Compression)) != 1)
        fail();
    // The quality tag belongs to the JPEG codec and is known to libtiff only after the compression
    // has been set.
    if (layout.Compression == COMPRESSION_JPEG)
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 90);
    if (layout.UnassociatedAlpha) {
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    // libtiff works out how many colour map entries to copy from BitsPerSample, so that tag must
    // already be set. With 8 bits there are 256 entries per channel: at least 768 values, with
    // green starting at 256 and blue at 512.
    if (layout.Photometric == PHOTOMETRIC_PALETTE) {
        const size_t entries = size_t{1} << layout.BitsPerSample;
        if (layout.ColorMap.size() < 3 * entries)
            fail();
        TIFFSetField(tif, TIFFTAG_COLORMAP, layout.ColorMap.data(),
                     layout.ColorMap.data() + entries, layout.ColorMap.data() + 2 * entries);
    }
    const size_t rowBytes = TiffRowBytes(layout);
    if (layout.TileSize > 0) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, static_cast<uint32_t>(layout.TileSize));
        TIFFSetField(tif, TIFFTAG_TILELENGTH, static_cast<uint32_t>(layout.TileSize));
        const size_t tileRow =
            (static_cast<size_t>(layout.TileSize) * layout.SamplesPerPixel * layout.BitsPerSample +
             7) /
            8;
        std::vector<uint8_t> tile(tileRow * layout.TileSize);
        const size_t bytesPerPixel =
            static_cast<size_t>(layout.SamplesPerPixel * layout.BitsPerSample) / 8;
        if (bytesPerPixel == 0)
            fail(); // tiles are written for whole-byte pixels only
        for (int ty = 0; ty < layout.Height; ty += layout.TileSize) {
            for (int tx = 0; tx < layout.Width; tx += layout.TileSize) {
                // Clears what the previous tile left, so the part of an edge tile outside the
                // image is zero. With Width 100 and TileSize 64, the second tile starts at 64,
                // takes w = 36 pixels per row and pads the other 28.
                std::fill(tile.begin(), tile.end(), 0);
                const int w = std::min(layout.TileSize, layout.Width - tx);
                for (int y = 0; y < layout.TileSize && ty + y < layout.Height; ++y)
                    std::copy_n(layout.Rows.data() + rowBytes * (ty + y) + tx * bytesPerPixel,
                                w * bytesPerPixel, tile.data() + tileRow * y);
                if (TIFFWriteTile(tif, tile.data(), static_cast<uint32_t>(tx),
                                  static_cast<uint32_t>(ty), 0, 0) < 0)
                    fail();
            }
        }
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(layout.RowsPerStrip));
        std::vector<uint8_t> row(rowBytes);
        for (int y = 0; y < layout.Height; ++y) {
            // TIFFWriteScanline takes a non-const buffer and may change it in place, for instance
            // when swapping bytes, so it gets a copy; Rows must stay intact for the next page.
            std::copy_n(layout.Rows.data() + rowBytes * y, rowBytes, row.data());
            if (TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) < 0)
                fail();
        }
    }
    if (!TIFFWriteDirectory(tif))
        fail();
}

} // namespace

size_t TiffRowBytes(const TTiffWriteSpec& layout)
{
    // Adding 7 rounds up to whole bytes: 10 one-bit pixels give 17 / 8 = 2.
    return (static_cast<size_t>(layout.Width) * layout.SamplesPerPixel * layout.BitsPerSample + 7) /
           8;
}

void WriteTiff(const std::string& path, const TTiffWriteSpec& layout)
{
    // The sign tests come first, so the casts to size_t see positive sizes only. Rows may be
    // longer than needed; the surplus is ignored.
    if (layout.Width <= 0 || layout.Height <= 0 ||
        layout.Rows.size() < TiffRowBytes(layout) * static_cast<size_t>(layout.Height))
        throw EFileError("TIFF writer: rows do not match the image size");
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(),
                                                                         TIFFOpenOptionsFree);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), SilenceMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), SilenceMessage, nullptr);
    // Cleared so that a failed open which sets no errno is reported as EIO and not as some older
    // error.
    errno = 0;
    std::unique_ptr<TIFF, TiffCloser> tif(TIFFOpenExt(path.c_str(), "w", options.get()));
    if (!tif)
        throw EFileError("Cannot write " + path + ": " + std::strerror(errno ? errno : EIO));
    for (int page = 0; page < std::max(1, layout.Pages); ++page)
        WriteDirectory(tif.get(), layout);
}
