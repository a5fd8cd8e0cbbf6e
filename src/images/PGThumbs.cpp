// The thumbnail cache.
#include "PGThumbs.h"

#include "AsciiText.h"
#include "Bitmap24.h"
#include "PGReaders.h"

#include <algorithm>
#include <limits>

namespace {

// The silver a thumbnail shows around its picture.
constexpr TPGColor ThumbBackground{192, 192, 192};

bool HasBmpExtension(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    return dot != std::string::npos && SameTextAscii(std::string_view(path).substr(dot), ".bmp");
}

std::int32_t ClampToInt32(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

} // namespace

bool TThumb::SetFileName(const std::string& path)
{
    FileName = path;
    return ReadImageInfo(path, HeaderInfo);
}

void TThumb::CopyPixelsFrom(const TPGPicture& picture)
{
    Width = picture.Width();
    Height = picture.Height();
    RowBytes = static_cast<std::int32_t>(picture.RowSize());
    Pixels.assign(picture.Pixels().begin(),
                  picture.Pixels().begin() +
                      static_cast<std::ptrdiff_t>(picture.RowSize() * std::size_t(Height)));
}

void TThumb::CopyPixelsTo(TPGPicture& picture) const
{
    picture.SetSize(Width, Height, ThumbPixelFormat);
    if (!HasPixels())
        return;
    const std::size_t bytes =
        std::min<std::size_t>(static_cast<std::size_t>(RowBytes), picture.RowSize());
    for (std::int32_t y = 0; y < Height; ++y) {
        const std::size_t offset = static_cast<std::size_t>(RowBytes) * static_cast<std::size_t>(y);
        if (offset + bytes > Pixels.size())
            break; // a buffer shorter than its rows: copy what it holds
        std::copy_n(Pixels.data() + offset, bytes, picture.Row(y));
    }
}

TPGRect ThumbPlacement(std::int32_t fullWidth, std::int32_t fullHeight, std::int32_t thumbWidth,
                       std::int32_t thumbHeight)
{
    // s = edge / length, at most 1; the scaled sides are truncated. Worked in integers so that
    // the fitted side comes out exactly as the thumbnail edge (floating point can give one less).
    const std::int64_t edge = fullWidth > fullHeight ? thumbWidth : thumbHeight;
    const std::int64_t length = fullWidth > fullHeight ? fullWidth : fullHeight;
    std::int64_t sw = fullWidth, sh = fullHeight;
    if (length > 0 && edge < length) {
        sw = std::int64_t{fullWidth} * edge / length;
        sh = std::int64_t{fullHeight} * edge / length;
    }
    const auto w = static_cast<std::int32_t>(sw), h = static_cast<std::int32_t>(sh);
    return Bounds((thumbWidth - w) / 2, (thumbHeight - h) / 2, w, h);
}

int JpegScaleDenomFor(std::int32_t fullWidth, std::int32_t fullHeight, const TPGRect& placement)
{
    // A DCT-scaled picture is a band-limited stand-in for the pixels' averages: a pixel is the
    // mean of its block, which the precise stretch weighs as a flat area. Shrinking it by
    // MinFinalFactor or more keeps the sharpest edges within a few levels of a full decoding's
    // (measured on Debian's wallpapers and the photos made from them: a factor of 2 left up to 28
    // levels, 3 up to 28, 4 up to 12). Below 4 even the luma alone of some photos is 13 levels off
    // at 1/8, and 4:2:2 chroma, a sample to two pixels at any scale, more.
    constexpr std::int64_t MinFinalFactor = 4;
    for (const int denom : {8, 4, 2}) {
        if (fullWidth >= MinFinalFactor * denom * placement.Width() &&
            fullHeight >= MinFinalFactor * denom * placement.Height())
            return denom;
    }
    return 1;
}

void TPGThumbs::SetFiles(const std::vector<std::string>& names, const std::string& folder)
{
    Folder = folder;
    FileNames = names;
}

void TPGThumbs::ResetThumbs()
{
    Thumbs.clear();
    Thumbs.resize(FileNames.size());
    LoadedCount = 0;
}

void TPGThumbs::SetThumbSize(std::int32_t width, std::int32_t height)
{
    ThumbWidth = width;
    ThumbHeight = height;
    // A size without area, or a negative budget, holds nothing (rather than dividing by zero).
    const std::int64_t thumbBytes = std::int64_t{width} * height * 3;
    const std::int64_t budget = std::int64_t{BufferKB} * 1024;
    Capacity = thumbBytes > 0 && budget > 0 ? ClampToInt32(budget / thumbBytes) : 0;
}

void TPGThumbs::PlanLoad()
{
    const auto n = static_cast<std::int64_t>(Thumbs.size());
    const std::int64_t capacity = std::max(0, Capacity);
    const std::int64_t firstVisible = std::max<std::int64_t>(0, std::int64_t{TopRow} * Columns);
    FirstVisible = ClampToInt32(firstVisible);

    std::int64_t windowStart;
    if (firstVisible + capacity > n) {
        windowStart = n - capacity;
    } else {
        const std::int64_t columns = std::max(1, Columns); // no grid yet: one column
        CapacityRows = ClampToInt32((capacity + columns - 1) / columns);
        windowStart = firstVisible - (std::int64_t{CapacityRows} * 30 / 100) * columns;
    }
    windowStart = std::max<std::int64_t>(0, windowStart);
    WindowStart = ClampToInt32(windowStart);

    const std::int64_t windowEnd = std::min(windowStart + capacity, n);
    for (std::int64_t i = 0; i < n; ++i) {
        if ((i < windowStart || i >= windowEnd) && Thumbs[i]) {
            Thumbs[i].reset();
            --LoadedCount;
        }
    }

    LoadQueue.clear();
    for (std::int64_t i = firstVisible; i < windowEnd; ++i)
        LoadQueue.push_back(static_cast<std::int32_t>(i));
    for (std::int64_t i = std::min(firstVisible, n) - 1; i >= windowStart; --i)
        LoadQueue.push_back(static_cast<std::int32_t>(i));
    QueuePos = 0;
}

namespace {

// Draws source, the full picture decoded at 1/denom, onto a thumbnail of the given size.
void DrawThumb(TThumb& thumb, const TPGPicture& source, std::int32_t fullWidth,
               std::int32_t fullHeight, int denom, std::int32_t thumbWidth,
               std::int32_t thumbHeight)
{
    if (source.Empty() || thumbWidth <= 0 || thumbHeight <= 0)
        return; // stays failed
    TPGPicture picture;
    picture.SetSize(thumbWidth, thumbHeight, ThumbPixelFormat);
    picture.BackgroundColor = ThumbBackground;
    picture.Clear();
    picture.StretchMode = smPrecise;
    const TPGRect placement = ThumbPlacement(fullWidth, fullHeight, thumbWidth, thumbHeight);
    picture.StretchDrawReduced(placement, source, fullWidth, fullHeight, denom);
    thumb.CopyPixelsFrom(picture);
}

// The ".bmp" route: the bitmap loader, which refuses what it cannot read (null).
std::unique_ptr<TThumb> MakeThumbViaBitmap(const std::string& path, std::int32_t thumbWidth,
                                           std::int32_t thumbHeight)
{
    // One read of the file serves the bitmap loader and the header.
    TPGPicture source;
    std::vector<std::uint8_t> data;
    try {
        data = ReadWholeFile(path);
        TBitmap bitmap;
        bitmap.LoadFromBytes(data);
        TakeOverBitmap(source, bitmap);
    } catch (const std::exception&) {
        return nullptr;
    }
    auto thumb = std::make_unique<TThumb>();
    thumb->FileName = path;
    try {
        thumb->HeaderInfo = BmpInfo(data);
    } catch (const std::exception&) {
        thumb->HeaderInfo = {};
    }
    data = {};
    try {
        DrawThumb(*thumb, source, source.Width(), source.Height(), 1, thumbWidth, thumbHeight);
    } catch (const std::exception&) {
        thumb->Width = thumb->Height = thumb->RowBytes = 0;
        thumb->Pixels.clear();
    }
    return thumb;
}

} // namespace

std::unique_ptr<TThumb> MakeThumbOfSize(const std::string& path, std::int32_t thumbWidth,
                                        std::int32_t thumbHeight)
{
    if (HasBmpExtension(path))
        return MakeThumbViaBitmap(path, thumbWidth, thumbHeight);

    auto thumb = std::make_unique<TThumb>();
    thumb->FileName = path;
    try {
        TPGPicture source;
        source.BackgroundColor = ThumbBackground; // transparent areas read as the empty area
        source.LoadOptions.ReadWarnings = pgwaIgnore;
        source.LoadOptions.JpegMethod = jmFast;
        source.LoadOptions.GammaCorrection = false;

        // One read of the file serves the header and the pixels (SetFileName and LoadFromFile
        // would each read it whole).
        const TPGReader* reader = FindReader(path);
        if (!reader)
            return thumb; // no reader for the extension: failed, header empty
        const std::vector<std::uint8_t> data = ReadWholeFile(path);
        try {
            thumb->HeaderInfo = reader->Info(data);
        } catch (const std::exception&) {
            thumb->HeaderInfo = {};
        }

        // The header's full size places the picture; a JPEG is decoded at the smallest DCT scale
        // that still covers the placement, which the precise stretch then shrinks as it would
        // the full picture. Other readers ignore the scale.
        std::int32_t fullWidth = thumb->HeaderInfo.ImageWidth;
        std::int32_t fullHeight = thumb->HeaderInfo.ImageHeight;
        if (fullWidth > 0 && fullHeight > 0)
            source.LoadOptions.JpegScaleDenom =
                JpegScaleDenomFor(fullWidth, fullHeight,
                                  ThumbPlacement(fullWidth, fullHeight, thumbWidth, thumbHeight));
        reader->Load(data, source, source.LoadOptions);

        const int denom = source.LoadOptions.JpegScaleDenom;
        const bool scaledFromHeader = denom > 1 && fullWidth > 0 && fullHeight > 0 &&
                                      source.Width() == (fullWidth + denom - 1) / denom &&
                                      source.Height() == (fullHeight + denom - 1) / denom;
        if (!scaledFromHeader) {
            fullWidth = source.Width();
            fullHeight = source.Height();
        }
        DrawThumb(*thumb, source, fullWidth, fullHeight, scaledFromHeader ? denom : 1, thumbWidth,
                  thumbHeight);
    } catch (const std::exception&) {
        thumb->Width = thumb->Height = thumb->RowBytes = 0;
        thumb->Pixels.clear();
    }
    return thumb;
}

bool NeedsThumb(const TThumb* slot, std::int32_t thumbWidth, std::int32_t thumbHeight)
{
    return !slot ||
           (slot->HasPixels() && (slot->Width != thumbWidth || slot->Height != thumbHeight));
}

void UseThumbPackSettings()
{
    PackSettings().JpegMethod = jmFast;
    PackSettings().GammaCorrection = false;
}

std::unique_ptr<TThumb> TPGThumbs::MakeThumb(const std::string& path) const
{
    UseThumbPackSettings();
    return MakeThumbOfSize(path, ThumbWidth, ThumbHeight);
}
