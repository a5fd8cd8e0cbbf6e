// The chunk tree: where loading places each node, how a damaged chunk is contained, swatches.
#include "ChunkTestFiles.h"

#include "SampleLibraries.h"
#include "SysUtils.h"
#include "TsChunks.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// An Id equal to ParentId means that the chunk names no parent.
struct TNodeSpec {
    std::string Tag;
    std::uint32_t Id;
    std::uint32_t ParentId;
};

// The smallest well-formed data of a chunk kind: empty names, no swatch pixels, four empty
// shader slots; nothing for kinds that are not decoded.
TByteWriter MinimalData(const std::string& tag)
{
    if (tag == "MLbE")
        return EntryData("");
    if (tag == "Mat1" || tag == "PrTx")
        return MaterialData(TMaterialData{});
    if (tag == "CImg")
        return SwatchData(0, 0, {});
    if (tag == "ShBx")
        return ShaderBoxData(TShadersData{}, 0);
    return {};
}

// A file of chunks with the given tags and ids, each with its minimal data.
TMlbWriter LinkedChunks(const std::vector<TNodeSpec>& nodes)
{
    TMlbWriter w;
    // Chunks are written in list order, and the order matters: loading finds a parent only among
    // the chunks read before. The size is left open, so the header carries the real data length.
    for (const TNodeSpec& n : nodes)
        w.Chunk({n.Tag, 0, 0, n.Id, n.ParentId, {}}, MinimalData(n.Tag));
    w.EndMarker();
    return w;
}

// The tree as text: tag[:id] per node, children in parentheses, e.g. "MLbE(Mat1 CImg)".
std::string Shape(const TTsChunk& node, bool withIds = false)
{
    // The node itself is not printed, so the shape of a root starts with its children.
    std::string out;
    for (int i = 0; i < node.Count(); ++i) {
        const TTsChunk& child = *node.Child(i);
        out += (i ? " " : "") + std::string(child.Header.TagText());
        if (withIds)
            out += ":" + std::to_string(child.Header.Id);
        if (child.Count())
            out += "(" + Shape(child, withIds) + ")";
    }
    return out;
}

// Counts the levels below the node: 0 without children, 1 if the children have none themselves.
int Depth(const TTsChunk& node)
{
    int deepest = 0;
    for (int i = 0; i < node.Count(); ++i)
        deepest = std::max(deepest, 1 + Depth(*node.Child(i)));
    return deepest;
}

// A chunk goes below the first node with its parent's id; if it names itself or no such node
// exists yet, its kind decides. By kind, materials, shader boxes and swatches go below the last
// top entry, or to the root if there is none, and entries and other tags go to the root. Nothing
// is moved later: a Mat1 read before its parent stays at the root. In the pre-order case Ee names
// id 3, which both Cc and Dd have, and Dd is met first because it lies below the first entry.
TEST(TTsChunkLoad, PlacesNodesByIdOrByKind)
{
    const struct {
        const char* Name;
        std::vector<TNodeSpec> Nodes;
        const char* Expected;
    } cases[] = {
        {"linked by ids",
         {{"MLbE", 1, 1}, {"Mat1", 2, 1}, {"ShBx", 3, 2}, {"CImg", 4, 1}},
         "MLbE(Mat1(ShBx) CImg)"},
        {"no parents named: by kind below the entry",
         {{"MLbE", 1, 1}, {"Mat1", 2, 2}, {"ShBx", 3, 3}, {"CImg", 4, 4}},
         "MLbE(Mat1 ShBx CImg)"},
        {"unknown parent: the last entry",
         {{"MLbE", 1, 1}, {"MLbE", 2, 2}, {"Mat1", 3, 99}},
         "MLbE MLbE(Mat1)"},
        {"swatch before any entry: the root", {{"CImg", 4, 4}, {"MLbE", 1, 1}}, "CImg MLbE"},
        {"child before its parent: by kind", {{"Mat1", 2, 1}, {"MLbE", 1, 1}}, "Mat1 MLbE"},
        {"an entry below a material", {{"Mat1", 2, 2}, {"MLbE", 1, 2}}, "Mat1(MLbE)"},
        {"other kinds go to the root",
         {{"MLbE", 1, 1}, {"Xtra", 2, 2}, {"Mat1", 3, 3}},
         "MLbE(Mat1) Xtra"},
        {"the root itself is not matched", {{"MLbE", 0, 0}, {"Xtra", 5, 0}}, "MLbE(Xtra)"},
        // Pre-order, not insertion order: Dd (added after Cc) comes first below the first entry.
        {"first match in pre-order",
         {{"MLbE", 1, 1}, {"MLbE", 2, 2}, {"Cc", 3, 2}, {"Dd", 3, 1}, {"Ee", 9, 3}},
         "MLbE(Dd(Ee)) MLbE(Cc)"},
        {"an ancestor comes before its descendant",
         {{"MLbE", 1, 1}, {"Aa", 3, 1}, {"Bb", 4, 3}, {"Cc", 3, 4}, {"Dd", 9, 3}},
         "MLbE(Aa(Bb(Cc) Dd))"},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        // A fresh root for each case, since loading appends to what is already there.
        TTsChunk root;
        root.LoadFromFile(folder.Write("lib.mlb", LinkedChunks(c.Nodes)));
        EXPECT_EQ(Shape(root), c.Expected) << c.Name;
    }
}

// The loader places nodes through an index; on random files with many repeated ids it must
// build the same tree as the tree operations applied chunk by chunk.
TEST(TTsChunkLoad, AgreesWithAttachToParentAndAttachByKind)
{
    const char* const tags[] = {"MLbE", "Mat1", "PrTx", "CImg", "ShBx", "Xtra"};
    // The seed is fixed and the generator's sequence is set by the C++ standard, so a failing
    // round can be repeated.
    std::mt19937 random(4);
    TempFolder folder;
    for (int round = 0; round < 300; ++round) {
        // Up to 40 nodes share 8 ids, so repeated ids, unknown parents and chunks that name
        // themselves all come up often.
        std::vector<TNodeSpec> nodes(1 + random() % 40);
        for (TNodeSpec& n : nodes)
            n = {tags[random() % 6], static_cast<std::uint32_t>(random() % 8),
                 static_cast<std::uint32_t>(random() % 8)};
        TTsChunk loaded;
        loaded.LoadFromFile(folder.Write("lib.mlb", LinkedChunks(nodes)));

        TTsChunk expected;
        for (const TNodeSpec& n : nodes) {
            auto node = std::make_unique<TTsChunk>();
            node->Header.Tag = {};
            // The tags in the table have four characters and fill the tag exactly.
            std::copy(n.Tag.begin(), n.Tag.end(), node->Header.Tag.begin());
            node->Header.Id = n.Id;
            node->Header.ParentId = n.ParentId;
            // AttachToParent takes the node over only when it finds a parent, so after a failure
            // the pointer is still valid and can be moved into AttachByKind. A node that names
            // itself must not be searched for, as an earlier node with the same id would match.
            if (n.Id == n.ParentId || !expected.AttachToParent(node))
                expected.AttachByKind(std::move(node));
        }
        // Ids are included because nodes with the same tag could otherwise change places
        // unnoticed.
        ASSERT_EQ(Shape(loaded, true), Shape(expected, true)) << "round " << round;
    }
}

TEST(TTsChunkLoad, AChainOfIdsCannotMakeTheTreeDeeperThanTheBound)
{
    // 100000 chunks, each naming the one before it as parent.
    TMlbWriter w;
    constexpr std::uint32_t Chunks = 100000;
    // The first chunk names id 0, which no chunk has, so it goes to the root by kind.
    for (std::uint32_t id = 1; id <= Chunks; ++id)
        w.Chunk({"Xtra", 0, 0, id, id - 1, {}});
    w.EndMarker();
    TempFolder folder;
    TTsChunk root;
    root.LoadFromFile(folder.Write("chain.mlb", w));
    EXPECT_EQ(Depth(root), MaxChunkTreeDepth);
    int nodes = 0;
    // Follows the first chain down; Child(0) gives null at a node without children, which ends the
    // loop.
    for (const TTsChunk* n = root.Child(0); n; n = n->Child(0))
        ++nodes;
    EXPECT_EQ(nodes, MaxChunkTreeDepth);
    // A chunk whose parent already lies at the bound goes to the root and starts a new chain
    // there. The + 1 counts the last, partly filled chain, so the formula needs a chunk count that
    // is not a multiple of the bound.
    EXPECT_EQ(root.Count(), static_cast<int>(Chunks / MaxChunkTreeDepth) + 1);

    // The public search stops at the same depth.
    const TTsChunk* deepest = root.Child(0);
    while (deepest->Count())
        deepest = deepest->Child(0);
    auto orphan = std::make_unique<TTsChunk>();
    orphan->Header.ParentId = deepest->Header.Id;
    EXPECT_FALSE(root.AttachToParent(orphan));
    // The failed attach must leave the node with the caller; the next line dereferences it.
    ASSERT_TRUE(orphan);
    // One level higher there is still room: the orphan becomes a sibling of the deepest node.
    orphan->Header.ParentId = deepest->Parent()->Header.Id;
    EXPECT_TRUE(root.AttachToParent(orphan));
    EXPECT_FALSE(orphan);
}

TEST(TTsChunk, ClearKeepsHeaderAndNameAndLoadAppends)
{
    TMlbWriter w;
    w.Chunk({"MLbE", 0, 0, 1, 1, {}}, EntryData("Gold"));
    w.Chunk({"CImg", 0, 0, 2, 1, {}}, SwatchData(16, 16, std::vector<std::uint8_t>(1024, 9)));
    w.EndMarker();
    TempFolder folder;
    const std::string path = folder.Write("lib.mlb", w);

    TTsChunk root;
    root.LoadFromFile(path);
    root.LoadFromFile(path); // not cleared first: the second swatch finds the first entry by id
    // The second load adds an entry with the same id 1 at the root, but its swatch finds the first
    // entry in pre-order. The second entry therefore stays without children.
    EXPECT_EQ(Shape(root), "MLbE(CImg CImg) MLbE");
    EXPECT_EQ(root.FindLastChild("MLbE"), root.Child(1));
    EXPECT_EQ(root.FindChild("MLbE", 1), root.Child(1));
    // The search covers direct children only; the swatches lie one level deeper.
    EXPECT_EQ(root.FindChild("CImg"), nullptr);
    EXPECT_EQ(root.Child(0)->FindLastChild("CImg"), root.Child(0)->Child(1));
    EXPECT_EQ(root.Child(2), nullptr);

    TTsChunk& entry = *root.Child(0);
    EXPECT_EQ(entry.Name, "Gold");
    // Gives the entry a payload by hand, so that Clear has one to remove besides the children.
    entry.Payload = TCImg{};
    entry.Clear();
    EXPECT_EQ(entry.Count(), 0);
    EXPECT_FALSE(entry.Swatch());
    EXPECT_EQ(entry.Name, "Gold");
    EXPECT_EQ(entry.Header.Id, 1u);
    entry.Clear(); // harmless twice
    EXPECT_EQ(entry.Count(), 0);
}

TEST(TTsChunk, OpenErrorsReachTheCallerAndAddNothing)
{
    TempFolder folder;
    TTsChunk root;
    // Errors of Open are passed on, unlike errors inside a chunk, which cost that chunk its
    // payload and nothing more.
    EXPECT_THROW(root.LoadFromFile((folder.Path / "missing.mlb").string()), EFileError);
    EXPECT_THROW(root.LoadFromFile(folder.Write("short.mlb", std::vector<std::uint8_t>(31, 0))),
                 EReadError);
    EXPECT_EQ(root.Count(), 0);
}

// ---------------------------------------------------------------------------------------------
// Damaged chunks

TByteWriter BadParamShaders(std::int32_t type)
{
    // The type code is passed in as a raw number, so a test can use codes that are invalid or
    // unknown. The 16 value bytes are present.
    TByteWriter out;
    out.U8(0).String("plain color").I32(1);
    WriteParamRaw(out, "Color", type, std::vector<std::uint8_t>(16, 0));
    return out;
}

TEST(TTsChunkLoad, ADamagedChunkHasNoPayloadAndTheNextIsReadFromItsStart)
{
    const std::vector<std::uint8_t> pixels(16 * 16 * 4, 7);
    const struct {
        const char* Name;
        TChunkFields Fields;
        TByteWriter Data;
    } cases[] = {
        {"invalid parameter type", {"ShBx", 0, 1, 3, 2, {}}, BadParamShaders(5)},
        {"unknown parameter type", {"ShBx", 0, 1, 3, 2, {}}, BadParamShaders(53)},
        {"negative parameter type", {"ShBx", 0, 1, 3, 2, {}}, BadParamShaders(-1)},
        {"entry name of 1024 bytes",
         {"MLbE", 0, 0, 3, 3, {}},
         TByteWriter().StringWithLength(1024, std::string(1024, 'a')).U16(0)},
        {"shader box that ends early",
         {"ShBx", 0, 1, 3, 2, {}},
         TByteWriter().U8(0).String("plain color")},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        TMlbWriter w;
        // The fixed ids let the checks find the nodes: 1 and 2 are well formed, 3 is the damaged
        // chunk and 4 the swatch right after it. Decoding 4 correctly shows that reading went on
        // at its header and not where the failed decoder stopped.
        w.Chunk({"MLbE", 0, 0, 1, 1, {}}, EntryData("Entry"));
        w.Chunk({"Mat1", 0, 0, 2, 1, {}}, MaterialData(TMaterialData{}));
        w.Chunk(c.Fields, c.Data);
        w.Chunk({"CImg", 0, 0, 4, 1, {}}, SwatchData(16, 16, pixels));
        w.EndMarker();
        TTsChunk root;
        root.LoadFromFile(folder.Write("lib.mlb", w));

        const TTsChunk* damaged = nullptr;
        const TTsChunk* sentinel = nullptr;
        // Chunk 3 is either a second entry at the root or a shader box two levels below the first
        // entry, so both places are searched. In the shader box cases there is no second entry and
        // Child(1) is null, hence the tests of n.
        for (const TTsChunk* n : {root.Child(0), root.Child(1)}) {
            for (int i = 0; n && i < n->Count(); ++i) {
                if (n->Child(i)->Header.Id == 3)
                    damaged = n->Child(i);
                if (n->Child(i)->Header.Id == 4)
                    sentinel = n->Child(i);
                for (int k = 0; k < n->Child(i)->Count(); ++k)
                    damaged =
                        n->Child(i)->Child(k)->Header.Id == 3 ? n->Child(i)->Child(k) : damaged;
            }
            if (n && n->Header.Id == 3)
                damaged = n;
        }
        ASSERT_TRUE(damaged) << c.Name;
        // The damaged chunk keeps its node and its place in the tree; only the payload is missing.
        // For the entry, the name of 1024 bytes is one over the limit and stays empty.
        EXPECT_TRUE(damaged->Payload.Empty()) << c.Name;
        EXPECT_EQ(damaged->Name, "") << c.Name;
        ASSERT_TRUE(sentinel) << c.Name << ": " << Shape(root);
        ASSERT_TRUE(sentinel->Swatch()) << c.Name;
        EXPECT_EQ(sentinel->Swatch()->Width, 16) << c.Name;
        // Four stored bytes per pixel become three. All of them are 7, so this does not show their
        // order.
        EXPECT_EQ(sentinel->Swatch()->Pixels, std::vector<std::uint8_t>(16 * 16 * 3, 7)) << c.Name;
    }
}

TEST(TTsChunkLoad, ALastChunkThatRunsPastTheFileHasNoPayload)
{
    TMlbWriter w;
    w.Chunk({"MLbE", 0, 0, 1, 1, {}}, EntryData("Entry"));
    // 16 x 16 pixels need 1024 bytes and only 200 are there. They are still enough for the walk to
    // read the chunk without an end marker.
    w.Chunk({"CImg", 0, 0, 2, 1, {}}, SwatchData(16, 16, std::vector<std::uint8_t>(200, 1)));
    TempFolder folder;
    TTsChunk root;
    root.LoadFromFile(folder.Write("cut.mlb", w));
    ASSERT_EQ(Shape(root), "MLbE(CImg)");
    // No payload at all, in contrast to a swatch with a refused size, which has a payload without
    // pixels.
    EXPECT_FALSE(root.Child(0)->Child(0)->Swatch());
}

// ---------------------------------------------------------------------------------------------
// Swatches

// A swatch chunk's data whose pixel k is the bytes k, k+1, k+2, k+3.
TByteWriter CountingSwatch(std::uint32_t width, std::uint32_t height)
{
    // Widened before the multiplication, so the product is formed in std::size_t.
    std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
    // The values wrap at 256: pixel 300 is stored as 44, 45, 46, 47.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i / 4 + i % 4);
    return SwatchData(width, height, pixels);
}

// Sides from 1 to 256 are decoded, so 256x256 passes while 10x257 and 0x5 do not. Drawable is
// narrower: 16x80 is, but 15x16 and 100x100 are not, although their pixels are kept.
TEST(TCImg, ReadSwatchDecodesSizesWithinBoundsAndSkipsOthers)
{
    const struct {
        std::uint32_t Width, Height;
        bool Decoded, Drawable;
    } cases[] = {
        {64, 64, true, true},    {16, 80, true, true},    {1, 1, true, false},
        {100, 100, true, false}, {256, 256, true, false}, {15, 16, true, false},
        {300, 10, false, false}, {10, 257, false, false}, {0, 5, false, false},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        const std::string label = std::to_string(c.Width) + "x" + std::to_string(c.Height);
        TMlbWriter w;
        w.Chunk({"MLbE", 0, 0, 1, 1, {}}, EntryData("Entry"));
        w.Chunk({"CImg", 0, 0, 2, 1, {}}, CountingSwatch(c.Width, c.Height));
        // This entry follows the pixels, so its name shows that refused pixels were skipped by the
        // right amount.
        w.Chunk({"MLbE", 0, 0, 3, 3, {}}, EntryData("After"));
        w.EndMarker();
        TTsChunk root;
        root.LoadFromFile(folder.Write("lib.mlb", w));
        ASSERT_EQ(Shape(root), "MLbE(CImg) MLbE") << label;
        EXPECT_EQ(root.Child(1)->Name, "After") << label;
        const TCImg* swatch = root.Child(0)->Child(0)->Swatch();
        // The payload exists even for a refused size; HasPixels tells the two apart.
        ASSERT_TRUE(swatch) << label;
        EXPECT_EQ(swatch->HasPixels(), c.Decoded) << label;
        EXPECT_EQ(swatch->Drawable(), c.Drawable) << label;
        if (!c.Decoded) {
            EXPECT_EQ(swatch->Width, 0) << label;
            EXPECT_EQ(swatch->Height, 0) << label;
            continue;
        }
        EXPECT_EQ(swatch->Width, static_cast<int>(c.Width)) << label;
        // Rows are packed without padding: 15 pixels take 45 bytes, not 48.
        EXPECT_EQ(swatch->Stride, static_cast<int>(c.Width * 3)) << label;
        ASSERT_EQ(swatch->Pixels.size(), std::size_t{c.Width} * c.Height * 3) << label;
        // Pixel k was stored as k, k+1, k+2, k+3 (red, green, blue, unused).
        const std::size_t last = std::size_t{c.Width} * c.Height - 1;
        for (const std::size_t k : {std::size_t{0}, last}) {
            // The stored red, green, blue order is turned into blue, green, red. For 64x64 the
            // last pixel is k = 4095, whose three bytes wrap to 1, 0 and 255.
            EXPECT_EQ(swatch->Pixels[3 * k], static_cast<std::uint8_t>(k + 2)) << label;
            EXPECT_EQ(swatch->Pixels[3 * k + 1], static_cast<std::uint8_t>(k + 1)) << label;
            EXPECT_EQ(swatch->Pixels[3 * k + 2], static_cast<std::uint8_t>(k)) << label;
        }
    }
}

TEST(TCImg, ASizeReachingPastTheFileEndsTheWalkThere)
{
    TMlbWriter w;
    w.Chunk({"MLbE", 0, 0, 1, 1, {}}, EntryData("Entry"));
    // The data is just these 8 bytes, yet the entry behind it is not read: the pixels the size
    // claims reach past the file, and that ends the walk. In 32 bits width * height * 4 would wrap
    // to -4, so the product has to be formed or checked in a wider way.
    w.Chunk({"CImg", 0, 0, 2, 1, {}}, TByteWriter().U32(0xFFFFFFFF).U32(0x40000001));
    w.Chunk({"MLbE", 0, 0, 3, 3, {}}, EntryData("Never read"));
    w.EndMarker();
    TempFolder folder;
    TTsChunk root;
    root.LoadFromFile(folder.Write("lib.mlb", w));
    ASSERT_EQ(Shape(root), "MLbE(CImg)");
    ASSERT_TRUE(root.Child(0)->Child(0)->Swatch());
    EXPECT_FALSE(root.Child(0)->Child(0)->Swatch()->HasPixels());
}

TEST(TCImg, ToBitmapCopiesRowsOnlyForDrawableSizes)
{
    TCImg image;
    image.Width = 16;
    image.Height = 80;
    image.Stride = 48;
    image.Pixels.resize(48 * 80);
    // 7 is odd, so the values repeat only after 256 bytes. The rows checked below start with 0,
    // 208 and 176, and a row copied to the wrong place shows.
    for (std::size_t i = 0; i < image.Pixels.size(); ++i)
        image.Pixels[i] = static_cast<std::uint8_t>(i * 7);

    TBitmap bitmap;
    // Starts at another size, so the checks show that ToBitmap resizes the bitmap.
    bitmap.SetSize(30, 30);
    image.ToBitmap(bitmap);
    ASSERT_EQ(bitmap.Width(), 16);
    ASSERT_EQ(bitmap.Height(), 80);
    for (const int y : {0, 41, 79})
        EXPECT_TRUE(std::equal(image.Pixels.begin() + 48 * y, image.Pixels.begin() + 48 * (y + 1),
                               bitmap.ScanLine(y)))
            << "row " << y;

    TCImg large = image;
    large.Width = large.Height = 100;
    large.Stride = 300;
    // Filled with 0xEE, which differs from the first byte of the image drawn before, so a copy
    // would show in the last check.
    large.Pixels.assign(300 * 100, 0xEE);
    large.ToBitmap(bitmap);
    EXPECT_EQ(bitmap.Width(), 16); // unchanged
    EXPECT_EQ(bitmap.ScanLine(0)[0], image.Pixels[0]);
}

// The sample libraries load without a damaged chunk into the shape the library panel reads:
// entries at the top, each with its material (holding the shader box) and its swatch.
TEST(TTsChunkLoad, SampleLibrariesLoadAsWritten)
{
    TempFolder folder;
    for (const TSampleLibrary& library : SampleLibraries()) {
        SCOPED_TRACE(library.FileName);
        TTsChunk root;
        root.LoadFromFile(folder.Write(library.FileName, WriteLibrary(library)));
        // Fatal on a mismatch, because the loop uses the same index into library.Entries.
        ASSERT_EQ(root.Count(), static_cast<int>(library.Entries.size()));
        for (int i = 0; i < root.Count(); ++i) {
            const TSampleEntry& want = library.Entries[static_cast<std::size_t>(i)];
            const TTsChunk& entry = *root.Child(i);
            SCOPED_TRACE(want.Name);
            EXPECT_EQ(entry.Name, want.Name);
            // The tag comes from the sample, as a material may be stored under more than one tag.
            const TTsChunk* material = entry.FindChild(want.MaterialTag);
            const TTsChunk* swatch = entry.FindChild("CImg");
            // Checks the node and then its payload, which is null if the chunk could not be
            // decoded. The assertion also guards the dereferences below.
            ASSERT_TRUE(material && material->Material());
            ASSERT_TRUE(swatch && swatch->Swatch());
            const TTsChunk* box = material->FindChild("ShBx");
            ASSERT_TRUE(box && box->Shaders());

            const TMaterialData& m = *material->Material();
            // Compares the surface values as one raw block, so every byte in it has to survive the
            // round trip.
            EXPECT_TRUE(std::equal(m.SurfaceBytes(), m.SurfaceBytes() + SurfaceBlockSize,
                                   want.Material.SurfaceBytes()));
            EXPECT_EQ(m.Texture.FileName, want.Material.Texture.FileName);
            EXPECT_EQ(m.Bump.FileName, want.Material.Bump.FileName);
            EXPECT_EQ(m.Environment.FileName, want.Material.Environment.FileName);
            EXPECT_EQ(m.ProcTexture, want.Material.ProcTexture);
            for (std::size_t s = 0; s < ShaderSlotCount; ++s) {
                const TShaderData& got = box->Shaders()->Slots[s];
                EXPECT_EQ(got.InternalName, want.Shaders.Slots[s].InternalName);
                EXPECT_EQ(got.Count, want.Shaders.Slots[s].Count);
                EXPECT_NE(got.Name, "") << "slot " << s;
            }

            const std::vector<std::uint8_t> rgbx = RenderSphereSwatch(want.Look);
            const TCImg& image = *swatch->Swatch();
            // The renderer gives four bytes per pixel and the loaded swatch keeps three.
            ASSERT_EQ(image.Pixels.size(), rgbx.size() / 4 * 3);
            // Checks every 97th pixel as a sample. Byte 3k of the loaded image is the third
            // rendered byte, since loading reverses the colour order.
            for (std::size_t k = 0; k < rgbx.size() / 4; k += 97)
                EXPECT_EQ(image.Pixels[3 * k], rgbx[4 * k + 2]) << "pixel " << k;
        }
    }
}

} // namespace
