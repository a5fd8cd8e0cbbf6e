/*
 * Writes small chunk files into a temporary folder, reads them back through TTsChunkFile and
 * compares values and positions. The reader is used in a fixed order: Open first, then for a chunk
 * ReadHeader, the typed reads and SkipChunk, which goes by the header last read. Expected offsets
 * follow from a 32-byte file header and a 20-byte chunk header, so the first chunk starts at 32
 * and its data at 52. Damaged sizes must end the walk, and bad strings or read lengths must throw,
 * without moving the position past the end of the file.
 */
#include "ChunkTestFiles.h"

#include "SysUtils.h"
#include "TsChunkFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <sys/stat.h>

namespace {

// The bytes run from 0xA0 to 0xAF and then start over, so a value tells its place: the first is
// 0xA0, the sixth 0xA5.
TByteWriter Filler(std::size_t n)
{
    TByteWriter w;
    for (std::size_t i = 0; i < n; ++i)
        w.U8(static_cast<std::uint8_t>(0xA0 + i % 16));
    return w;
}

struct TWalkStep {
    std::int64_t Offset;
    std::string Tag;
};

// The flat walk as the library loader does it; fails the test instead of looping forever.
std::vector<TWalkStep> Walk(TTsChunkFile& file)
{
    std::vector<TWalkStep> steps;
    while (!file.AtEnd()) {
        // Taken before ReadHeader, which moves the position on to the chunk's data.
        const std::int64_t offset = file.Position();
        file.ReadHeader();
        steps.push_back({offset, std::string(file.Header().TagText())});
        file.SkipChunk();
        // ADD_FAILURE records the failure without returning, which the ASSERT macros cannot do in
        // a function that returns a value.
        if (steps.size() > 1000) {
            ADD_FAILURE() << "walk does not end";
            break;
        }
    }
    return steps;
}

std::string Describe(const std::vector<TWalkStep>& steps)
{
    std::string out;
    // A space follows each step, so the expected strings end in one, and a walk without chunks
    // gives an empty string.
    for (const TWalkStep& s : steps)
        out += std::to_string(s.Offset) + ":" + s.Tag + " ";
    return out;
}

struct TWalkCase {
    const char* Name;
    std::function<void(TMlbWriter&)> Build;
    const char* Expected; // offset:tag of each chunk read
};

TEST(TTsChunkFileWalk, ReadsTheChunksBeforeTheEndMarker)
{
    const TWalkCase cases[] = {
        {"header and end marker only", [](TMlbWriter& w) { w.EndMarker(); }, ""},
        {"empty chunk just before the marker",
         [](TMlbWriter& w) {
             w.Chunk({"MLbE", 0, 0, 1, 1, {}}).EndMarker();
         },
         "32:MLbE "},
        {"chunks back to back",
         [](TMlbWriter& w) {
             // The next chunk starts at offset + 20 + data size: 32 + 20 + 14 = 66, then 66 + 20 +
             // 37 = 123.
             w.Chunk({"MLbE", 0, 0, 1, 1, {}}, Filler(14))
                 .Chunk({"Mat1", 0, 0, 2, 1, {}}, Filler(37))
                 .Chunk({"Xyz!", 0, 0, 3, 3, {}}, Filler(3))
                 .EndMarker();
         },
         "32:MLbE 66:Mat1 123:Xyz! "},
        {"no end marker, last chunk of 20 data bytes is read",
         [](TMlbWriter& w) {
             // BBBB starts at 32 + 20 + 30 = 82 and has 40 bytes up to the end of the file, just
             // enough for the walk to read it.
             w.Chunk({"AAAA", 0, 0, 1, 1, {}}, Filler(30))
                 .Chunk({"BBBB", 0, 0, 2, 2, {}}, Filler(20));
         },
         "32:AAAA 82:BBBB "},
        {"no end marker, last chunk of 19 data bytes is never read",
         [](TMlbWriter& w) {
             // One data byte less leaves 39 bytes from 82 on, and AtEnd already holds there.
             w.Chunk({"AAAA", 0, 0, 1, 1, {}}, Filler(30))
                 .Chunk({"BBBB", 0, 0, 2, 2, {}}, Filler(19));
         },
         "32:AAAA "},
        {"tag text ends at its first zero byte",
         [](TMlbWriter& w) {
             // The length is passed explicitly, since a plain literal would be cut at the zero
             // byte.
             w.Chunk({std::string("AB\0C", 4), 0, 0, 1, 1, {}}).EndMarker();
         },
         "32:AB "},
        {"negative size ends the walk",
         [](TMlbWriter& w) {
             // Followed literally, -40 would lead from the data at 52 back to 12, inside the file
             // header.
             w.Chunk({"AAAA", 0, 0, 1, 1, -40}, Filler(10))
                 .Chunk({"BBBB", 0, 0, 2, 2, {}}, Filler(10))
                 .EndMarker();
         },
         "32:AAAA "},
        {"size of minus one ends the walk",
         [](TMlbWriter& w) {
             // Here the literal target would be 51, the last byte of this chunk's own header.
             w.Chunk({"AAAA", 0, 0, 1, 1, -1}).Chunk({"BBBB", 0, 0, 2, 2, {}}).EndMarker();
         },
         "32:AAAA "},
        {"size past the end of the file ends the walk",
         [](TMlbWriter& w) {
             w.Chunk({"AAAA", 0, 0, 1, 1, 1000}, Filler(10))
                 .Chunk({"BBBB", 0, 0, 2, 2, {}}, Filler(10))
                 .EndMarker();
         },
         "32:AAAA "},
        {"largest size ends the walk",
         [](TMlbWriter& w) {
             // 52 + INT_MAX does not fit in a signed 32-bit position.
             w.Chunk({"AAAA", 0, 0, 1, 1, INT_MAX}).Chunk({"BBBB", 0, 0, 2, 2, {}}).EndMarker();
         },
         "32:AAAA "},
        {"size reaching into the end marker stops the walk there",
         [](TMlbWriter& w) {
             // The declared 30 leads from 52 to 82, past BBBB's header at 62, so that chunk is not
             // seen.
             w.Chunk({"AAAA", 0, 0, 1, 1, 30}, Filler(10))
                 .Chunk({"BBBB", 0, 0, 2, 2, {}}, Filler(10))
                 .EndMarker();
         },
         "32:AAAA "},
        {"a short size is followed where it points",
         [](TMlbWriter& w) {
             w.Chunk({"AAAA", 0, 0, 1, 1, 0}).Chunk({"BBBB", 0, 0, 2, 2, {}}).EndMarker();
         },
         "32:AAAA 52:BBBB "},
    };
    TempFolder folder;
    for (const TWalkCase& c : cases) {
        TMlbWriter w;
        c.Build(w);
        TTsChunkFile file(folder.Write("walk.mlb", w));
        file.Open();
        EXPECT_EQ(Describe(Walk(file)), c.Expected) << c.Name;
        // Whatever size a header claims, the walk must not leave the position past the end.
        EXPECT_LE(file.Position(), file.Size()) << c.Name;
    }
}

TEST(TTsChunkFile, DecodesHeaderFieldsAndKeepsTheFileHeader)
{
    TFileHeaderBytes fileHeader;
    // The bytes fall from 0xF0 to 0xD1 without a repeat, so a shifted or swapped copy shows.
    for (std::size_t i = 0; i < fileHeader.size(); ++i)
        fileHeader[i] = static_cast<std::uint8_t>(0xF0 - i);
    TMlbWriter w(fileHeader);
    // No two bytes of the four numbers are equal, so a wrong byte order or mixed-up fields show.
    // The size is left open, and the header then carries the real 5.
    w.Chunk({"ShBx", 0xA1B2, 0xC3D4, 0x89ABCDEF, 0x01020304, {}}, Filler(5)).EndMarker();
    TempFolder folder;
    TTsChunkFile file(folder.Write("h.mlb", w));
    file.Open();
    EXPECT_EQ(file.FileHeader(), fileHeader);
    ASSERT_FALSE(file.AtEnd());
    EXPECT_TRUE(file.ReadHeader());
    const TTsChunkHeader& h = file.Header();
    EXPECT_TRUE(h.HasTag("ShBx"));
    EXPECT_FALSE(h.HasTag("shbx"));
    EXPECT_EQ(h.HeaderWord, 0xA1B2);
    EXPECT_EQ(h.Version, 0xC3D4);
    EXPECT_EQ(h.Id, 0x89ABCDEFu);
    EXPECT_EQ(h.ParentId, 0x01020304u);
    EXPECT_EQ(h.DataSize, 5);
    EXPECT_EQ(file.DataStart(), 52);

    // A decoder that stops early still leaves SkipChunk at the chunk's end.
    EXPECT_EQ(file.ReadByte(), 0xA0);
    // One of the five data bytes is read, so the position is 53. The skip counts from the data
    // start instead: 52 + 5 = 57.
    file.SkipChunk();
    EXPECT_EQ(file.Position(), 57);
    EXPECT_TRUE(file.AtEnd());

    std::uint8_t raw[ChunkHeaderSize];
    h.ToBytes(raw);
    // Encoding the decoded header must give back bytes 32 to 51 of the file.
    EXPECT_EQ(std::vector<std::uint8_t>(raw, raw + 20),
              std::vector<std::uint8_t>(w.Bytes().begin() + 32, w.Bytes().begin() + 52));
}

TEST(TTsChunkFile, NumbersAreLittleEndian)
{
    TByteWriter data;
    // The data carries no type marks, so the reads below must follow this order. The unsigned
    // values have their top bit set, which would expose a sign extension.
    data.U8(0x81).U16(0xFEDC).U32(0xCAFEBABE).I32(-5).F32(-2.5f);
    TempFolder folder;
    TTsChunkFile file(folder.Write("n.mlb", TMlbWriter().Chunk(Tagged("Num1"), data).EndMarker()));
    file.Open();
    file.ReadHeader();
    EXPECT_EQ(file.ReadByte(), 0x81);
    EXPECT_EQ(file.ReadWord(), 0xFEDC);
    EXPECT_EQ(file.ReadUInt32(), 0xCAFEBABEu);
    EXPECT_EQ(file.ReadInt32(), -5);
    EXPECT_EQ(file.ReadSingle(), -2.5f);
}

struct TStringCase {
    const char* Name;
    std::function<void(TByteWriter&)> Build;
    const char* Expected; // nullptr: a read error
    // Counts the two length bytes as well; compared in the rows that expect a string.
    std::int64_t Consumed;
};

TEST(TTsChunkFile, ReadStringCases)
{
    // The table keeps a pointer into this string, so it must outlive the cases.
    const std::string longest(1023, 'x');
    // A string is a 16-bit length followed by its bytes. The whole declared length is consumed
    // even if a zero byte cuts the text: "AB\0C" gives AB but moves 2 + 4 = 6 bytes.
    const TStringCase cases[] = {
        {"empty", [](TByteWriter& w) { w.String(""); }, "", 2},
        {"plain", [](TByteWriter& w) { w.String("Gold"); }, "Gold", 6},
        {"cut at an embedded zero", [](TByteWriter& w) { w.String(std::string("AB\0C", 4)); }, "AB",
         6},
        {"zero first byte", [](TByteWriter& w) { w.String(std::string("\0xyz", 4)); }, "", 6},
        {"longest allowed", [&](TByteWriter& w) { w.String(longest); }, longest.c_str(), 1025},
        {"length 1024 is rejected", [](TByteWriter& w) { w.String(std::string(1024, 'y')); },
         nullptr, 2},
        {"length 65535 is rejected", [](TByteWriter& w) { w.StringWithLength(0xFFFF, "abc"); },
         nullptr, 2},
        {"length past the end of the file",
         [](TByteWriter& w) { w.StringWithLength(500, "short"); }, nullptr, 0},
    };
    TempFolder folder;
    for (const TStringCase& c : cases) {
        TByteWriter data;
        c.Build(data);
        // A second chunk shows whether the walk still finds its way after the string.
        const std::string path = folder.Write(
            "s.mlb",
            TMlbWriter().Chunk(Tagged("Strg"), data).Chunk(Tagged("Next"), Filler(4)).EndMarker());
        TTsChunkFile file(path);
        file.Open();
        file.ReadHeader();
        const std::int64_t start = file.Position();
        if (c.Expected) {
            EXPECT_EQ(file.ReadString(), c.Expected) << c.Name;
            EXPECT_EQ(file.Position() - start, c.Consumed) << c.Name;
        } else {
            EXPECT_THROW(file.ReadString(), EReadError) << c.Name;
            EXPECT_LE(file.Position() - start, 2) << c.Name;
        }
        // The skip goes by the chunk header and not by where the string read stopped, so Next is
        // found after a failed read too.
        file.SkipChunk();
        ASSERT_FALSE(file.AtEnd()) << c.Name;
        file.ReadHeader();
        EXPECT_TRUE(file.Header().HasTag("Next")) << c.Name;
    }
}

TEST(TTsChunkFile, ReadBytesFailsAtTheEndAndReadSomeTakesWhatIsThere)
{
    TempFolder folder;
    TMlbWriter w;
    w.Chunk(Tagged("Data"), Filler(6));
    TTsChunkFile file(folder.Write("r.mlb", w)); // no end marker: 6 data bytes end the file
    file.Open();
    file.ReadHeader();

    std::uint8_t buffer[10];
    // 0x55 does not occur in Filler's bytes, so untouched places can be told apart.
    std::memset(buffer, 0x55, sizeof buffer);
    // The file ends at 32 + 20 + 6 = 58, so 7 bytes from 52 are one too many.
    EXPECT_THROW(file.ReadBytes(buffer, 7), EReadError);
    EXPECT_EQ(file.Position(), 52) << "a failed read does not move";
    EXPECT_EQ(buffer[0], 0x55) << "nor does it fill the destination";

    EXPECT_EQ(file.ReadSome(buffer, 8), 6u);
    EXPECT_EQ(buffer[0], 0xA0);
    EXPECT_EQ(buffer[5], 0xA5);
    EXPECT_EQ(buffer[6], 0x55);
    EXPECT_EQ(buffer[7], 0x55);
    EXPECT_EQ(file.ReadSome(buffer, 8), 0u);
    EXPECT_THROW(file.ReadByte(), EReadError);
    // The position is 58 here, and 58 + SIZE_MAX wraps round to 57, so a bounds check that adds
    // would accept this length.
    EXPECT_THROW(file.ReadBytes(buffer, SIZE_MAX), EReadError);
}

TEST(TTsChunkFile, SkipBytesStaysBetweenTheChunkStartAndTheFileEnd)
{
    TempFolder folder;
    TTsChunkFile file(folder.Write("k.mlb", TMlbWriter()
                                                .Chunk(Tagged("Prev"), Filler(8))
                                                .Chunk(Tagged("Data"), Filler(8))
                                                .EndMarker()));
    file.Open();
    file.ReadHeader();
    file.SkipChunk();
    file.ReadHeader();
    ASSERT_EQ(file.DataStart(), 80);

    file.ReadWord();
    file.SkipBytes(-2); // the material decoder's step back
    EXPECT_EQ(file.Position(), 80);
    EXPECT_EQ(file.ReadByte(), 0xA0);

    // From 81 the first three lead to 79, just before the chunk's data, to 51, in the previous
    // chunk, and to 181, past the end. 81 + INT64_MAX does not fit in 64 bits.
    for (std::int64_t bad : {std::int64_t{-2}, std::int64_t{-30}, std::int64_t{100},
                             std::int64_t{INT64_MIN}, std::int64_t{INT64_MAX}}) {
        EXPECT_THROW(file.SkipBytes(bad), EReadError) << bad;
        EXPECT_EQ(file.Position(), 81) << bad;
    }
    file.SkipBytes(file.Size() - file.Position()); // exactly to the end is allowed
    EXPECT_TRUE(file.AtEnd());
    EXPECT_EQ(file.ReadSome(nullptr, 4), 0u);
}

TEST(TTsChunkFile, OpenFailures)
{
    TempFolder folder;
    EXPECT_THROW(TTsChunkFile((folder.Path / "missing.mlb").string()).Open(), EFileError);
    EXPECT_THROW(TTsChunkFile(folder.Path.string()).Open(), EFileError);
    // A named pipe is refused without being opened (reading it would wait for a writer).
    const std::string pipe = (folder.Path / "pipe.mlb").string();
    // Without a pipe in place the next Open would throw the same error for a missing file and show
    // nothing about pipes.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_THROW(TTsChunkFile(pipe).Open(), EFileError);

    // One byte short of the file header. The error differs from the ones above: the file can be
    // opened but not read far enough.
    const std::vector<std::uint8_t> header31(31, 7);
    EXPECT_THROW(TTsChunkFile(folder.Write("short.mlb", header31)).Open(), EReadError);

    const std::vector<std::uint8_t> header32(32, 7);
    TTsChunkFile file(folder.Write("bare.mlb", header32));
    file.Open();
    EXPECT_TRUE(file.AtEnd());
    EXPECT_EQ(file.FileHeader()[31], 7);

    // That this Open throws is checked above; here the message must name the file.
    try {
        TTsChunkFile(folder.Write("short.mlb", header31)).Open();
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("short.mlb"), std::string::npos) << e.what();
    }
}

// Positions beyond 2 GiB: a sparse file of 5 GiB whose first chunk claims the largest size.
TEST(TTsChunkFile, LargeFilesUseWidePositions)
{
    TempFolder folder;
    TMlbWriter w;
    w.Chunk({"Huge", 0, 0, 1, 1, INT_MAX});
    const std::string path = folder.Write("big.mlb", w);
    std::error_code error;
    // Growing the file fills it with zeros. A file system that refuses 5 GiB skips the test
    // instead of failing it.
    std::filesystem::resize_file(path, std::uintmax_t{5} << 30, error);
    if (error)
        GTEST_SKIP() << "no large file: " << error.message();

    TTsChunkFile file(path);
    file.Open();
    EXPECT_EQ(file.Size(), std::int64_t{5} << 30);
    file.ReadHeader();
    file.SkipChunk();
    // Widened before the addition, since 52 + INT_MAX = 2147483699 would overflow an int.
    const std::int64_t expected = 52 + std::int64_t{INT_MAX};
    EXPECT_EQ(file.Position(), expected);
    ASSERT_FALSE(file.AtEnd());
    file.ReadHeader(); // zeros of the sparse file: an empty tag of size 0
    EXPECT_EQ(file.DataStart(), expected + 20);
    EXPECT_EQ(file.Header().TagText(), "");
    // This step is 3221225401 bytes, itself more than a signed 32-bit number holds.
    file.SkipBytes((std::int64_t{5} << 30) - file.Position());
    EXPECT_TRUE(file.AtEnd());
}

} // namespace
