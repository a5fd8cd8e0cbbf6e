// png_decode FILE...: decodes each PNG file with libpng's defaults (checksums verified, no gamma)
// to 8-bit RGB rows and prints the total time. The yardstick for PNG thumbnails in scripts/bench.
#include <png.h>

#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <vector>

namespace {

// Returns false if the file can't be opened or libpng reports an error. The caller's row buffer is
// reused, so its capacity carries over between files.
bool DecodeFile(const char* path, std::vector<png_byte>& row)
{
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    // setjmp first returns 0; a libpng error jumps back here with a nonzero value, which skips the
    // block, leaves ok false and still reaches the clean-up below.
    if (info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_read_info(png, info);
        // Expansion turns palettes into RGB and transparency chunks into alpha, which the strip
        // below then drops.
        png_set_expand(png);
        png_set_scale_16(png);
        png_set_strip_alpha(png);
        png_set_gray_to_rgb(png);
        const int passes = png_set_interlace_handling(png);
        png_read_update_info(png, info);
        const png_uint_32 height = png_get_image_height(png, info);
        // The row size is right only after png_read_update_info has applied the transformations.
        row.resize(png_get_rowbytes(png, info));
        // An interlaced file takes 7 passes over all rows, any other file 1.
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 y = 0; y < height; ++y)
                png_read_row(png, row.data(), nullptr);
        ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<png_byte> row;
    int failed = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 1; i < argc; ++i)
        failed += DecodeFile(argv[i], row) ? 0 : 1;
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d files in %.0f ms (%d failed)\n", argc - 1, ms, failed);
    return failed ? 1 : 0;
}
