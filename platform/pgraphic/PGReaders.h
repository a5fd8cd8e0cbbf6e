// The pack's file readers, chosen by extension, and what they share: the signatures of a reader's
// two functions, the table of readers, and a checked cursor over a file's bytes.
//
// Every reader gets the whole file as bytes. Load fills the picture (its BackgroundColor is what
// alpha is composited over; options as the picture's LoadOptions) and throws EReadError with one of
// the texts below on a damaged, hostile or unsupported file. Info reads only the header and throws
// the same way. With pgwaIgnore a file that ends inside its pixel data keeps the rows decoded so
// far and the rest of the picture is cleared to the background colour; with pgwaFail it throws.
//
// The table (PGReaders.cpp) holds one row per extension: our BMP/DIB/RLE, PCX, PBM/PGM/PPM and
// TGA readers (PGBmp.cpp, PGPcx.cpp, PGPnm.cpp, PGTga.cpp) and the JPEG, PNG and TIFF readers on
// libjpeg-turbo, libpng and libtiff (PGJpeg.cpp, PGPng.cpp, PGTiff.cpp). Each reader's file opens
// with its limits, its checks and its policy for runs that cross a row.
#pragma once

#include "PGraphic.h"
#include "SysUtils.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using TPGBytes = std::span<const std::uint8_t>;
using TPGLoadFunction = void (*)(TPGBytes data, TPGPicture& picture, const TPGLoadOptions& options);
using TPGInfoFunction = TPGHeaderInfo (*)(TPGBytes data);

struct TPGReader {
    std::string_view Extension; // upper case, with the dot: ".BMP"
    TPGLoadFunction Load;
    TPGInfoFunction Info;
};

// The whole file as bytes. Throws EFileError when it cannot be opened or read.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

// Every reader in the pack.
std::span<const TPGReader> Readers();

// The reader for a path's extension, matched without regard to ASCII case; null when none.
const TPGReader* FindReader(std::string_view path);

// Failure texts shared by the readers.
inline constexpr const char* ErrTruncated = "Unexpected end of file";
inline constexpr const char* ErrTooLarge = "Image too large";
inline constexpr const char* ErrBadHeader = "Invalid image header";
inline constexpr const char* ErrUnsupported = "Unsupported image format";
inline constexpr const char* ErrBadData = "Corrupt image data";
inline constexpr const char* ErrBadIndex = "Palette index out of range";
inline constexpr const char* ErrNoReader = "Unknown image file extension";

// Throws EReadError(ErrTooLarge) unless width x height is within the picture limits and both
// sides are above zero (ErrBadHeader for a zero or negative side).
void CheckImageSize(std::int64_t width, std::int64_t height);

// Before a picture is allocated: canFill is how much of the image the file's data could give at
// its coding's best ratio, needed the whole image, in a unit the reader chooses (bytes, rows,
// pixels, blocks). With pgwaFail the data must be able to give all of it; with pgwaIgnore at
// least half, so that a file cut off late keeps its rows while one that holds little or no pixel
// data gets no picture of its declared size. Throws EPGTruncated otherwise.
void CheckDataCanFill(std::uint64_t canFill, std::uint64_t needed, const TPGLoadOptions& options);

// A cursor over a file's bytes. Every read is checked: reading past the end throws
// EPGTruncated. Numbers are assembled byte by byte.
class TPGCursor {
public:
    explicit TPGCursor(TPGBytes data, std::size_t pos = 0) : FData(data), FPos(pos) {}

    std::size_t Pos() const { return FPos; }
    std::size_t Size() const { return FData.size(); }
    std::size_t Remaining() const { return FPos < FData.size() ? FData.size() - FPos : 0; }
    bool AtEnd() const { return Remaining() == 0; }

    void Seek(std::size_t pos); // throws past the end; the end itself is allowed
    void Skip(std::size_t count)
    {
        Need(count);
        FPos += count;
    }
    std::uint8_t U8()
    {
        Need(1);
        return FData[FPos++];
    }
    std::uint16_t U16LE();
    std::uint32_t U32LE();
    std::int32_t I32LE() { return static_cast<std::int32_t>(U32LE()); }
    std::uint16_t U16BE();
    std::uint32_t U32BE();
    TPGBytes Bytes(std::size_t count) // the next count bytes
    {
        Need(count);
        const TPGBytes bytes = FData.subspan(FPos, count);
        FPos += count;
        return bytes;
    }

private:
    void Need(std::size_t count) const
    {
        if (count > Remaining()) [[unlikely]]
            ThrowTruncated();
    }
    [[noreturn]] static void ThrowTruncated();
    TPGBytes FData;
    std::size_t FPos;
};

// The data ended inside the pixels. An EReadError, so callers see a read error like any other;
// thrown by TPGCursor so that DecodeTolerant can tell an early end from damaged data.
class EPGTruncated : public EReadError {
public:
    EPGTruncated() : EReadError(ErrTruncated) {}
};

// Runs decodePixels(). When the data ends early (EPGTruncated) and options.ReadWarnings is
// pgwaIgnore, the error is swallowed and clearRest() is called to clear the rows not reached;
// otherwise, and for every other error, it passes on.
template <class Decode, class Clear>
void DecodeTolerant(const TPGLoadOptions& options, Decode decodePixels, Clear clearRest)
{
    try {
        decodePixels();
    } catch (const EPGTruncated&) {
        if (options.ReadWarnings != pgwaIgnore)
            throw;
        clearRest();
    }
}

// Our readers.
void LoadBmp(TPGBytes data, TPGPicture& picture, const TPGLoadOptions& options);
TPGHeaderInfo BmpInfo(TPGBytes data);
void LoadPcx(TPGBytes data, TPGPicture& picture, const TPGLoadOptions& options);
TPGHeaderInfo PcxInfo(TPGBytes data);
void LoadPnm(TPGBytes data, TPGPicture& picture, const TPGLoadOptions& options);
TPGHeaderInfo PnmInfo(TPGBytes data);
void LoadTga(TPGBytes data, TPGPicture& picture, const TPGLoadOptions& options);
TPGHeaderInfo TgaInfo(TPGBytes data);

// libjpeg-turbo, libpng and libtiff readers (PGJpeg.cpp, PGPng.cpp, PGTiff.cpp).
void LoadJpeg(TPGBytes data, TPGPicture& picture, const TPGLoadOptions& options);
TPGHeaderInfo JpegInfo(TPGBytes data);
void LoadPng(TPGBytes data, TPGPicture& picture, const TPGLoadOptions& options);
TPGHeaderInfo PngInfo(TPGBytes data);
void LoadTiff(TPGBytes data, TPGPicture& picture, const TPGLoadOptions& options);
TPGHeaderInfo TiffInfo(TPGBytes data);
