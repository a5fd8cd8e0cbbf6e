// PBM, PGM and PPM reader: P1 to P6, comments in the header, any maxval from 1 to 65535 (two
// bytes a sample, most significant first, from 256 on). Samples above maxval count as maxval.
//
// Checks: sizes against the picture limits; before allocating, the file must be long enough for
// every sample (binary: its bytes; text: one character per bit, two per number), or with
// pgwaIgnore half of them, so that a short file keeps its rows (CheckDataCanFill); a binary file
// must hold at least one whole row.
#include "PGPixels.h"

#include <cctype>
#include <vector>

namespace {

struct TPnmHeader {
    char Kind = 0; // '1' to '6'
    std::int64_t Width = 0, Height = 0;
    std::uint32_t MaxVal = 1;
    std::size_t DataOffset = 0;

    bool Binary() const { return Kind >= '4'; }
    bool Bitmap() const { return Kind == '1' || Kind == '4'; }
    int Channels() const { return Kind == '3' || Kind == '6' ? 3 : 1; }
    std::size_t SampleBytes() const { return MaxVal > 255 ? 2 : 1; }
};

bool IsSpace(std::uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Skips white space and comments ('#' to the end of the line).
void SkipSpace(TPGCursor& c, TPGBytes data)
{
    while (!c.AtEnd()) {
        const std::uint8_t b = data[c.Pos()];
        if (b == '#') {
            while (!c.AtEnd() && data[c.Pos()] != '\n' && data[c.Pos()] != '\r')
                c.Skip(1);
        } else if (IsSpace(b)) {
            c.Skip(1);
        } else {
            return;
        }
    }
}

// A decimal number after white space and comments: notNumber when there is none, tooLarge when
// it exceeds limit.
std::uint32_t ReadNumber(TPGCursor& c, TPGBytes data, std::uint32_t limit, const char* tooLarge,
                         const char* notNumber)
{
    SkipSpace(c, data);
    if (c.AtEnd())
        throw EPGTruncated();
    if (!std::isdigit(data[c.Pos()]))
        throw EReadError(notNumber);
    std::uint64_t value = 0;
    while (!c.AtEnd() && std::isdigit(data[c.Pos()])) {
        value = value * 10 + (c.U8() - '0');
        if (value > limit)
            throw EReadError(tooLarge);
    }
    return static_cast<std::uint32_t>(value);
}

TPnmHeader ParseHeader(TPGBytes data)
{
    TPGCursor c(data);
    TPnmHeader h;
    if (c.U8() != 'P')
        throw EReadError(ErrBadHeader);
    h.Kind = static_cast<char>(c.U8());
    if (h.Kind < '1' || h.Kind > '6')
        throw EReadError(ErrUnsupported);
    h.Width = ReadNumber(c, data, MaxPictureSide, ErrTooLarge, ErrBadHeader);
    h.Height = ReadNumber(c, data, MaxPictureSide, ErrTooLarge, ErrBadHeader);
    if (!h.Bitmap()) {
        h.MaxVal = ReadNumber(c, data, 65535, ErrBadHeader, ErrBadHeader);
        if (h.MaxVal == 0)
            throw EReadError(ErrBadHeader);
    }
    CheckImageSize(h.Width, h.Height);
    if (h.Binary()) { // exactly one white-space character before the samples
        if (!IsSpace(c.U8()))
            throw EReadError(ErrBadHeader);
    }
    h.DataOffset = c.Pos();
    return h;
}

// Sample value to byte, precomputed for every value up to maxval.
std::vector<std::uint8_t> ScaleTable(std::uint32_t maxVal)
{
    std::vector<std::uint8_t> table(maxVal + 1);
    for (std::uint32_t v = 0; v <= maxVal; ++v)
        table[v] = ScaleToByte(v, maxVal);
    return table;
}

// Reads one sample from the text or binary stream.
class TSampleReader {
public:
    TSampleReader(const TPnmHeader& h, TPGBytes data)
        : FHeader(h), FData(data), FCursor(data, h.DataOffset)
    {
    }
    std::uint32_t Next()
    {
        if (FHeader.Binary())
            return FHeader.SampleBytes() == 2 ? FCursor.U16BE() : FCursor.U8();
        if (FHeader.Kind == '1') { // single digits, separated or not
            SkipSpace(FCursor, FData);
            const std::uint8_t b = FCursor.U8();
            if (b != '0' && b != '1')
                throw EReadError(ErrBadData);
            return b - '0';
        }
        return ReadNumber(FCursor, FData, 0xFFFFFFFFu, ErrBadData, ErrBadData);
    }
    TPGBytes Bytes(std::size_t count) { return FCursor.Bytes(count); }

private:
    const TPnmHeader& FHeader;
    TPGBytes FData;
    TPGCursor FCursor;
};

// Bytes of one binary row, and whether the file holds the whole image (or, for text, might).
std::size_t BinaryRowBytes(const TPnmHeader& h)
{
    if (h.Kind == '4')
        return static_cast<std::size_t>(h.Width + 7) / 8;
    return static_cast<std::size_t>(h.Width) * static_cast<std::size_t>(h.Channels()) *
           h.SampleBytes();
}

void CheckLength(const TPnmHeader& h, TPGBytes data, const TPGLoadOptions& options)
{
    const std::uint64_t remaining = data.size() - h.DataOffset;
    if (h.Binary()) {
        if (BinaryRowBytes(h) > remaining)
            throw EPGTruncated(); // not one whole row
        CheckDataCanFill(remaining, *checked_mul(BinaryRowBytes(h), h.Height), options);
    } else {
        const std::uint64_t perSample = h.Kind == '1' ? 1 : 2;
        CheckDataCanFill((remaining + 1) / perSample, *checked_mul(h.Width, h.Height, h.Channels()),
                         options);
    }
}

// Stores one pixel from its samples, each taken by sample().
template <class Sample> void PutPixels(const TPnmHeader& h, std::uint8_t* out, Sample sample)
{
    const auto width = static_cast<std::int32_t>(h.Width);
    for (std::int32_t x = 0; x < width; ++x, out += 3) {
        if (h.Channels() == 3) {
            const std::uint8_t r = sample(), g = sample(), b = sample();
            PutRgb(out, r, g, b);
        } else {
            const std::uint8_t v = sample();
            PutRgb(out, v, v, v);
        }
    }
}

void DecodeRow(const TPnmHeader& h, TSampleReader& reader, const std::vector<std::uint8_t>& scale,
               std::uint8_t* out)
{
    if (h.Kind == '4') {
        const TPGBytes row = reader.Bytes(BinaryRowBytes(h));
        for (std::int32_t x = 0; x < static_cast<std::int32_t>(h.Width); ++x, out += 3) {
            const std::uint8_t v = PackedIndex(row.data(), x, 1) ? 0 : 255;
            PutRgb(out, v, v, v);
        }
    } else if (h.Binary()) { // the whole row at once, samples taken from it unchecked
        const std::uint8_t* in = reader.Bytes(BinaryRowBytes(h)).data();
        if (h.SampleBytes() == 1)
            PutPixels(h, out, [&] { return scale[std::min<std::uint32_t>(*in++, h.MaxVal)]; });
        else
            PutPixels(h, out, [&] {
                const std::uint32_t v = std::uint32_t{in[0]} << 8 | in[1];
                in += 2;
                return scale[std::min(v, h.MaxVal)];
            });
    } else {
        PutPixels(h, out, [&] { return scale[std::min(reader.Next(), h.MaxVal)]; });
    }
}

} // namespace

void LoadPnm(TPGBytes data, TPGPicture& picture, const TPGLoadOptions& options)
{
    const TPnmHeader h = ParseHeader(data);
    CheckLength(h, data, options);
    // PBM stores ink: 1 is black.
    std::vector<std::uint8_t> scale =
        h.Bitmap() ? std::vector<std::uint8_t>{255, 0} : ScaleTable(h.MaxVal);
    picture.SetSize(static_cast<std::int32_t>(h.Width), static_cast<std::int32_t>(h.Height));
    TSampleReader reader(h, data);
    std::int32_t y = 0;
    DecodeTolerant(
        options,
        [&] {
            for (; y < picture.Height(); ++y)
                DecodeRow(h, reader, scale, picture.Row(y));
        },
        [&] { picture.ClearRows(y, picture.Height()); });
}

TPGHeaderInfo PnmInfo(TPGBytes data)
{
    const TPnmHeader h = ParseHeader(data);
    static const char* const names[] = {"PBM", "PGM", "PPM"};
    static const char* const descriptions[] = {"Portable bitmap", "Portable graymap",
                                               "Portable pixmap"};
    const int kind = (h.Kind - '1') % 3;
    TPGHeaderInfo info;
    info.FormatName = names[kind];
    info.Description = descriptions[kind];
    info.Details = h.Binary() ? "binary" : "text";
    if (!h.Bitmap())
        info.Details += ", maxval " + std::to_string(h.MaxVal);
    info.ImageWidth = static_cast<std::int32_t>(h.Width);
    info.ImageHeight = static_cast<std::int32_t>(h.Height);
    info.BitsPerPixel = h.Bitmap() ? 1 : static_cast<int>(8 * h.SampleBytes()) * h.Channels();
    info.ColorsText = ColorsTextForBits(info.BitsPerPixel);
    info.ImageCount = 1;
    return info;
}
