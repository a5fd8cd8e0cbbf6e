// The thumbnail cache of the thumbnail browser: one slot per listed file of a folder, thumbnails
// made on request, and a window of slots around the visible grid rows that the memory budget
// allows to hold a thumbnail. The browser sets the grid fields and drives loading one thumbnail
// per timer tick through LoadQueue.
#pragma once

#include "PGraphic.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The image files the browser lists.
constexpr std::string_view ThumbFileMask =
    "*.BMP;*.DIB;*.JPG;*.JIF;*.JPE;*.JPEG;*.PBM;*.PCX;*.PGM;*.PNG;*.PPM;*.RLE;*.TGA;*.TIF;*.TIFF";

// Every thumbnail and scratch picture of the browser: 24-bit true colour.
constexpr TPGPixelFormat ThumbPixelFormat = pf24bit;

// One thumbnail. With pixels, Width x Height is the cache's thumbnail size when it was made;
// failed (no pixels, Width and Height 0) when the picture could not be made.
class TThumb {
public:
    std::string FileName;     // full path of the image file
    TPGHeaderInfo HeaderInfo; // as the pack's header reader reports it; empty when it failed
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t RowBytes = 0;        // RowSize24(Width)
    std::vector<std::uint8_t> Pixels; // Height rows of RowBytes, top first, BGR; empty = none

    bool HasPixels() const { return !Pixels.empty(); }

    // Stores the path and reads the file's header information. True when the header was read.
    bool SetFileName(const std::string& path);
    // Takes size and every row of a picture.
    void CopyPixelsFrom(const TPGPicture& picture);
    // Sizes the picture to Width x Height and copies each stored row into it.
    void CopyPixelsTo(TPGPicture& picture) const;
};

class TPGThumbs {
public:
    std::vector<std::unique_ptr<TThumb>> Thumbs; // one slot per FileNames entry; null = empty
    std::vector<std::int32_t> LoadQueue;         // slot indexes in the order the loader visits
    std::int32_t QueuePos = 0;
    std::int32_t Capacity = 0;     // thumbnails the budget holds
    std::int32_t WindowStart = 0;  // first slot allowed to hold a thumbnail
    std::int32_t FirstVisible = 0; // slot of the first cell of the top visible row
    std::int32_t LoadedCount = 0;  // slots holding a thumbnail (with pixels or failed)
    std::int32_t Columns = 0;      // set by the browser
    std::int32_t CapacityRows = 0;
    std::int32_t BufferKB = 0; // budget for thumbnail pixels, set by the browser
    std::int32_t ThumbWidth = 0;
    std::int32_t ThumbHeight = 0;
    std::int32_t TopRow = 0; // set by the browser
    std::string Folder;
    std::vector<std::string> FileNames; // names without folder, in the browser's order

    void SetFiles(const std::vector<std::string>& names, const std::string& folder);
    // Releases every thumbnail and makes one empty slot per file name.
    void ResetThumbs();
    // Stores the size and recomputes Capacity from BufferKB (set BufferKB first).
    void SetThumbSize(std::int32_t width, std::int32_t height);
    // Computes the window and the load queue from TopRow, Columns and Capacity, and empties
    // every slot outside the window.
    void PlanLoad();
    // A new thumbnail of the file: with pixels, or failed when the file cannot be decoded. Null
    // when a ".bmp" file cannot be read by the bitmap loader (the slot stays empty).
    // Sets the pack-wide settings first (UseThumbPackSettings).
    std::unique_ptr<TThumb> MakeThumb(const std::string& path) const;
};

// MakeThumb at a given thumbnail size, without touching the pack-wide settings: what the worker
// threads run (it reads only the file and the image pack's readers).
std::unique_ptr<TThumb> MakeThumbOfSize(const std::string& path, std::int32_t thumbWidth,
                                        std::int32_t thumbHeight);
// The pack-wide settings the thumbnail path leaves behind: the fast JPEG method, no gamma.
void UseThumbPackSettings();
// Whether the loader must make a new thumbnail for a slot: empty, or holding pixels made at
// another size. A failed thumbnail is not tried again while it stays.
bool NeedsThumb(const TThumb* slot, std::int32_t thumbWidth, std::int32_t thumbHeight);

// Where the image of a fullWidth x fullHeight file lands on a thumbWidth x thumbHeight thumbnail:
// the longer edge fitted to the thumbnail edge of its direction (never enlarged), centred.
TPGRect ThumbPlacement(std::int32_t fullWidth, std::int32_t fullHeight, std::int32_t thumbWidth,
                       std::int32_t thumbHeight);

// The largest JPEG DCT scale denominator (8, 4 or 2; 1 for none) whose picture is still at least
// four times the placement's size, leaving the final resize a factor of four or more.
int JpegScaleDenomFor(std::int32_t fullWidth, std::int32_t fullHeight, const TPGRect& placement);
