// TGA reader: colour-mapped (types 1 and 9), true-colour (2 and 10) and greyscale (3 and 11),
// stored or RLE-coded; 8, 15, 16, 24 and 32 bits a pixel; colour maps of 15, 16, 24 or 32-bit
// entries; bottom-left and top-left origins, and right-to-left rows. 32-bit pixels (and 16-bit
// greyscale, grey and alpha) with alpha bits in the descriptor are composited over the
// background colour (unless DropAlpha); the attribute bit of 16-bit pixels is not used as alpha.
//
// Checks: sizes against the picture limits; colour indexes against the map (ErrBadIndex); before
// allocating, the file must be long enough to hold the image at its coding's best ratio (stored:
// 1; RLE: 128 pixels from one packet of a count byte and one pixel), or with pgwaIgnore half of
// it, so that a short file keeps its rows (CheckDataCanFill).
// Runs: the RLE data is one stream of pixels, and a packet may carry on from the end of one row
// into the next (as older writers do); a packet that reaches past the last pixel ends the image
// there and its excess is dropped.
#include "PGPixels.h"

#include <vector>

namespace {

enum TTgaKind { tkMapped, tkTrueColour, tkGrey };

struct TTgaHeader {
    TTgaKind Kind = tkTrueColour;
    bool Rle = false;
    int Depth = 0;     // bits a pixel
    int AlphaBits = 0; // from the descriptor
    bool TopDown = false, RightToLeft = false;
    std::int64_t Width = 0, Height = 0;
    unsigned MapFirst = 0;
    std::vector<TPGColor> Map;
    std::vector<std::uint8_t> MapAlpha;
    std::size_t DataOffset = 0;

    std::size_t PixelBytes() const { return (static_cast<std::size_t>(Depth) + 7) / 8; }
};

struct TTgaType {
    std::uint8_t Code;
    TTgaKind Kind;
    bool Rle;
    const char* Description;
};

constexpr TTgaType Types[] = {
    {1, tkMapped, false, "Colour-mapped"},   {2, tkTrueColour, false, "True colour"},
    {3, tkGrey, false, "Greyscale"},         {9, tkMapped, true, "Colour-mapped"},
    {10, tkTrueColour, true, "True colour"}, {11, tkGrey, true, "Greyscale"},
};

const TTgaType& TypeOf(std::uint8_t code)
{
    for (const TTgaType& type : Types) {
        if (type.Code == code)
            return type;
    }
    throw EReadError(ErrUnsupported);
}

bool DepthAllowed(TTgaKind kind, int depth)
{
    switch (kind) {
    case tkMapped:
        return depth == 8 || depth == 16;
    case tkGrey:
        return depth == 8 || depth == 16;
    default:
        return depth == 15 || depth == 16 || depth == 24 || depth == 32;
    }
}

// A 15/16, 24 or 32-bit little-endian colour (blue first); alpha 255 when it has none.
void DecodeColour(const std::uint8_t* p, int bits, TPGColor& colour, std::uint8_t& alpha)
{
    alpha = 255;
    if (bits <= 16) {
        const unsigned v = p[0] | p[1] << 8;
        colour = {ScaleToByte(v >> 10 & 31, 31), ScaleToByte(v >> 5 & 31, 31),
                  ScaleToByte(v & 31, 31)};
        return;
    }
    colour = {p[2], p[1], p[0]};
    if (bits == 32)
        alpha = p[3];
}

TTgaHeader ParseHeader(TPGBytes data)
{
    TPGCursor c(data);
    TTgaHeader h;
    const std::uint8_t idLength = c.U8();
    const std::uint8_t mapType = c.U8();
    const TTgaType& type = TypeOf(c.U8());
    h.Kind = type.Kind;
    h.Rle = type.Rle;
    h.MapFirst = c.U16LE();
    const unsigned mapLength = c.U16LE();
    const int mapBits = c.U8();
    c.Skip(4); // origin
    h.Width = c.U16LE();
    h.Height = c.U16LE();
    h.Depth = c.U8();
    const std::uint8_t descriptor = c.U8();
    h.AlphaBits = descriptor & 15;
    h.RightToLeft = descriptor & 0x10;
    h.TopDown = descriptor & 0x20;
    CheckImageSize(h.Width, h.Height);
    if (mapType > 1 || (h.Kind == tkMapped && mapType != 1) || !DepthAllowed(h.Kind, h.Depth))
        throw EReadError(ErrUnsupported);
    c.Skip(idLength);
    if (mapType == 1) {
        if (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32)
            throw EReadError(ErrUnsupported);
        const std::size_t entryBytes = (static_cast<std::size_t>(mapBits) + 7) / 8;
        const TPGBytes map = c.Bytes(mapLength * entryBytes);
        if (h.Kind == tkMapped) { // other kinds skip their (unused) map
            h.Map.resize(mapLength);
            h.MapAlpha.resize(mapLength);
            for (unsigned i = 0; i < mapLength; ++i)
                DecodeColour(map.data() + i * entryBytes, mapBits, h.Map[i], h.MapAlpha[i]);
            if (mapBits != 32 || h.AlphaBits == 0)
                h.MapAlpha.assign(mapLength, 255);
        }
    }
    h.DataOffset = c.Pos();
    return h;
}

// Turns the file's pixel bytes into a colour, compositing alpha over the background.
class TPixelDecoder {
public:
    TPixelDecoder(const TTgaHeader& h, const TPGColor& background) : FHeader(h), FBack(background)
    {
    }

    void Put(const std::uint8_t* p, std::uint8_t* out) const
    {
        TPGColor colour;
        std::uint8_t alpha = 255;
        switch (FHeader.Kind) {
        case tkMapped: {
            const unsigned index = FHeader.Depth == 8 ? p[0] : p[0] | p[1] << 8u;
            if (index < FHeader.MapFirst || index - FHeader.MapFirst >= FHeader.Map.size())
                throw EReadError(ErrBadIndex);
            colour = FHeader.Map[index - FHeader.MapFirst];
            alpha = FHeader.MapAlpha[index - FHeader.MapFirst];
            break;
        }
        case tkGrey:
            colour = {p[0], p[0], p[0]};
            if (FHeader.Depth == 16 && FHeader.AlphaBits != 0)
                alpha = p[1];
            break;
        default:
            DecodeColour(p, FHeader.Depth, colour, alpha);
            if (FHeader.AlphaBits == 0)
                alpha = 255;
        }
        if (alpha == 255)
            PutRgb(out, colour.R, colour.G, colour.B);
        else
            PutRgb(out, CompositeOver(colour.R, alpha, FBack.R),
                   CompositeOver(colour.G, alpha, FBack.G),
                   CompositeOver(colour.B, alpha, FBack.B));
    }

private:
    const TTgaHeader& FHeader;
    TPGColor FBack;
};

// Walks the picture in the file's pixel order: rows from the origin's side, pixels from the
// left or the right.
class TPixelWalker {
public:
    TPixelWalker(TPGPicture& picture, const TTgaHeader& h) : FPicture(picture), FHeader(h)
    {
        StartRow();
    }
    std::uint8_t* Next()
    {
        if (FX == FPicture.Width()) {
            ++FFileRow;
            StartRow();
        }
        const std::int32_t x = FHeader.RightToLeft ? FPicture.Width() - 1 - FX : FX;
        ++FX;
        return FRow + 3 * static_cast<std::size_t>(x);
    }
    std::int32_t RowsDone() const { return FX == FPicture.Width() ? FFileRow + 1 : FFileRow; }

private:
    void StartRow()
    {
        FX = 0;
        FRow = FPicture.Row(FHeader.TopDown ? FFileRow : FPicture.Height() - 1 - FFileRow);
    }
    TPGPicture& FPicture;
    const TTgaHeader& FHeader;
    std::int32_t FFileRow = 0, FX = 0;
    std::uint8_t* FRow = nullptr;
};

void CheckLength(const TTgaHeader& h, TPGBytes data, const TPGLoadOptions& options)
{
    const std::uint64_t pixels = *checked_mul(h.Width, h.Height);
    const std::uint64_t remaining = data.size() - h.DataOffset;
    // One RLE packet: a count byte and one pixel value for up to 128 pixels.
    const std::uint64_t canFill = h.Rle ? (remaining + h.PixelBytes()) / (1 + h.PixelBytes()) * 128
                                        : remaining / h.PixelBytes();
    CheckDataCanFill(canFill, pixels, options);
}

} // namespace

void LoadTga(TPGBytes data, TPGPicture& picture, const TPGLoadOptions& options)
{
    TTgaHeader h = ParseHeader(data);
    if (options.DropAlpha) {
        h.AlphaBits = 0;
        h.MapAlpha.assign(h.MapAlpha.size(), 255);
    }
    CheckLength(h, data, options);
    picture.SetSize(static_cast<std::int32_t>(h.Width), static_cast<std::int32_t>(h.Height));
    const TPixelDecoder decoder(h, picture.BackgroundColor);
    const std::size_t total =
        static_cast<std::size_t>(h.Width) * static_cast<std::size_t>(h.Height);
    const std::size_t pixelBytes = h.PixelBytes();
    TPGCursor c(data, h.DataOffset);
    TPixelWalker target(picture, h);
    std::size_t done = 0;
    DecodeTolerant(
        options,
        [&] {
            while (done < total) {
                std::size_t count = 1;
                bool run = false;
                if (h.Rle) {
                    const std::uint8_t packet = c.U8();
                    count = (packet & 0x7F) + 1u;
                    run = packet & 0x80;
                }
                count = std::min(count, total - done); // excess past the last pixel is dropped
                done += count;
                if (run) {
                    const std::uint8_t* value = c.Bytes(pixelBytes).data();
                    for (std::size_t i = 0; i < count; ++i)
                        decoder.Put(value, target.Next());
                } else {
                    const std::uint8_t* values = c.Bytes(count * pixelBytes).data();
                    for (std::size_t i = 0; i < count; ++i, values += pixelBytes)
                        decoder.Put(values, target.Next());
                }
            }
        },
        [&] {
            const std::int32_t rows = target.RowsDone();
            if (h.TopDown)
                picture.ClearRows(rows, picture.Height());
            else
                picture.ClearRows(0, picture.Height() - rows);
        });
}

TPGHeaderInfo TgaInfo(TPGBytes data)
{
    const TTgaHeader h = ParseHeader(data);
    TPGHeaderInfo info;
    info.FormatName = "TGA";
    info.Description = TypeOf(data[2]).Description;
    info.Details = std::string(h.Rle ? "RLE" : "uncompressed") +
                   (h.TopDown ? ", top-left origin" : ", bottom-left origin");
    info.ImageWidth = static_cast<std::int32_t>(h.Width);
    info.ImageHeight = static_cast<std::int32_t>(h.Height);
    info.BitsPerPixel = h.Depth;
    info.ColorsText = ColorsTextForBits(h.Kind == tkGrey ? 8 : h.Depth);
    info.ImageCount = 1;
    return info;
}
