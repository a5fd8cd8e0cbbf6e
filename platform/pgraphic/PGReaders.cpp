// The table of readers by extension, the checked byte cursor and the size check.
#include "PGReaders.h"

#include "AsciiText.h"
#include "PGPixels.h"

#include "SysUtils.h"

#include <array>

namespace {

// Extensions as the thumbnail mask lists them; one row per extension.
constexpr std::array ReaderTable{
    TPGReader{".BMP", LoadBmp, BmpInfo},    TPGReader{".DIB", LoadBmp, BmpInfo},
    TPGReader{".RLE", LoadBmp, BmpInfo},    TPGReader{".PCX", LoadPcx, PcxInfo},
    TPGReader{".PBM", LoadPnm, PnmInfo},    TPGReader{".PGM", LoadPnm, PnmInfo},
    TPGReader{".PPM", LoadPnm, PnmInfo},    TPGReader{".TGA", LoadTga, TgaInfo},
    TPGReader{".JPG", LoadJpeg, JpegInfo},  TPGReader{".JIF", LoadJpeg, JpegInfo},
    TPGReader{".JPE", LoadJpeg, JpegInfo},  TPGReader{".JPEG", LoadJpeg, JpegInfo},
    TPGReader{".PNG", LoadPng, PngInfo},    TPGReader{".TIF", LoadTiff, TiffInfo},
    TPGReader{".TIFF", LoadTiff, TiffInfo},
};

} // namespace

std::span<const TPGReader> Readers()
{
    // The table has static storage, so the span, and the pointers FindReader returns, stay valid
    // for the whole run.
    return ReaderTable;
}

const TPGReader* FindReader(std::string_view path)
{
    // Cutting at the last separator first keeps a dot in a directory name from counting: "a.b/pic"
    // leaves "pic", which has no extension and gives null.
    const std::size_t slash = path.find_last_of("/\\:");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return nullptr;
    // The dot stays in, as the table's extensions have it; "x.tar.png" gives ".png".
    const std::string_view extension = name.substr(dot);
    for (const TPGReader& reader : ReaderTable) {
        if (SameTextAscii(reader.Extension, extension))
            return &reader;
    }
    return nullptr;
}

void ThrowBadIndex()
{
    throw EReadError(ErrBadIndex);
}

void CheckImageSize(std::int64_t width, std::int64_t height)
{
    // Tested before the limits, so that a zero or negative side reports a bad header rather than a
    // size problem.
    if (width <= 0 || height <= 0)
        throw EReadError(ErrBadHeader);
    if (!PictureSizeAllowed(width, height))
        throw EReadError(ErrTooLarge);
}

void CheckDataCanFill(std::uint64_t canFill, std::uint64_t needed, const TPGLoadOptions& options)
{
    // Half is rounded up: 5 needed requires 3, and 1 still requires 1, where needed / 2 would let
    // empty data pass.
    const std::uint64_t required =
        options.ReadWarnings == pgwaIgnore ? needed - needed / 2 : needed;
    if (canFill < required)
        throw EPGTruncated();
}

// Defined out of line because the header declares EPGTruncated only after TPGCursor, so the inline
// Need cannot name it.
void TPGCursor::ThrowTruncated()
{
    throw EPGTruncated();
}

void TPGCursor::Seek(std::size_t pos)
{
    if (pos > FData.size())
        throw EPGTruncated();
    FPos = pos;
}

std::uint16_t TPGCursor::U16LE()
{
    // Checking both bytes before touching either means a failed read leaves the position unmoved.
    Need(2);
    const std::uint16_t value = static_cast<std::uint16_t>(FData[FPos] | FData[FPos + 1] << 8);
    FPos += 2;
    return value;
}

std::uint32_t TPGCursor::U32LE()
{
    Need(4);
    // Each byte is widened before its shift; as a promoted int, a top byte from 0x80 up would
    // shift into the sign bit.
    const std::uint32_t value = std::uint32_t{FData[FPos]} | std::uint32_t{FData[FPos + 1]} << 8 |
                                std::uint32_t{FData[FPos + 2]} << 16 |
                                std::uint32_t{FData[FPos + 3]} << 24;
    FPos += 4;
    return value;
}

std::uint16_t TPGCursor::U16BE()
{
    Need(2);
    // Most significant byte first: 0x01 0x00 gives 256.
    const std::uint16_t value = static_cast<std::uint16_t>(FData[FPos] << 8 | FData[FPos + 1]);
    FPos += 2;
    return value;
}

std::uint32_t TPGCursor::U32BE()
{
    Need(4);
    const std::uint32_t value =
        std::uint32_t{FData[FPos]} << 24 | std::uint32_t{FData[FPos + 1]} << 16 |
        std::uint32_t{FData[FPos + 2]} << 8 | std::uint32_t{FData[FPos + 3]};
    FPos += 4;
    return value;
}
