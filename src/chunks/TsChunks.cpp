// The chunk tree and the library loader.
//
// The loader places each node exactly as AttachToParent and AttachByKind on the root would, but
// through an index (chunk id -> first node in pre-order with that id) and a remembered last
// entry, so a file of n chunks loads in time linear in n instead of one tree search per chunk.
// Pre-order positions of nodes already in the tree never change when nodes are appended, so the
// index needs updating only for the node just added.
#include "TsChunks.h"

#include "ByteOrder.h"
#include "TsMatChunks.h"

#include <algorithm>
#include <array>
#include <exception>
#include <unordered_map>
#include <utility>

namespace {

// Tags placed below the last top-level entry when they name no parent the tree has.
bool IsEntryPart(const TTsChunkHeader& h)
{
    return h.HasTag("Mat1") || h.HasTag("PrTx") || h.HasTag("CImg") || h.HasTag("ShBx");
}

TTsChunk* PlaceByKind(TTsChunk& root, std::unique_ptr<TTsChunk> node, TTsChunk* lastEntry)
{
    TTsChunk* parent = IsEntryPart(node->Header) && lastEntry ? lastEntry : &root;
    return parent->Add(std::move(node));
}

// Calls visit(node) for the nodes below start at depths 1 to MaxChunkTreeDepth - 1 (the ones
// that may take children by id), in depth-first pre-order, until visit returns true. Iterative:
// the stack is a vector.
template <class Visit> TTsChunk* FindPreOrder(TTsChunk& start, Visit visit)
{
    struct TPending {
        TTsChunk* Node;
        int Depth;
    };
    std::vector<TPending> pending;
    for (int i = start.Count() - 1; i >= 0; --i)
        pending.push_back({start.Child(i), 1});
    while (!pending.empty()) {
        const TPending p = pending.back();
        pending.pop_back();
        if (visit(*p.Node))
            return p.Node;
        if (p.Depth + 1 >= MaxChunkTreeDepth)
            continue;
        for (int i = p.Node->Count() - 1; i >= 0; --i)
            pending.push_back({p.Node->Child(i), p.Depth + 1});
    }
    return nullptr;
}

void DecodeMaterial(TTsChunkFile& file, TTsChunk& node)
{
    node.Payload = ReadMaterial(file);
}

void DecodeEntry(TTsChunkFile& file, TTsChunk& node)
{
    std::string name = file.ReadString();
    file.SkipBytes(2);
    node.Name = std::move(name);
}

void DecodeSwatch(TTsChunkFile& file, TTsChunk& node)
{
    node.Payload = TCImg::ReadSwatch(file);
}

void DecodeShaders(TTsChunkFile& file, TTsChunk& node)
{
    node.Payload = ReadShaders(file);
}

struct TChunkDecoder {
    std::string_view Tag;
    void (*Decode)(TTsChunkFile&, TTsChunk&);
};

const TChunkDecoder ChunkDecoders[] = {
    {"Mat1", DecodeMaterial}, {"PrTx", DecodeMaterial}, {"MLbE", DecodeEntry},
    {"CImg", DecodeSwatch},   {"ShBx", DecodeShaders},
};

// Decodes the current chunk into node, or skips it when its kind is not decoded. Any error
// inside is contained in the chunk: the node keeps no payload and the reader goes to its end.
void DecodeChunk(TTsChunkFile& file, TTsChunk& node)
{
    const auto decoder =
        std::find_if(std::begin(ChunkDecoders), std::end(ChunkDecoders),
                     [&](const TChunkDecoder& d) { return node.Header.HasTag(d.Tag); });
    if (decoder == std::end(ChunkDecoders)) {
        file.SkipChunk();
        return;
    }
    try {
        decoder->Decode(file, node);
    } catch (const std::exception&) {
        node.Payload.Reset();
        node.Name.clear();
        file.SkipChunk();
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------

class TChunkTreeBuilder {
public:
    explicit TChunkTreeBuilder(TTsChunk& root) : Root(root), LastEntry(root.FindLastChild("MLbE"))
    {
        FindPreOrder(Root, [this](TTsChunk& node) {
            FirstById.try_emplace(node.Header.Id, &node); // pre-order: the first one seen wins
            return false;
        });
    }

    void Attach(std::unique_ptr<TTsChunk> node)
    {
        const TTsChunkHeader& h = node->Header;
        TTsChunk* parent = nullptr;
        if (h.ParentId != h.Id) {
            const auto found = FirstById.find(h.ParentId);
            parent = found != FirstById.end() ? found->second : nullptr;
        }
        TTsChunk* added =
            parent ? parent->Add(std::move(node)) : PlaceByKind(Root, std::move(node), LastEntry);
        if (added->ParentNode == &Root && added->Header.HasTag("MLbE"))
            LastEntry = added;
        Remember(*added);
    }

private:
    // The nodes from the root's child down to node.
    std::vector<const TTsChunk*> PathTo(const TTsChunk& node) const
    {
        std::vector<const TTsChunk*> path;
        for (const TTsChunk* n = &node; n && n != &Root; n = n->ParentNode)
            path.push_back(n);
        std::reverse(path.begin(), path.end());
        return path;
    }

    // True when a comes before b in pre-order (a != b, both in the tree).
    bool Precedes(const TTsChunk& a, const TTsChunk& b) const
    {
        const auto pa = PathTo(a), pb = PathTo(b);
        const std::size_t common = std::min(pa.size(), pb.size());
        for (std::size_t k = 0; k < common; ++k) {
            if (pa[k] != pb[k])
                return pa[k]->IndexInParent < pb[k]->IndexInParent;
        }
        return pa.size() < pb.size(); // an ancestor comes first
    }

    void Remember(TTsChunk& node)
    {
        if (PathTo(node).size() >= static_cast<std::size_t>(MaxChunkTreeDepth))
            return; // too deep to take children by id
        const auto [it, inserted] = FirstById.try_emplace(node.Header.Id, &node);
        if (!inserted && Precedes(node, *it->second))
            it->second = &node;
    }

    TTsChunk& Root;
    std::unordered_map<std::uint32_t, TTsChunk*> FirstById; // lent by the tree
    TTsChunk* LastEntry;                                    // lent: last top-level "MLbE"
};

// ---------------------------------------------------------------------------------------------

void TTsChunk::Clear()
{
    Children.clear();
    Payload.Reset();
}

TTsChunk* TTsChunk::Child(int i)
{
    return const_cast<TTsChunk*>(std::as_const(*this).Child(i));
}

const TTsChunk* TTsChunk::Child(int i) const
{
    return i >= 0 && i < Count() ? Children[static_cast<std::size_t>(i)].get() : nullptr;
}

TTsChunk* TTsChunk::Add(std::unique_ptr<TTsChunk> node)
{
    node->ParentNode = this;
    node->IndexInParent = Count();
    Children.push_back(std::move(node));
    return Children.back().get();
}

std::size_t TTsChunk::FindChildIndex(std::string_view tag, int start) const
{
    for (std::size_t i = static_cast<std::size_t>(std::max(start, 0)); i < Children.size(); ++i) {
        if (Children[i]->Header.HasTag(tag))
            return i;
    }
    return Children.size();
}

std::size_t TTsChunk::FindLastChildIndex(std::string_view tag) const
{
    for (std::size_t i = Children.size(); i-- > 0;) {
        if (Children[i]->Header.HasTag(tag))
            return i;
    }
    return Children.size();
}

TTsChunk* TTsChunk::FindChild(std::string_view tag, int start)
{
    return Child(static_cast<int>(FindChildIndex(tag, start)));
}

const TTsChunk* TTsChunk::FindChild(std::string_view tag, int start) const
{
    return Child(static_cast<int>(FindChildIndex(tag, start)));
}

TTsChunk* TTsChunk::FindLastChild(std::string_view tag)
{
    return Child(static_cast<int>(FindLastChildIndex(tag)));
}

const TTsChunk* TTsChunk::FindLastChild(std::string_view tag) const
{
    return Child(static_cast<int>(FindLastChildIndex(tag)));
}

bool TTsChunk::AttachToParent(std::unique_ptr<TTsChunk>& node)
{
    const std::uint32_t parentId = node->Header.ParentId;
    TTsChunk* parent =
        FindPreOrder(*this, [parentId](const TTsChunk& n) { return n.Header.Id == parentId; });
    if (!parent)
        return false;
    parent->Add(std::move(node));
    return true;
}

void TTsChunk::AttachByKind(std::unique_ptr<TTsChunk> node)
{
    PlaceByKind(*this, std::move(node), FindLastChild("MLbE"));
}

void TTsChunk::LoadFromFile(const std::string& path)
{
    TTsChunkFile file(path);
    file.Open();
    TChunkTreeBuilder builder(*this);
    while (!file.AtEnd()) {
        file.ReadHeader();
        auto node = std::make_unique<TTsChunk>();
        node->Header = file.Header();
        DecodeChunk(file, *node);
        builder.Attach(std::move(node));
    }
}

// ---------------------------------------------------------------------------------------------

bool TCImg::Drawable() const
{
    const auto inBounds = [](std::int32_t side) {
        return side >= MinDrawnSwatchSide && side <= MaxDrawnSwatchSide;
    };
    return inBounds(Width) && inBounds(Height);
}

TCImg TCImg::ReadSwatch(TTsChunkFile& reader)
{
    TCImg image;
    std::array<std::uint8_t, 8> size{}; // bytes not read stay zero
    reader.ReadSome(size.data(), size.size());
    const std::uint32_t width = GetU32LE(&size[0]), height = GetU32LE(&size[4]);
    const auto inRange = [](std::uint32_t side) { return side >= 1 && side <= MaxSwatchSide; };
    if (!inRange(width) || !inRange(height)) {
        // Skip the pixels; a size reaching past the end of the file ends the walk there.
        const std::uint64_t bytes = std::uint64_t{width} * 4 * height;
        const std::int64_t left = reader.Size() - reader.Position();
        reader.SkipBytes(
            bytes > static_cast<std::uint64_t>(left) ? left : static_cast<std::int64_t>(bytes));
        return image;
    }
    const auto w = static_cast<std::int32_t>(width), h = static_cast<std::int32_t>(height);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * 3 * h);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 4);
    std::uint8_t* out = pixels.data();
    for (std::int32_t y = 0; y < h; ++y) {
        reader.ReadBytes(row.data(), row.size());
        for (std::int32_t x = 0; x < w; ++x, out += 3) {
            const std::uint8_t* in = row.data() + 4 * x;
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    image.Width = w;
    image.Height = h;
    image.Stride = w * 3;
    image.Pixels = std::move(pixels);
    return image;
}

void TCImg::ToBitmap(TBitmap& bitmap) const
{
    if (!Drawable() || !HasPixels())
        return;
    if (bitmap.Width() != Width)
        bitmap.SetWidth(Width);
    if (bitmap.Height() != Height)
        bitmap.SetHeight(Height);
    if (bitmap.PixelFormat() != pf24bit)
        bitmap.SetPixelFormat(pf24bit);
    for (std::int32_t y = 0; y < Height; ++y) {
        const std::uint8_t* from = Pixels.data() + static_cast<std::size_t>(y) * Stride;
        std::copy(from, from + Stride, bitmap.ScanLine(y));
    }
}
