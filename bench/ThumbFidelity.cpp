// How far the thumbnail path (MakeThumb: a JPEG decoded at a DCT scale, then the precise stretch)
// is from a full decoding shrunk by the same precise stretch, per file and thumbnail size: the
// largest difference of any sample and the mean difference, in levels.
//   thumb_fidelity [--sizes "56 128"] [--denom N] FILE...
#include "PGReaders.h"
#include "PGThumbs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr TPGColor Silver{192, 192, 192};

struct TFidelity {
    int Worst = 0;
    double Mean = 0;
};

int ForcedDenom = 0; // --denom N: this JPEG DCT scale instead of MakeThumb's choice

// The file decoded at 1/denom (read warnings ignored, fast DCT) and drawn by the precise stretch
// where a size x size thumbnail places it.
TPGPicture StretchedDecoding(const std::string& path, int size, int denom)
{
    TPGPicture decoded;
    decoded.BackgroundColor = Silver;
    decoded.LoadOptions.ReadWarnings = pgwaIgnore;
    decoded.LoadOptions.JpegMethod = jmFast;
    decoded.LoadOptions.JpegScaleDenom = denom;
    decoded.LoadFromFile(path);
    TPGHeaderInfo info;
    if (!ReadImageInfo(path, info))
        throw EReadError("no header");
    const int w = denom > 1 ? info.ImageWidth : decoded.Width();
    const int h = denom > 1 ? info.ImageHeight : decoded.Height();
    TPGPicture picture(size, size);
    picture.BackgroundColor = Silver;
    picture.Clear();
    picture.StretchDrawReduced(ThumbPlacement(w, h, size, size), decoded, w, h, denom);
    return picture;
}

TFidelity Compare(const std::string& path, int size)
{
    TPGThumbs thumbs;
    thumbs.SetThumbSize(size, size);
    auto thumb = thumbs.MakeThumb(path);
    if (!thumb || !thumb->HasPixels())
        throw EReadError("no thumbnail");
    if (ForcedDenom)
        thumb->CopyPixelsFrom(StretchedDecoding(path, size, ForcedDenom));
    const TPGPicture expected = StretchedDecoding(path, size, 1);
    TFidelity f;
    double total = 0;
    for (int y = 0; y < size; ++y)
        for (int i = 0; i < 3 * size; ++i) {
            const int d =
                std::abs(thumb->Pixels[static_cast<std::size_t>(y) * thumb->RowBytes + i] -
                         expected.Row(y)[i]);
            f.Worst = std::max(f.Worst, d);
            total += d;
        }
    f.Mean = total / (3.0 * size * size);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes = {56, 128};
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--denom" && i + 1 < argc) {
            ForcedDenom = std::atoi(argv[++i]);
        } else if (arg == "--sizes" && i + 1 < argc) {
            sizes.clear();
            std::istringstream in(argv[++i]);
            for (int s; in >> s;)
                sizes.push_back(s);
        } else {
            files.push_back(arg);
        }
    }
    int status = 0;
    for (const std::string& file : files) {
        std::printf("%s", file.c_str());
        for (const int size : sizes) {
            try {
                const TFidelity f = Compare(file, size);
                std::printf("\t%d: worst %d mean %.2f", size, f.Worst, f.Mean);
            } catch (const std::exception& e) {
                std::printf("\t%d: %s", size, e.what());
                status = 1;
            }
        }
        std::printf("\n");
    }
    return status;
}
