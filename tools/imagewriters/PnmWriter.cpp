/*
 * Turns an RGBA image into a PNM file held in memory: a text header, then the samples from the top
 * row down, as decimal text for kinds 1 to 3 and as bytes for 4 to 6. Kind 4 packs its bits in
 * EncodePnm itself, while the other kinds send each sample through PutSample, the grey and colour
 * ones after scaling to MaxVal. Alpha is not written.
 */
#include "PnmWriter.h"

#include "SysUtils.h"

namespace {

// Adding 127 rounds to the nearest step: 128 with maxVal 15 gives (1920 + 127) / 255 = 8. At
// maxVal 65535 the product still fits in 32 bits.
unsigned Scale(std::uint8_t v, unsigned maxVal)
{
    return (v * maxVal + 127) / 255;
}

void PutSample(std::vector<std::uint8_t>& out, unsigned v, const TPnmWriteOptions& o, int& column)
{
    if (o.Kind >= '4') {
        // Samples take two bytes, high byte first, as soon as MaxVal exceeds 255, even where the
        // value itself is small.
        if (o.MaxVal > 255)
            out.push_back(static_cast<std::uint8_t>(v >> 8));
        out.push_back(static_cast<std::uint8_t>(v));
        return;
    }
    const std::string text = std::to_string(v);
    out.insert(out.end(), text.begin(), text.end());
    // Breaks the line after every 16 numbers. The count runs on across image rows, so text lines
    // need not match them.
    out.push_back(++column % 16 == 0 ? '\n' : ' ');
}

} // namespace

std::vector<std::uint8_t> EncodePnm(const TRgbaImage& image, const TPnmWriteOptions& o)
{
    if (o.Kind < '1' || o.Kind > '6' || o.MaxVal < 1 || o.MaxVal > 65535)
        throw EFileError("Unsupported PNM options");
    const bool bitmap = o.Kind == '1' || o.Kind == '4';
    std::string header = std::string("P") + o.Kind + "\n";
    if (!o.Comment.empty())
        header += "# " + o.Comment + "\n";
    header += std::to_string(image.Width) + " " + std::to_string(image.Height) + "\n";
    // Bitmaps have no maximum value line in their header.
    if (!bitmap)
        header += std::to_string(o.MaxVal) + "\n";
    std::vector<std::uint8_t> out(header.begin(), header.end());
    int column = 0;
    for (int y = 0; y < image.Height; ++y) {
        std::uint8_t bits = 0;
        for (int x = 0; x < image.Width; ++x) {
            const TRgba& p = image.At(x, y);
            if (o.Kind == '4') {
                bits = static_cast<std::uint8_t>(bits << 1 | (p[0] < 128));
                if (x % 8 == 7 || x == image.Width - 1) {
                    // Moves the pixels to the high end of the byte. With width 10 the second byte
                    // holds two pixels, so at x = 9 it shifts by 7 - 1 = 6; a full byte shifts by
                    // 0.
                    out.push_back(static_cast<std::uint8_t>(bits << (7 - x % 8)));
                    bits = 0;
                }
            } else if (o.Kind == '1') {
                PutSample(out, p[0] < 128, o, column);
            } else if (o.Kind == '2' || o.Kind == '5') {
                PutSample(out, Scale(p[0], o.MaxVal), o, column);
            } else {
                for (int c = 0; c < 3; ++c)
                    PutSample(out, Scale(p[static_cast<std::size_t>(c)], o.MaxVal), o, column);
            }
        }
    }
    return out;
}
