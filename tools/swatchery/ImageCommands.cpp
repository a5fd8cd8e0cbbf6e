// swatchery image ...: decode an image file, show its header information, make thumbnails (with a
// contact sheet), write the sample textures.
#include "Commands.h"

#include "FileFind.h"
#include "PGReaders.h"
#include "PGThumbs.h"
#include "PngWriter.h"
#include "SampleTextures.h"
#include "SheetDrawing.h"
#include "SysUtils.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// One line on standard error naming the file and the reason.
int FileFailure(const std::string& file, const std::string& reason)
{
    std::fprintf(stderr, "swatchery: %s: %s\n", file.c_str(), reason.c_str());
    return ExitFailure;
}

int FileFailure(const std::string& file, const std::exception& e)
{
    // The text of bad_alloc's what() depends on the standard library, so running out of memory
    // gets a fixed wording.
    return FileFailure(file, dynamic_cast<const std::bad_alloc*>(&e) ? "out of memory" : e.what());
}

// The value following option `name` at args[i], or nothing (usage error) when it is missing.
std::optional<std::string> OptionValue(const CommandArgs& args, std::size_t& i)
{
    // Moves i onto the value, so the caller's loop continues after it. The value is taken as it
    // stands, even if it looks like another option.
    if (i + 1 >= args.size())
        return std::nullopt;
    return args[++i];
}

// ---- image decode FILE [-o OUT] -----------------------------------------------------------------

// Writes the picture as a binary PPM, a row at a time (a whole-file buffer would double the
// memory of a large picture). False when a write fails.
bool WritePpm(const TPGPicture& picture, std::FILE* out)
{
    // A picture 2 wide and 1 high gets the header "P6", "2 1", "255", each ending in a newline,
    // with the pixel bytes directly after it.
    const std::string header = "P6\n" + std::to_string(picture.Width()) + " " +
                               std::to_string(picture.Height()) + "\n255\n";
    if (std::fputs(header.c_str(), out) < 0)
        return false;
    std::vector<std::uint8_t> row(3 * static_cast<std::size_t>(picture.Width()));
    for (std::int32_t y = 0; y < picture.Height(); ++y) {
        const std::uint8_t* p = picture.Row(y);
        // Picture rows hold blue first and PPM wants red first, so the outer bytes swap. The step
        // of 3 relies on pixels without alpha, which DecodeCommand asks for through DropAlpha.
        for (std::size_t i = 0; i < row.size(); i += 3, p += 3)
            row[i] = p[2], row[i + 1] = p[1], row[i + 2] = p[0];
        if (std::fwrite(row.data(), 1, row.size(), out) != row.size())
            return false;
    }
    // Short output may still sit in the stream's buffer, so a full disk might show up only at this
    // flush.
    return std::fflush(out) == 0;
}

int DecodeCommand(const CommandArgs& args)
{
    // An output of "-", also the default, means standard output.
    std::string file, out = "-";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o") {
            const auto value = OptionValue(args, i);
            if (!value)
                return UsageError();
            out = *value;
        } else if (file.empty()) {
            // The first argument that is not -o is the input file, and a second one is a usage
            // error.
            file = args[i];
        } else {
            return UsageError();
        }
    }
    if (file.empty())
        return UsageError();

    TPGPicture picture;
    // The options must be set before LoadFromFile for them to apply to this load.
    picture.LoadOptions.ReadWarnings = pgwaFail;
    picture.LoadOptions.DropAlpha = true;
    try {
        picture.LoadFromFile(file);
    } catch (const std::exception& e) {
        return FileFailure(file, e);
    }
    if (out == "-") {
        if (!WritePpm(picture, stdout))
            return FileFailure("-", std::string("cannot write standard output: ") +
                                        std::strerror(errno));
        return ExitOk;
    }
    // Opening with "wb" empties an existing file, so it happens only after the picture has loaded;
    // input that fails to decode leaves the old output alone.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(std::fopen(out.c_str(), "wb"),
                                                           std::fclose);
    // The tests run in order: open, write, close. Closing is checked too because it can report a
    // late write error, and release() gives up ownership first so that the deleter does not close
    // the stream a second time.
    if (!stream || !WritePpm(picture, stream.get()) || std::fclose(stream.release()) != 0)
        return FileFailure(out, std::string("cannot write: ") + std::strerror(errno));
    return ExitOk;
}

// ---- image info FILE --------------------------------------------------------------------------

int InfoCommand(const CommandArgs& args)
{
    if (args.size() != 1)
        return UsageError();
    const std::string& file = args[0];
    TPGHeaderInfo info;
    try {
        const TPGReader* reader = FindReader(file);
        // Thrown inside the try so that a file without a reader is reported the same way as one
        // that cannot be read.
        if (!reader)
            throw EFileError(ErrNoReader);
        info = reader->Info(ReadWholeFile(file));
    } catch (const std::exception& e) {
        return FileFailure(file, e);
    }
    // The ordered variant prints the keys in the order written here; the plain json type would
    // sort them by name.
    const nlohmann::ordered_json json = {
        {"FormatName", info.FormatName},     {"Description", info.Description},
        {"Details", info.Details},           {"ImageWidth", info.ImageWidth},
        {"ImageHeight", info.ImageHeight},   {"ColorsText", info.ColorsText},
        {"BitsPerPixel", info.BitsPerPixel}, {"ImageCount", info.ImageCount},
    };
    std::printf("%s\n", json.dump(2).c_str());
    return ExitOk;
}

// ---- image thumbs PATH... [--size WxH] [-o SHEET.png] ----------------------------------------

struct SheetEntry {
    std::string Name;
    std::unique_ptr<TThumb> Thumb; // null or failed: drawn as an empty box
};

// The thumbnails in a grid, each with its file name underneath.
TPGPicture MakeContactSheet(const std::vector<SheetEntry>& entries, int thumbW, int thumbH)
{
    constexpr int Pad = 6, Columns = 8;
    // At least ten characters wide, so that names stay readable under very small thumbnails.
    const int cellW = std::max(thumbW, 10 * GlyphAdvance) + 2 * Pad;
    // From top to bottom: padding, thumbnail, a gap of 4, the name, padding. The drawing offsets
    // below must match this.
    const int cellH = thumbH + 2 * Pad + GlyphHeight + 4;
    // The lower limit of 1 keeps the divisions below valid when there are no entries; the sheet is
    // then one blank cell.
    const int columns = std::max(1, std::min<int>(Columns, static_cast<int>(entries.size())));
    // Rounds up: 9 entries in 8 columns give (9 + 7) / 8 = 2 rows.
    const int rows = std::max<int>(1, (static_cast<int>(entries.size()) + columns - 1) / columns);
    // Worked out in 64 bits and checked against the size limit before being narrowed to the
    // picture's 32-bit dimensions.
    const std::int64_t sheetW = std::int64_t{cellW} * columns, sheetH = std::int64_t{cellH} * rows;
    if (!PictureSizeAllowed(sheetW, sheetH))
        throw EFileError("contact sheet too large");
    TPGPicture sheet(static_cast<std::int32_t>(sheetW), static_cast<std::int32_t>(sheetH));
    sheet.BackgroundColor = {48, 48, 52};
    sheet.Clear();
    // Never below 10, because of the minimum cell width, so the maxChars - 1 further down cannot
    // wrap around.
    const std::size_t maxChars = static_cast<std::size_t>((cellW - 2) / GlyphAdvance);
    TPGPicture scratch;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int x = static_cast<int>(i % columns) * cellW,
                  y = static_cast<int>(i / columns) * cellH;
        const int left = x + (cellW - thumbW) / 2, top = y + Pad;
        const TThumb* thumb = entries[i].Thumb.get();
        if (thumb && thumb->HasPixels()) {
            thumb->CopyPixelsTo(scratch);
            // Rows are copied unscaled at 3 bytes a pixel, so a thumbnail must fit in thumbW x
            // thumbH and the sheet must use the same pixel layout.
            for (int row = 0; row < scratch.Height(); ++row)
                std::copy_n(scratch.Row(row), 3 * static_cast<std::size_t>(scratch.Width()),
                            sheet.Row(top + row) + 3 * static_cast<std::size_t>(left));
        } else {
            FillRect(sheet, Bounds(left, top, thumbW, thumbH), {90, 40, 40});
            DrawText(sheet, left + 2, top + 2, "?", {230, 230, 230});
        }
        std::string name = entries[i].Name;
        // With room for 10 characters, "granite_dark.png" becomes "granite_d_", the underscore
        // marking the cut.
        if (name.size() > maxChars)
            name = name.substr(0, maxChars - 1) + "_";
        const int textX = x + (cellW - static_cast<int>(name.size()) * GlyphAdvance) / 2;
        DrawText(sheet, textX, top + thumbH + 4, name, {220, 220, 220});
    }
    return sheet;
}

// Accepts width and height joined by x or X, each from 1 to 4096. The outputs may already be
// changed when it returns false, so callers must not use them then.
bool ParseSize(const std::string& text, int& w, int& h)
{
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos)
        return false;
    try {
        std::size_t endW = 0, endH = 0;
        w = std::stoi(text.substr(0, x), &endW);
        h = std::stoi(text.substr(x + 1), &endH);
        // The end positions reject trailing characters: in "56x56px" the height stops after 2 of 4
        // characters. A missing number, as in "56x", makes stoi throw and also ends in false.
        return endW == x && endH == text.size() - x - 1 && w > 0 && h > 0 && w <= 4096 && h <= 4096;
    } catch (const std::exception&) {
        return false;
    }
}

int ThumbsCommand(const CommandArgs& args)
{
    std::vector<std::string> paths;
    std::string sheetPath;
    int thumbW = 56, thumbH = 56;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--size") {
            const auto value = OptionValue(args, i);
            if (!value || !ParseSize(*value, thumbW, thumbH))
                return UsageError();
        } else if (args[i] == "-o") {
            const auto value = OptionValue(args, i);
            if (!value)
                return UsageError();
            sheetPath = *value;
        } else {
            // Anything that is not a known option counts as a path, so a mistyped option is
            // reported later as a missing file.
            paths.push_back(args[i]);
        }
    }
    if (paths.empty())
        return UsageError();

    std::vector<std::string> files;
    for (const std::string& path : paths) {
        std::error_code ec;
        // With the error code argument these checks do not throw; a path that cannot be examined
        // falls through to the failure below.
        if (std::filesystem::is_directory(path, ec)) {
            // The mask filters only the contents of folders; a file named directly is taken
            // whatever its extension.
            for (const std::string& name : FindFiles(path, ThumbFileMask))
                files.push_back((std::filesystem::path(path) / name).string());
        } else if (std::filesystem::exists(path, ec)) {
            files.push_back(path);
        } else {
            // All paths are resolved before the first thumbnail is made, so one bad path stops the
            // command early.
            return FileFailure(path, "no such file or folder");
        }
    }

    TPGThumbs thumbs;
    thumbs.BufferKB = 4096;
    thumbs.SetThumbSize(thumbW, thumbH);
    std::vector<SheetEntry> sheet;
    // The clock covers only the making of thumbnails, not the folder search or the contact sheet.
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& file : files) {
        std::unique_ptr<TThumb> thumb;
        try {
            thumb = thumbs.MakeThumb(file);
        } catch (const std::exception& e) { // only running out of memory gets this far
            return FileFailure(file, e);
        }
        // Thumbnails are kept only when a sheet is wanted; otherwise each is freed before the next
        // is made. Failed ones are kept as well, to show as boxes.
        if (!sheetPath.empty())
            sheet.push_back({std::filesystem::path(file).filename().string(), std::move(thumb)});
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The count includes files whose thumbnail failed. A folder without matching files gives zero,
    // hence the guard on the division.
    std::printf("%zu thumbnails in %.0f ms (%.1f ms each)\n", files.size(), ms,
                files.empty() ? 0.0 : ms / static_cast<double>(files.size()));

    if (!sheetPath.empty()) {
        try {
            // Uses the size given to thumbs, as the layout depends on it. A sheet that is too
            // large and a failed save are both reported under the sheet's path, after the timing
            // line has been printed.
            SavePicturePng(sheetPath, MakeContactSheet(sheet, thumbW, thumbH));
        } catch (const std::exception& e) {
            return FileFailure(sheetPath, e);
        }
    }
    return ExitOk;
}

// ---- image make-sample DIR ---------------------------------------------------------------------

int MakeSampleCommand(const CommandArgs& args)
{
    if (args.size() != 1)
        return UsageError();
    try {
        WriteSampleTextures(args[0]);
    } catch (const std::exception& e) {
        return FileFailure(args[0], e);
    }
    return ExitOk;
}

struct ImageSubcommand {
    std::string_view name;
    int (*run)(const CommandArgs&);
};

// ImageCommand looks names up here, so a new subcommand needs only its function and a row.
const ImageSubcommand Subcommands[] = {
    {"decode", DecodeCommand},
    {"info", InfoCommand},
    {"thumbs", ThumbsCommand},
    {"make-sample", MakeSampleCommand},
};

} // namespace

int ImageCommand(const CommandArgs& args)
{
    if (args.empty())
        return UsageError();
    for (const ImageSubcommand& sub : Subcommands) {
        // The subcommand's own name is dropped: for "decode a.png -o b.ppm", DecodeCommand sees
        // only the last three arguments.
        if (sub.name == args[0])
            return sub.run(CommandArgs(args.begin() + 1, args.end()));
    }
    return UsageError();
}
