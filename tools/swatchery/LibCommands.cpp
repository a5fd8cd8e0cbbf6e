// swatchery lib ...: material library commands.
#include "Commands.h"

#include "Bitmap24.h"
#include "JsonForms.h"
#include "SampleLibraries.h"
#include "SheetDrawing.h"
#include "SysUtils.h"
#include "TsChunkFile.h"
#include "TsChunks.h"

#include <nlohmann/json.hpp>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

namespace {

// A tag for printing: its text, with bytes outside printable ASCII as \xNN.
std::string PrintableTag(const TTsChunkHeader& header)
{
    std::string out;
    for (char c : header.TagText()) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
            out += c;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        }
    }
    return out;
}

// swatchery lib chunks FILE: the flat walk, one line per chunk, then the count.
int ChunksCommand(const CommandArgs& args)
{
    TTsChunkFile file(args[0]);
    file.Open();
    long count = 0;
    while (!file.AtEnd()) {
        const std::int64_t offset = file.Position();
        file.ReadHeader();
        const TTsChunkHeader& h = file.Header();
        std::printf("%10lld  %-6s  word %u  version %u  id %u  parent %u  size %d\n",
                    static_cast<long long>(offset), ("\"" + PrintableTag(h) + "\"").c_str(),
                    h.HeaderWord, h.Version, h.Id, h.ParentId, h.DataSize);
        file.SkipChunk();
        ++count;
    }
    std::printf("%ld chunk%s\n", count, count == 1 ? "" : "s");
    return ExitOk;
}

// swatchery lib make-sample DIR: writes the sample libraries into DIR (created when missing).
int MakeSampleCommand(const CommandArgs& args)
{
    std::error_code error;
    std::filesystem::create_directories(args[0], error);
    if (error)
        throw EFileError(args[0] + ": cannot create folder: " + error.message());
    for (const std::string& path : WriteSampleLibraries(args[0]))
        std::printf("%s\n", path.c_str());
    return ExitOk;
}

// ---- Loading ---------------------------------------------------------------------------------

// A library as the library panel loads it, with the file header kept for the dump. Errors
// opening the file (EFileError, EReadError, each naming the file) pass to the caller.
struct TLoadedLibrary {
    std::array<std::uint8_t, FileHeaderSize> FileHeader{};
    TTsChunk Root;

    explicit TLoadedLibrary(const std::string& path)
    {
        TTsChunkFile file(path);
        file.Open();
        FileHeader = file.FileHeader();
        Root.LoadFromFile(path);
    }
};

// One entry as a library panel sees it: a top-level "MLbE" node, its material node ("Mat1", or
// else "PrTx"), that node's shader box and the entry's swatch node.
struct TEntryView {
    const TTsChunk* Entry = nullptr;
    const TTsChunk* MaterialNode = nullptr; // none without "Mat1" and "PrTx" children
    const TTsChunk* SwatchNode = nullptr;   // none: the entry gets no cell in the grid
    const TMaterialData* Material() const
    {
        return MaterialNode ? MaterialNode->Material() : nullptr;
    }
    const TShadersData* Shaders() const
    {
        const TTsChunk* box = MaterialNode ? MaterialNode->FindChild("ShBx") : nullptr;
        return box ? box->Shaders() : nullptr;
    }
    const TCImg* Swatch() const { return SwatchNode ? SwatchNode->Swatch() : nullptr; }
};

std::vector<TEntryView> EntriesOf(const TTsChunk& root)
{
    std::vector<TEntryView> entries;
    for (int i = 0; i < root.Count(); ++i) {
        const TTsChunk* node = root.Child(i);
        if (!node->Header.HasTag("MLbE"))
            continue;
        TEntryView e;
        e.Entry = node;
        e.MaterialNode = node->FindChild("Mat1");
        if (!e.MaterialNode)
            e.MaterialNode = node->FindChild("PrTx");
        e.SwatchNode = node->FindChild("CImg");
        entries.push_back(e);
    }
    return entries;
}

// The swatches the grid shows: one cell per entry that has a "CImg" child, in entry order.
std::vector<const TEntryView*> CellsOf(const std::vector<TEntryView>& entries)
{
    std::vector<const TEntryView*> cells;
    for (const TEntryView& e : entries) {
        if (e.SwatchNode)
            cells.push_back(&e);
    }
    return cells;
}

// ---- lib list FILE ----------------------------------------------------------------------------

std::string Format(const char* format, auto... values)
{
    char text[256];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

std::string SwatchText(const TEntryView& e)
{
    const TCImg* swatch = e.Swatch();
    if (!swatch || !swatch->HasPixels())
        return "none";
    return Format("%dx%d%s", swatch->Width, swatch->Height, swatch->Drawable() ? "" : "!");
}

std::string ColourText(const TMaterialData* m)
{
    if (!m)
        return "-";
    return Format("%.3f %.3f %.3f t %.3f", static_cast<float>(m->Color[0]),
                  static_cast<float>(m->Color[1]), static_cast<float>(m->Color[2]),
                  static_cast<float>(m->Color[3]));
}

std::string ShadersText(const TShadersData* shaders)
{
    if (!shaders)
        return "-";
    std::string text;
    for (const TShaderData& slot : shaders->Slots)
        text += (text.empty() ? "" : " | ") + Cp1252ToUtf8(slot.Name);
    return text;
}

// Characters of UTF-8 text (for padding columns).
std::size_t TextWidth(std::string_view utf8)
{
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Nodes of the kinds that are decoded, which hold no payload: chunks that failed to decode.
int CountDamaged(const TTsChunk& node)
{
    int damaged = 0;
    for (int i = 0; i < node.Count(); ++i) {
        const TTsChunk& child = *node.Child(i);
        const TTsChunkHeader& h = child.Header;
        const bool decoded =
            h.HasTag("Mat1") || h.HasTag("PrTx") || h.HasTag("CImg") || h.HasTag("ShBx");
        damaged += (decoded && child.Payload.Empty()) + CountDamaged(child);
    }
    return damaged;
}

int CountNodes(const TTsChunk& node)
{
    int count = node.Count();
    for (int i = 0; i < node.Count(); ++i)
        count += CountNodes(*node.Child(i));
    return count;
}

// swatchery lib list FILE: one line per entry as a library panel shows it, then a summary.
int ListCommand(const CommandArgs& args)
{
    const TLoadedLibrary library(args[0]);
    const std::vector<TEntryView> entries = EntriesOf(library.Root);
    std::size_t nameWidth = 4;
    for (const TEntryView& e : entries)
        nameWidth = std::max(nameWidth, TextWidth(Cp1252ToUtf8(e.Entry->Name)));

    std::string out = Format("%5s %5s  ", "Entry", "Cell") + "Name" +
                      std::string(nameWidth - 4, ' ') +
                      Format("  %-4s  %-7s  %-25s  %s\n", "Kind", "Swatch", "Colour (r g b t)",
                             "Shaders (slots 1 | 2 | 3 | 4)");
    int cell = 0, procedural = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TEntryView& e = entries[i];
        const std::string name = Cp1252ToUtf8(e.Entry->Name);
        const std::string kind =
            e.MaterialNode ? std::string(e.MaterialNode->Header.TagText()) : "-";
        procedural += kind == "PrTx";
        out += Format("%5zu %5s  ", i, e.SwatchNode ? std::to_string(cell++).c_str() : "-") + name +
               std::string(nameWidth - TextWidth(name), ' ') +
               Format("  %-4s  %-7s  %-25s  ", kind.c_str(), SwatchText(e).c_str(),
                      ColourText(e.Material()).c_str()) +
               ShadersText(e.Shaders()) + "\n";
    }
    out += Format("%zu entries, %d with swatches, %d procedural; %d chunks, %d damaged\n",
                  entries.size(), cell, procedural, CountNodes(library.Root),
                  CountDamaged(library.Root));
    std::fputs(out.c_str(), stdout);
    return ExitOk;
}

// ---- lib dump FILE ----------------------------------------------------------------------------

// JSON written as it is produced, in the layout of TJson::dump(2) for the whole document: two
// spaces a level, text that is not UTF-8 replaced. Only small parts are ever held as TJson, so a
// node of any size is written in one pass with little memory. A failed write throws.
class TJsonWriter {
public:
    explicit TJsonWriter(std::FILE* out) : Out_(out) {}

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }

    // The key of the next value of the open object: a name of plain ASCII letters and '_'.
    void Key(std::string_view key)
    {
        NextItem();
        Put("\"");
        Put(key);
        Put("\": ");
        AfterKey_ = true;
    }

    // A whole value: its objects and arrays laid out as the rest.
    void Value(const TJson& value)
    {
        if (value.is_object()) {
            BeginObject();
            for (const auto& [key, item] : value.items()) {
                Key(key);
                Value(item);
            }
            EndObject();
        } else if (value.is_array()) {
            BeginArray();
            for (const TJson& item : value)
                Value(item);
            EndArray();
        } else if (value.is_string()) {
            String(value.get_ref<const std::string&>());
        } else {
            BeforeValue();
            Put(value.dump(-1, ' ', false, TJson::error_handler_t::replace));
        }
    }

    void Integer(std::int64_t value)
    {
        BeforeValue();
        char digits[24];
        const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
        Put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    }

    void String(std::string_view text)
    {
        BeforeValue();
        const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
            return c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
        });
        if (!plain) {
            Put(TJson(text).dump(-1, ' ', false, TJson::error_handler_t::replace));
            return;
        }
        Put("\"");
        Put(text);
        Put("\"");
    }

    void Field(std::string_view key, const TJson& value)
    {
        Key(key);
        Value(value);
    }

    // Ends the document with its line end and writes out what is held.
    void Finish()
    {
        Put("\n");
        Flush();
        if (std::fflush(Out_) != 0)
            ThrowWriteError();
    }

private:
    void Flush()
    {
        if (std::fwrite(Buffer_.data(), 1, Buffer_.size(), Out_) != Buffer_.size())
            ThrowWriteError();
        Buffer_.clear();
    }

    [[noreturn]] static void ThrowWriteError()
    {
        throw EFileError(std::string("standard output: cannot write: ") + std::strerror(errno));
    }

    // Before an item of an array or object: the separator and the indentation.
    void NextItem()
    {
        Put(Open_.back() ? "\n" : ",\n");
        Open_.back() = false;
        Indent();
    }

    void BeforeValue()
    {
        if (AfterKey_)
            AfterKey_ = false;
        else if (!Open_.empty())
            NextItem();
    }

    void Open(char bracket)
    {
        BeforeValue();
        Put(std::string_view(&bracket, 1));
        Open_.push_back(true);
    }

    void Close(char bracket)
    {
        const bool empty = Open_.back();
        Open_.pop_back();
        if (!empty) {
            Put("\n");
            Indent();
        }
        Put(std::string_view(&bracket, 1));
    }

    void Indent() { Buffer_.append(2 * Open_.size(), ' '); }

    void Put(std::string_view text)
    {
        Buffer_ += text;
        if (Buffer_.size() >= 1 << 16)
            Flush();
    }

    std::FILE* Out_;
    std::string Buffer_;
    std::vector<bool> Open_; // per open object or array: nothing in it yet
    bool AfterKey_ = false;
};

template <class Floats> TJson FloatArray(const Floats& values)
{
    TJson out = TJson::array();
    for (const float v : values)
        out.push_back(JsonFloat(v));
    return out;
}

TJson MaterialJson(const TMaterialData& m)
{
    TJson bumpValues = TJson::array();
    for (const std::uint32_t v : m.Bump.Values)
        bumpValues.push_back(v);
    return {
        {"kind", "material"},
        {"reserved", m.Reserved[0] | m.Reserved[1] << 8},
        {"shading", static_cast<std::uint8_t>(m.Shading)},
        {"faceting", static_cast<std::uint8_t>(m.Faceting)},
        {"autofacet", m.AutofacetAngle},
        {"color", FloatArray(m.Color)},
        {"surface", FloatArray(m.SurfaceProps)},
        {"ior", JsonFloat(m.Ior)},
        {"environment",
         {{"flags", m.Environment.Flags}, {"file", Cp1252ToUtf8(m.Environment.FileName)}}},
        {"texture",
         {{"flags", m.Texture.Flags},
          {"file", Cp1252ToUtf8(m.Texture.FileName)},
          {"values", FloatArray(m.Texture.Values)}}},
        {"bump",
         {{"flags", m.Bump.Flags},
          {"file", Cp1252ToUtf8(m.Bump.FileName)},
          {"values", bumpValues}}},
        {"proc_kind", m.ProcTexture[0]},
        {"proc_hex", HexBytes(m.ProcTexture)},
    };
}

TJson SwatchJson(const TCImg& swatch)
{
    TJson crc = nullptr;
    if (swatch.HasPixels())
        crc = Format("%08lx",
                     crc32(0, swatch.Pixels.data(), static_cast<uInt>(swatch.Pixels.size())));
    return {{"kind", "swatch"},
            {"width", swatch.Width},
            {"height", swatch.Height},
            {"pixels_crc32", crc}};
}

// The tree of nodes, written as it is walked: a shader box may hold many thousands of
// parameters, a library many thousands of nodes.
class TDumpWriter {
public:
    explicit TDumpWriter(std::FILE* out) : Json_(out) {}

    void Document(const std::string& file, const TLoadedLibrary& library)
    {
        Json_.BeginObject();
        Json_.Field("file", file);
        Json_.Field("header_hex", HexBytes(library.FileHeader));
        Json_.Key("nodes");
        Nodes(library.Root);
        Json_.EndObject();
        Json_.Finish();
    }

private:
    // The tree is at most MaxChunkTreeDepth deep, so recursion is safe.
    void Nodes(const TTsChunk& parent)
    {
        Json_.BeginArray();
        for (int i = 0; i < parent.Count(); ++i)
            Node(*parent.Child(i));
        Json_.EndArray();
    }

    void Node(const TTsChunk& node)
    {
        const TTsChunkHeader& h = node.Header;
        Json_.BeginObject();
        Json_.Field("tag", Cp1252ToUtf8(h.TagText()));
        Json_.Field("header_word", h.HeaderWord);
        Json_.Field("version", h.Version);
        Json_.Field("id", h.Id);
        Json_.Field("parent_id", h.ParentId);
        Json_.Field("data_size", h.DataSize);
        if (h.HasTag("MLbE"))
            Json_.Field("name", Cp1252ToUtf8(node.Name));
        Json_.Key("payload");
        Payload(node.Payload);
        Json_.Key("children");
        Nodes(node);
        Json_.EndObject();
    }

    void Payload(const TChunkPayload& payload)
    {
        if (const TMaterialData* m = payload.Material())
            Json_.Value(MaterialJson(*m));
        else if (const TCImg* swatch = payload.Swatch())
            Json_.Value(SwatchJson(*swatch));
        else if (const TShadersData* shaders = payload.Shaders())
            Shaders(*shaders);
        else
            Json_.Value(nullptr);
    }

    void Shaders(const TShadersData& shaders)
    {
        Json_.BeginObject();
        Json_.Field("kind", "shaders");
        Json_.Key("slots");
        Json_.BeginArray();
        for (const TShaderData& slot : shaders.Slots)
            Shader(slot);
        Json_.EndArray();
        Json_.EndObject();
    }

    void Shader(const TShaderData& s)
    {
        Json_.BeginObject();
        Json_.Field("class", s.Class);
        Json_.Field("internal", Cp1252ToUtf8(s.InternalName));
        Json_.Field("name", Cp1252ToUtf8(s.Name));
        Json_.Field("layered", s.Layered);
        Json_.Field("count", s.Count);
        if (s.Layered) {
            Json_.Key("layers");
            List(s.Layers(), [this](const TLayerData& l) { Layer(l); });
        } else {
            Json_.Key("params");
            List(s.PlainParams(), [this](const TShaderParam& p) { Param(p); });
        }
        Json_.EndObject();
    }

    void Param(const TShaderParam& p)
    {
        Json_.BeginObject();
        Json_.Key("name");
        Json_.String(Cp1252ToUtf8(p.Name));
        Json_.Key("type");
        Json_.Integer(p.ParamType);
        if (p.ParamType == ptText) {
            Json_.Key("text");
            Json_.String(Cp1252ToUtf8(p.Text));
        } else {
            Json_.Key("value_hex");
            Json_.String(HexBytes(p.Value));
        }
        Json_.EndObject();
    }

    void Layer(const TLayerData& l)
    {
        Json_.BeginObject();
        Json_.Field("name", Cp1252ToUtf8(l.Name));
        Json_.Field("enabled", l.Enabled);
        Json_.Key("shader");
        Shader(l.Shader);
        Json_.Field("weight_name", Cp1252ToUtf8(l.WeightName));
        Json_.Field("weight", JsonFloat(l.Weight));
        Json_.Field("map_name", Cp1252ToUtf8(l.MapName));
        Json_.Field("map_file", Cp1252ToUtf8(l.MapFile));
        Json_.EndObject();
    }

    // A list of items, or null when the record holds no list of that kind.
    template <class T, class F> void List(const T* items, F write)
    {
        if (!items) {
            Json_.Value(nullptr);
            return;
        }
        Json_.BeginArray();
        for (const auto& item : *items)
            write(item);
        Json_.EndArray();
    }

    TJsonWriter Json_;
};

// swatchery lib dump FILE: the loaded chunk tree as one JSON document.
int DumpCommand(const CommandArgs& args)
{
    const TLoadedLibrary library(args[0]); // fails before anything is written
    TDumpWriter(stdout).Document(args[0], library);
    return ExitOk;
}

// ---- lib sheet FILE -o OUT.png ----------------------------------------------------------------

// The grid's cell at the library panel's 100% zoom: the picture, 4 pixels of ring and bevel.
constexpr int SheetSwatchSize = 56;
constexpr int SheetCellSize = SheetSwatchSize + 8;
constexpr int SheetColumns = 8;
constexpr int SheetTileWidth = 96;                  // a cell and room for 16 characters
constexpr int SheetTileHeight = SheetCellSize + 12; // and a line of text
constexpr int SheetTitleHeight = 16;

// The colours the panel is drawn in: the gray scrolling area and the system colours.
constexpr TPGColor GridColour{128, 128, 128};
constexpr TPGColor Highlight{10, 36, 106}, HighlightText{255, 255, 255};
constexpr TPGColor Light3D{212, 208, 200}, DkShadow3D{64, 64, 64};
constexpr TPGColor BtnHighlight{255, 255, 255}, BtnShadow{128, 128, 128};

// A one-pixel frame: top and left in one colour, bottom and right in another.
void FrameRing(TPGPicture& sheet, const TPGRect& r, TPGColor topLeft, TPGColor bottomRight)
{
    FillRect(sheet, {r.Left, r.Top, r.Right, r.Top + 1}, topLeft);
    FillRect(sheet, {r.Left, r.Top, r.Left + 1, r.Bottom}, topLeft);
    FillRect(sheet, {r.Left, r.Bottom - 1, r.Right, r.Bottom}, bottomRight);
    FillRect(sheet, {r.Right - 1, r.Top, r.Right, r.Bottom}, bottomRight);
}

TPGRect Shrunk(const TPGRect& r, int by)
{
    return {r.Left + by, r.Top + by, r.Right - by, r.Bottom - by};
}

// One cell as the swatch grid draws it, unselected: rings in the grid's colour, the picture
// scaled into the middle when the swatch is drawable, a raised two-pixel edge.
void DrawSwatchCell(TPGPicture& sheet, const TPGRect& cell, const TCImg* swatch, TBitmap& bitmap)
{
    for (const int by : {0, 1, 4, 5})
        FrameRing(sheet, Shrunk(cell, by), GridColour, GridColour);
    if (swatch && swatch->Drawable()) {
        swatch->ToBitmap(bitmap);
        TPGPicture picture;
        TakeOverBitmap(picture, bitmap);
        sheet.StretchDraw(Bounds(cell.Left + 4, cell.Top + 4, SheetSwatchSize, SheetSwatchSize),
                          picture);
    }
    FrameRing(sheet, Shrunk(cell, 2), Light3D, DkShadow3D);
    FrameRing(sheet, Shrunk(cell, 3), BtnHighlight, BtnShadow);
}

// Text cut to a number of characters; a cut is marked by a final '_'.
std::string Fitted(std::string text, std::size_t chars)
{
    if (text.size() > chars)
        text = text.substr(0, chars - 1) + "_";
    return text;
}

TPGPicture MakeLibrarySheet(const std::string& title, const std::vector<const TEntryView*>& cells)
{
    const int count = static_cast<int>(cells.size());
    const int columns = std::clamp(count, 1, SheetColumns);
    const int rows = std::max(1, (count + columns - 1) / columns);
    const std::int64_t width = std::int64_t{SheetTileWidth} * columns;
    const std::int64_t height = SheetTitleHeight + std::int64_t{SheetTileHeight} * rows;
    if (!PictureSizeAllowed(width, height))
        throw EFileError("contact sheet too large");
    TPGPicture sheet(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    sheet.BackgroundColor = GridColour;
    sheet.Clear();
    // The panel's title bar: the file name in the highlight colour on the highlight text colour.
    FillRect(sheet, Bounds(0, 0, sheet.Width(), SheetTitleHeight), HighlightText);
    DrawText(sheet, 4, 4, Fitted(title, static_cast<std::size_t>(sheet.Width() - 8) / GlyphAdvance),
             Highlight);
    TBitmap bitmap; // one bitmap serves every swatch, as in the panel
    for (int i = 0; i < count; ++i) {
        const int x = i % columns * SheetTileWidth,
                  y = SheetTitleHeight + i / columns * SheetTileHeight;
        const TPGRect cell =
            Bounds(x + (SheetTileWidth - SheetCellSize) / 2, y, SheetCellSize, SheetCellSize);
        DrawSwatchCell(sheet, cell, cells[i]->Swatch(), bitmap);
        const std::string name = Fitted(
            cells[i]->Entry->Name, static_cast<std::size_t>(SheetTileWidth - 4) / GlyphAdvance);
        const int textX = x + (SheetTileWidth - static_cast<int>(name.size()) * GlyphAdvance) / 2;
        DrawText(sheet, textX, y + SheetCellSize + 2, name, HighlightText);
    }
    return sheet;
}

// swatchery lib sheet FILE -o OUT.png (the option may also come first).
int SheetCommand(const CommandArgs& args)
{
    std::string file, out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size() && out.empty())
            out = args[++i];
        else if (file.empty() && args[i] != "-o")
            file = args[i];
        else
            return UsageError();
    }
    if (file.empty() || out.empty())
        return UsageError();
    const TLoadedLibrary library(file);
    const std::vector<TEntryView> entries = EntriesOf(library.Root);
    const TPGPicture sheet =
        MakeLibrarySheet(std::filesystem::path(file).filename().string(), CellsOf(entries));
    SavePicturePng(out, sheet); // EFileError naming OUT when it cannot be written
    return ExitOk;
}

struct LibSubcommand {
    std::string_view name;
    std::size_t argumentCount;
    int (*run)(const CommandArgs&);
};

const LibSubcommand Subcommands[] = {
    {"chunks", 1, ChunksCommand}, {"make-sample", 1, MakeSampleCommand},
    {"list", 1, ListCommand},     {"dump", 1, DumpCommand},
    {"sheet", 3, SheetCommand},
};

} // namespace

int LibCommand(const CommandArgs& args)
{
    if (args.empty())
        return UsageError();
    for (const LibSubcommand& sub : Subcommands) {
        if (sub.name != args[0])
            continue;
        if (args.size() != sub.argumentCount + 1)
            return UsageError();
        return sub.run(CommandArgs(args.begin() + 1, args.end()));
    }
    return UsageError();
}
