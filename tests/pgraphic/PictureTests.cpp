// The picture: row layout, limits, clearing, pixel take-over, the reader table and file loading.
#include "PGTestUtil.h"

#include "BmpWriter.h"
#include "PngWriter.h"

#include <filesystem>

#include <unistd.h>

// Checks what the readers share: the picture's pixel buffer and size limits, the lookup from file
// extension to load function, loading from disk, and the bounds-checked byte cursor. The buffer
// tests work on pictures in memory, while the file tests write real files to a temporary directory
// and go through LoadFromFile and ReadImageInfo. Failure behaviour is tested as closely as
// success: a refused SetSize keeps the old picture, but a failed load empties it.
TEST(Picture, RowsArePaddedToFourBytes)
{
    const struct {
        int Width;
        std::size_t RowSize;
    } cases[] = {{0, 0}, {1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}, {56, 168}, {57, 172}};
    // Three bytes a pixel, rounded up to a multiple of four: width 5 needs 15 and gets 16, width
    // 56 needs exactly 168 and gets no padding.
    for (const auto& c : cases) {
        TPGPicture picture(c.Width, 2);
        EXPECT_EQ(picture.RowSize(), c.RowSize) << c.Width;
        EXPECT_EQ(picture.Pixels().size(), 2 * c.RowSize) << c.Width;
    }
}

TEST(Picture, CheckedMultiplyRejectsOverflowAndNegatives)
{
    EXPECT_EQ(checked_mul(3, 4, 5), 60u);
    // The product is 2 to the power 70, beyond 64 bits.
    EXPECT_EQ(checked_mul(std::int64_t{1} << 40, std::int64_t{1} << 30), std::nullopt);
    EXPECT_EQ(checked_mul(-1, 5), std::nullopt);
    // A zero factor is a valid product of 0, distinct from the nullopt that reports failure.
    EXPECT_EQ(checked_mul(0, -0), 0u);
}

TEST(Picture, SizeLimitAdmits16384Squared)
{
    EXPECT_TRUE(PictureSizeAllowed(16384, 16384));
    EXPECT_TRUE(PictureSizeAllowed(MaxPictureSide, 1));
    EXPECT_FALSE(PictureSizeAllowed(16384, 16385));
    EXPECT_FALSE(PictureSizeAllowed(MaxPictureSide + 1, 1));
    EXPECT_FALSE(PictureSizeAllowed(-1, 1));
    TPGPicture picture(3, 3);
    // 65536 * 65536 wraps to 0 in 32 bits, so a check done in that width would accept this size.
    EXPECT_THROW(picture.SetSize(65536, 65536), EReadError);
    EXPECT_EQ(picture.Width(), 3); // a refused size leaves the picture as it was
}

TEST(Picture, ClearWritesBackgroundInBlueGreenRedOrder)
{
    TPGPicture picture(3, 2);
    picture.BackgroundColor = {10, 20, 30};
    picture.Clear();
    for (int y = 0; y < 2; ++y) {
        const std::uint8_t* row = picture.Row(y);
        // Nine bytes are the three pixels; the row's three padding bytes are not compared.
        EXPECT_EQ(std::vector<std::uint8_t>(row, row + 9),
                  (std::vector<std::uint8_t>{30, 20, 10, 30, 20, 10, 30, 20, 10}));
    }
    picture.BackgroundColor = {1, 2, 3};
    // The end row is exclusive and may exceed the height: 99 is cut to 2, so only row 1 is
    // repainted.
    picture.ClearRows(1, 99);
    EXPECT_TRUE(RowsAre(picture, 0, 1, {10, 20, 30}));
    EXPECT_TRUE(RowsAre(picture, 1, 2, {1, 2, 3}));
}

TEST(Picture, TakePixelsNeedsTheRowLayout)
{
    TPGPicture picture;
    // Two pixels take 6 bytes, padded to 8, so two rows need 16. The tightly packed 12 bytes below
    // must be refused.
    picture.TakePixels(2, 2, std::vector<std::uint8_t>(16, 7));
    EXPECT_EQ(picture.Width(), 2);
    EXPECT_EQ(picture.Row(1)[0], 7);
    EXPECT_THROW(picture.TakePixels(2, 2, std::vector<std::uint8_t>(12)), EReadError);
}

TEST(ReaderTable, ExtensionsMatchWithoutRegardToCase)
{
    // Only the part after the last dot of the file name counts, and it must match whole: a dot in
    // a directory name selects nothing, nor does "bmpx".
    const struct {
        const char* Path;
        TPGLoadFunction Load; // null: no reader
    } cases[] = {
        {"a.bmp", LoadBmp},       {"A.DIB", LoadBmp},           {"x/y.Rle", LoadBmp},
        {"p.pcx", LoadPcx},       {"p.PbM", LoadPnm},           {"p.pgm", LoadPnm},
        {"p.ppm", LoadPnm},       {"t.tga", LoadTga},           {"j.JPEG", LoadJpeg},
        {"j.jif", LoadJpeg},      {"j.jpe", LoadJpeg},          {"j.jpg", LoadJpeg},
        {"p.png", LoadPng},       {"t.tif", LoadTiff},          {"t.TIFF", LoadTiff},
        {"noextension", nullptr}, {"dir.bmp/file", nullptr},    {"a.bmpx", nullptr},
        {"a.", nullptr},          {"C:\\pics\\a.BMP", LoadBmp}, {"a.gif", nullptr},
    };
    for (const auto& c : cases) {
        const TPGReader* reader = FindReader(c.Path);
        EXPECT_EQ(reader ? reader->Load : nullptr, c.Load) << c.Path;
    }
}

class PictureFile : public ::testing::Test {
protected:
    // The process id keeps test processes running at the same time out of each other's directory,
    // which TearDown deletes with everything in it.
    std::filesystem::path Dir =
        std::filesystem::temp_directory_path() / ("pgraphic-" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(Dir); }
    void TearDown() override { std::filesystem::remove_all(Dir); }
    std::string Write(const std::string& name, const TBytes& bytes)
    {
        const std::string path = (Dir / name).string();
        SaveBytes(path, bytes);
        return path;
    }
};

TEST_F(PictureFile, LoadsByExtensionAndReportsHeaderInfo)
{
    const TRgbaImage image = PatternImage(5, 3);
    const std::string path = Write("upper.BMP", EncodeBmp(image));
    TPGPicture picture;
    picture.LoadFromFile(path);
    EXPECT_TRUE(SamePixels(picture, image));
    TPGHeaderInfo info;
    ASSERT_TRUE(ReadImageInfo(path, info));
    EXPECT_EQ(info.FormatName, "BMP");
    EXPECT_EQ(info.ImageWidth, 5);
    EXPECT_EQ(info.ImageHeight, 3);
    EXPECT_EQ(info.ColorsText, "16.7M");
}

TEST_F(PictureFile, FailuresLeaveThePictureEmptyAndTheInfoBlank)
{
    const std::string damaged = Write("damaged.bmp", {'B', 'M', 1, 2, 3});
    // Valid BMP bytes under an extension with no reader: the choice rests on the name, never on
    // the content.
    const std::string unknown = Write("image.gif", EncodeBmp(PatternImage(2, 2)));
    const std::string missing = (Dir / "missing.bmp").string();
    const struct {
        std::string Path;
        bool FileError; // EFileError rather than EReadError
    } cases[] = {{damaged, false}, {unknown, true}, {missing, true}};
    for (const auto& c : cases) {
        // The picture starts with a size and the info with a stale name, so the checks below prove
        // that failure clears them.
        TPGPicture picture(4, 4);
        if (c.FileError)
            EXPECT_THROW(picture.LoadFromFile(c.Path), EFileError) << c.Path;
        else
            EXPECT_THROW(picture.LoadFromFile(c.Path), EReadError) << c.Path;
        TPGHeaderInfo info;
        info.FormatName = "stale";
        EXPECT_FALSE(ReadImageInfo(c.Path, info)) << c.Path;
        EXPECT_EQ(info, TPGHeaderInfo{}) << c.Path;
        EXPECT_TRUE(picture.Empty()) << c.Path;
    }
}

TEST(Cursor, EveryReadIsChecked)
{
    const TBytes bytes = {1, 2, 3, 4, 5};
    TPGCursor c(bytes);
    EXPECT_EQ(c.U16LE(), 0x0201);
    EXPECT_EQ(c.U16BE(), 0x0304);
    EXPECT_THROW(c.U16LE(), EPGTruncated);
    EXPECT_EQ(c.Pos(), 4u); // a failed read does not move
    EXPECT_THROW(c.Skip(2), EPGTruncated);
    EXPECT_THROW(c.Seek(6), EPGTruncated);
    // Position 4 leaves one byte, so the two-byte requests above fail; after rewinding, the
    // four-byte read returns to position 4 and Bytes(1) takes the last byte.
    c.Seek(0);
    EXPECT_EQ(c.U32LE(), 0x04030201u);
    EXPECT_THROW(c.Bytes(2), EPGTruncated);
    EXPECT_EQ(c.Bytes(1)[0], 5);
    EXPECT_TRUE(c.AtEnd());
}
