// The chunk tree of a material library: one TTsChunk per chunk of the file, linked by chunk ids
// (an entry "MLbE" at the top, its material and swatch below it, the material's shader box below
// that), with the known kinds decoded into payloads while the file is read.
#pragma once

#include "Bitmap24.h"
#include "TsChunkFile.h"
#include "TsMaterialData.h"

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// Swatch images outside this size in either direction are skipped when read.
constexpr std::int32_t MaxSwatchSide = 256;
// Swatch images are drawn only when both sides are within these bounds.
constexpr std::int32_t MinDrawnSwatchSide = 16;
constexpr std::int32_t MaxDrawnSwatchSide = 80;

// A swatch picture, decoded once at load time into bitmap row order.
class TCImg {
public:
    std::int32_t Width = 0;  // 0 when the image was not decoded
    std::int32_t Height = 0; // 0 when the image was not decoded
    std::int32_t Stride = 0; // bytes per row: Width x 3
    // Height rows of Stride bytes, top row first, pixels blue, green, red; empty when the image
    // was not decoded.
    std::vector<std::uint8_t> Pixels;

    bool HasPixels() const { return !Pixels.empty(); }
    // True when both sides are within the drawn bounds (ToBitmap converts it).
    bool Drawable() const;

    // Decodes the current "CImg" chunk: width, height (32-bit each), then 4 bytes a pixel (red,
    // green, blue, unused). A size outside 1..MaxSwatchSide is skipped and gives an empty image.
    static TCImg ReadSwatch(TTsChunkFile& reader);
    // Copies the image into the bitmap (resized to it when needed) when it is Drawable; leaves
    // the bitmap as it was otherwise.
    void ToBitmap(TBitmap& bitmap) const;
};

// The decoded data of a chunk, owned: "Mat1" and "PrTx" a material, "CImg" a swatch, "ShBx" a
// shader set; none for other kinds and for chunks that failed to decode. The record lives on the
// heap, so that the many nodes without one stay small.
template <class T>
concept TChunkRecord =
    std::same_as<T, TMaterialData> || std::same_as<T, TCImg> || std::same_as<T, TShadersData>;

class TChunkPayload {
public:
    template <TChunkRecord T> TChunkPayload& operator=(T record)
    {
        Record = std::make_unique<T>(std::move(record));
        return *this;
    }
    void Reset() { Record = std::monostate{}; }
    bool Empty() const { return std::holds_alternative<std::monostate>(Record); }

    // The record of its type, or nullptr.
    TMaterialData* Material() { return Get<TMaterialData>(); }
    const TMaterialData* Material() const { return Get<TMaterialData>(); }
    TCImg* Swatch() { return Get<TCImg>(); }
    const TCImg* Swatch() const { return Get<TCImg>(); }
    TShadersData* Shaders() { return Get<TShadersData>(); }
    const TShadersData* Shaders() const { return Get<TShadersData>(); }

private:
    template <class T> T* Get() const
    {
        const auto* held = std::get_if<std::unique_ptr<T>>(&Record);
        return held ? held->get() : nullptr;
    }

    std::variant<std::monostate, std::unique_ptr<TMaterialData>, std::unique_ptr<TCImg>,
                 std::unique_ptr<TShadersData>>
        Record;
};

// Nodes are attached by id at most this deep below the node a search starts on (the root at
// depth 0). A deeper match counts as none, so the node is placed by kind instead: a hostile file
// cannot build a tree deep enough to exhaust the stack of the code that walks it. Libraries
// are three levels deep.
constexpr int MaxChunkTreeDepth = 64;

class TTsChunk {
public:
    TTsChunk() = default;
    TTsChunk(const TTsChunk&) = delete;
    TTsChunk& operator=(const TTsChunk&) = delete;

    TTsChunkHeader Header; // as read; zero in a fresh node
    std::string Name;      // an "MLbE" node's entry name
    TChunkPayload Payload; // owned

    // Destroys the children and the payload; Header and Name stay.
    void Clear();
    int Count() const { return static_cast<int>(Children.size()); }
    // Child i (0-based); nullptr outside 0..Count()-1.
    TTsChunk* Child(int i);
    const TTsChunk* Child(int i) const;
    // The node this one is a child of; nullptr for a root.
    TTsChunk* Parent() { return ParentNode; }
    const TTsChunk* Parent() const { return ParentNode; }
    // Appends a child and returns it.
    TTsChunk* Add(std::unique_ptr<TTsChunk> node);
    // First child at index start or later whose tag text equals tag; nullptr if none.
    TTsChunk* FindChild(std::string_view tag, int start = 0);
    const TTsChunk* FindChild(std::string_view tag, int start = 0) const;
    // Last child whose tag text equals tag; nullptr if none.
    TTsChunk* FindLastChild(std::string_view tag);
    const TTsChunk* FindLastChild(std::string_view tag) const;

    // Adds node below the first node of this subtree, in depth-first pre-order and not counting
    // this node itself, whose Id equals node's ParentId (matches deeper than MaxChunkTreeDepth
    // are not taken). True when it found one; node is then moved into the tree, else it is left
    // with the caller.
    bool AttachToParent(std::unique_ptr<TTsChunk>& node);
    // On a root: "Mat1", "PrTx", "CImg" and "ShBx" go below the last top-level "MLbE" node (to
    // the root when there is none); every other kind goes to the root.
    void AttachByKind(std::unique_ptr<TTsChunk> node);
    // Reads every chunk of the file into this node's tree (which is not cleared first). A chunk
    // that fails to decode gets a node without payload and the load goes on after it. Errors
    // opening the file (EFileError, EReadError) pass to the caller.
    void LoadFromFile(const std::string& path);

    // The payload of its type, or nullptr.
    TMaterialData* Material() { return Payload.Material(); }
    const TMaterialData* Material() const { return Payload.Material(); }
    TCImg* Swatch() { return Payload.Swatch(); }
    const TCImg* Swatch() const { return Payload.Swatch(); }
    TShadersData* Shaders() { return Payload.Shaders(); }
    const TShadersData* Shaders() const { return Payload.Shaders(); }

private:
    friend class TChunkTreeBuilder;

    std::size_t FindChildIndex(std::string_view tag, int start) const; // Count() if none
    std::size_t FindLastChildIndex(std::string_view tag) const;        // Count() if none

    std::vector<std::unique_ptr<TTsChunk>> Children; // owned
    TTsChunk* ParentNode = nullptr;                  // lent: the node that owns this one
    int IndexInParent = 0;
};
