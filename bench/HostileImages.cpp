// Writes the hostile image files (tools/imagewriters/HostileImages.cpp) into a folder, with
// valid 8192 x 8192 bitmaps as ".bmp" and ".dib" beside them (the two thumbnail routes), and a
// manifest: one line per file with its name, the bytes of picture its data can fill and whether
// it is a valid sparse file. bench/hostile-thumbs.sh measures the thumbnail path on them.
//   hostile_images DIR
#include "HostileImages.h"
#include "BmpWriter.h"
#include "PngWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: hostile_images DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    std::vector<THostileFile> files = HostileImages();
    const TRgbaImage big(8192, 8192, {90, 140, 200, 255});
    const std::vector<std::uint8_t> bmp = EncodeBmp(big);
    const std::uint64_t bigPicture = std::uint64_t{8192} * 3 * 8192;
    files.push_back({"valid-8192.bmp", bmp, bigPicture});
    files.push_back({"valid-8192.dib", bmp, bigPicture});
    std::ofstream manifest(dir / "manifest.txt");
    for (const THostileFile& file : files) {
        SaveBytes((dir / file.Name).string(), file.Bytes);
        manifest << file.Name << ' ' << file.FillablePictureBytes << ' ' << file.ValidSparse
                 << '\n';
    }
    return manifest ? 0 : 1;
}
