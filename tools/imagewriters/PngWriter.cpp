// PNG writer on libpng.
#include "PngWriter.h"

#include "SysUtils.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Samples per pixel, indexed by PNG colour type. Types 1 and 5 do not exist in PNG; their 0 makes
// PngRowBytes return 0, which EncodePng rejects.
const int ChannelsOfColorType[7] = {1, 0, 3, 1, 2, 0, 4};

// Receives each chunk of encoded output from libpng. The io pointer is the vector that
// WriteWithLibpng registered with png_set_write_fn, so the file builds up in memory in the order
// libpng emits it.
void AppendBytes(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A vector has nothing to flush, but the function must still be given: with a null flush callback
// libpng falls back to its own, which treats the io pointer as a FILE*.
void FlushNothing(png_structp) {}

// libpng requires that its error handler does not return. This one jumps back to the setjmp in
// WriteWithLibpng, which then returns false.
[[noreturn]] void FailWrite(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// Frees both libpng structs however EncodePng is left, by return or by throw. info stays null
// until it has been created, which png_destroy_write_struct accepts.
struct PngWriteDeleter {
    png_structp png;
    png_infop info;
    ~PngWriteDeleter() { png_destroy_write_struct(&png, &info); }
};

// Runs libpng's writing steps; returns false when libpng reported an error. No object with a
// destructor is created between setjmp and the calls that may jump back.
bool WriteWithLibpng(png_structp png, png_infop info, const TPngWriteSpec& layout,
                     std::vector<uint8_t>& out, const std::vector<png_bytep>& rowPointers,
                     const std::vector<png_color>& palette, const std::vector<png_text>& texts)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &out, AppendBytes, FlushNothing);
    png_set_IHDR(png, info, layout.Width, layout.Height, layout.BitDepth, layout.ColorType,
                 layout.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!layout.Transparency.empty()) {
        // tRNS for grey and RGB images is one 16-bit value per channel, big-endian.
        png_color_16 value{};
        const auto& t = layout.Transparency;
        // Reads the big-endian word starting at byte i, or 0 when the bytes run out. For RGB, {0,
        // 10, 0, 20, 0, 30} gives red 10, green 20 and blue 30; grey and red share word 0 because
        // an image uses one or the other.
        const auto word = [&](size_t i) {
            return static_cast<png_uint_16>(i + 1 < t.size() ? (t[i] << 8) | t[i + 1] : 0);
        };
        value.gray = word(0);
        value.red = word(0);
        value.green = word(2);
        value.blue = word(4);
        // For palette images tRNS is one alpha byte per palette entry, so the bytes pass through
        // unchanged.
        if (layout.ColorType == 3)
            png_set_tRNS(png, info, t.data(), static_cast<int>(t.size()), nullptr);
        else
            png_set_tRNS(png, info, nullptr, 0, &value);
    }
    if (layout.Gamma > 0)
        png_set_gAMA(png, info, layout.Gamma);
    if (!texts.empty())
        png_set_text(png, info, texts.data(), static_cast<int>(texts.size()));
    // libpng keeps this pointer rather than copying the rows, so rowPointers and the samples
    // behind it must live until png_write_png returns.
    png_set_rows(png, info, const_cast<png_bytepp>(rowPointers.data()));
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

} // namespace

size_t PngRowBytes(const TPngWriteSpec& layout)
{
    // The range check comes before the table lookup, so a colour type outside 0 to 6 counts as 0
    // channels.
    const int channels =
        layout.ColorType >= 0 && layout.ColorType <= 6 ? ChannelsOfColorType[layout.ColorType] : 0;
    // Rounds up to whole bytes: 10 grey pixels of 1 bit give (10 + 7) / 8 = 2. Widening Width
    // first keeps the product out of int arithmetic.
    return (static_cast<size_t>(layout.Width) * channels * layout.BitDepth + 7) / 8;
}

std::vector<uint8_t> EncodePng(const TPngWriteSpec& layout)
{
    const size_t rowBytes = PngRowBytes(layout);
    // Height is tested before it is multiplied, so a negative value never turns into a huge
    // size_t. Rows may be longer than needed; the surplus is ignored.
    if (layout.Width <= 0 || layout.Height <= 0 || rowBytes == 0 ||
        layout.Rows.size() < rowBytes * layout.Height)
        throw EFileError("PNG writer: rows do not match the image size");

    std::vector<png_bytep> rowPointers(layout.Height);
    for (int y = 0; y < layout.Height; ++y)
        rowPointers[y] = const_cast<png_bytep>(layout.Rows.data() + rowBytes * y);
    std::vector<png_color> palette;
    for (const auto& c : layout.Palette)
        palette.push_back(png_color{c[0], c[1], c[2]});
    std::vector<png_text> texts;
    for (const auto& [key, text] : layout.Texts) {
        png_text t{};
        t.compression = PNG_TEXT_COMPRESSION_NONE;
        // The entries borrow the strings held in layout.Texts, which outlive the encoding; the
        // cast is there because png_text has non-const members.
        t.key = const_cast<char*>(key.c_str());
        t.text = const_cast<char*>(text.c_str());
        texts.push_back(t);
    }

    PngWriteDeleter guard{
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, FailWrite, IgnoreWarning), nullptr};
    if (!guard.png)
        throw EFileError("PNG writer: out of memory");
    guard.info = png_create_info_struct(guard.png);
    if (!guard.info)
        throw EFileError("PNG writer: out of memory");
    png_set_check_for_invalid_index(guard.png, 0); // indexes past the palette as given, for tests
    std::vector<uint8_t> out;
    if (!WriteWithLibpng(guard.png, guard.info, layout, out, rowPointers, palette, texts))
        throw EFileError("PNG writer: libpng refused the image");
    return out;
}

void SaveBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const auto fail = [&] {
        throw EFileError("Cannot write " + path + ": " + std::strerror(errno));
    };
    // Closes the file if a write fails and fail() throws. A failed open leaves a null pointer, for
    // which the deleter is not called.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        fail();
    // Closing flushes buffered data, so a full disk may show up only here. release() hands over
    // the handle first so that it is not closed a second time.
    if (std::fclose(file.release()) != 0)
        fail();
}
