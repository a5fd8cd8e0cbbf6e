// The installed shader catalogue: read from JSON (format in the "comment" of shaders.json).
#include "SimJson.h"

#include <dlfcn.h>

#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace SimHost {

namespace {

// A layered shader's triples are built from this; it keeps a hostile catalogue small.
constexpr int64_t MaxLayers = 100;

// Both bounds are inclusive. 64 bits hold the limits of signed and unsigned types alike, so one
// comparison serves every row.
struct IntegerType {
    int32_t Type;
    int64_t Min;
    int64_t Max;
};

constexpr IntegerType IntegerTypes[] = {
    {tsxPARAM_UINT8, 0, 255},
    {tsxPARAM_INT16, -32768, 32767},
    {tsxPARAM_INT32, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()},
    {tsxPARAM_UINT16, 0, 65535},
    {tsxPARAM_UINT32, 0, std::numeric_limits<uint32_t>::max()},
};

// Appends the low byte first whatever the machine's own order: 0x1234 with width 2 adds 34 12. The
// width must not exceed 8, the bytes of the value.
void PutLE(std::vector<uint8_t>& bytes, uint64_t value, size_t width)
{
    for (size_t k = 0; k < width; ++k)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * k)));
}

// Bytes that are missing count as zero. The sign is not extended: FE FF gives 65534, and ValueJson
// casts that back to -2.
uint64_t GetLE(const std::vector<uint8_t>& bytes, size_t width)
{
    uint64_t value = 0;
    for (size_t k = 0; k < width && k < bytes.size(); ++k)
        value |= uint64_t{bytes[k]} << (8 * k);
    return value;
}

// A number as a float; one outside the float range is refused rather than converted.
uint32_t FloatBits(const json& value, const std::string& where)
{
    if (!value.is_number())
        Fail(where, "a number is expected");
    const double v = value.get<double>();
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused as well.
    if (!(std::fabs(v) <= std::numeric_limits<float>::max()))
        Fail(where, "the number is out of the float range");
    return std::bit_cast<uint32_t>(static_cast<float>(v));
}

// A count of 1 takes a bare number, not an array of one; any other count needs an array of exactly
// that length. Three numbers give 12 bytes.
std::vector<uint8_t> FloatBytes(const json& value, size_t count, const std::string& where)
{
    std::vector<uint8_t> bytes;
    if (count == 1) {
        PutLE(bytes, FloatBits(value, where), 4);
        return bytes;
    }
    if (!value.is_array() || value.size() != count)
        Fail(where, "an array of " + std::to_string(count) + " numbers is expected");
    for (const json& item : value)
        PutLE(bytes, FloatBits(item, where), 4);
    return bytes;
}

const IntegerType* FindIntegerType(int32_t type)
{
    for (const IntegerType& t : IntegerTypes)
        if (t.Type == type)
            return &t;
    return nullptr;
}

// The default value of a parameter of the given type; a missing default gives zeros.
void ReadDefault(ParamDef& def, const json* value, const std::string& where)
{
    // Missing means that the key is absent. A default of null is a value and is refused by the
    // type checks below.
    if (!value) {
        def.Default.assign(ValueWidth(def.Type), 0);
    } else if (def.Type == tsxPARAM_TEXT) {
        if (!value->is_string())
            Fail(where, "a text default is expected");
        def.DefaultText = value->get<std::string>();
    } else {
        def.Default = ValueBytes(def.Type, *value, where);
    }
}

// The name is read first because the later messages quote it.
ParamDef ReadParam(const json& item, const std::string& where)
{
    if (!item.is_object() || !item.contains("name") || !item["name"].is_string())
        Fail(where, "a parameter needs a name");
    ParamDef def;
    def.Name = item["name"].get<std::string>();
    const std::string at = where + " parameter '" + def.Name + "'";
    if (!item.contains("type") || !item["type"].is_number_integer())
        Fail(at, "an integer type is expected");
    const int64_t type = item["type"].get<int64_t>();
    // Tested in 64 bits before the narrowing below, which would turn 4294967297 into a
    // valid-looking 1.
    if (type < tsxPARAM_BOOL || type > tsxPARAM_COLOR4)
        Fail(at, "the type must be 1 to 13");
    def.Type = static_cast<int32_t>(type);
    ReadDefault(def, item.contains("default") ? &item["default"] : nullptr, at);
    return def;
}

// Layer k (from 1): its nested shader info, its float weight and its file name.
void AddLayerTriples(Shader& shader, int64_t layers)
{
    // The order within a layer is fixed: two layers give Layer 1, Weight 1, Map 1, Layer 2, Weight
    // 2, Map 2.
    for (int64_t k = 1; k <= layers; ++k) {
        const std::string n = std::to_string(k);
        // Carries the class of the outer shader, so shader.Class must be set before this function
        // is called.
        ParamDef layer{"Layer " + n, tsxPARAM_SHADERINFO, {}, {}, shader.Class};
        ParamDef weight{"Weight " + n, tsxPARAM_FLOAT, {}, {}, 0};
        // A layer counts in full by default: 1.0f is 0x3F800000, stored as 00 00 80 3F.
        PutLE(weight.Default, std::bit_cast<uint32_t>(1.0f), 4);
        ParamDef map{"Map " + n, tsxPARAM_TEXT, {}, {}, 0};
        shader.Params.push_back(std::move(layer));
        shader.Params.push_back(std::move(weight));
        shader.Params.push_back(std::move(map));
    }
}

// Messages name the shader by its position, counted from 0, and add the internal name once that is
// known. When an entry has both layers and params, layers wins and params is not read; with
// neither, the shader has no parameters.
Shader ReadShader(const json& item, size_t index)
{
    std::string where = "shader " + std::to_string(index);
    if (!item.is_object())
        Fail(where, "an object is expected");
    for (const char* key : {"name", "internal"})
        if (!item.contains(key) || !item[key].is_string())
            Fail(where, std::string("a text '") + key + "' is expected");
    Shader shader;
    shader.Name = item["name"].get<std::string>();
    shader.InternalName = item["internal"].get<std::string>();
    where += " '" + shader.InternalName + "'";
    if (!item.contains("class") || !item["class"].is_number_integer())
        Fail(where, "an integer class is expected");
    const int64_t shaderClass = item["class"].get<int64_t>();
    // A real host may hold shaders of classes other than the four; they fill no slot.
    if (shaderClass < INT32_MIN || shaderClass > INT32_MAX)
        Fail(where, "the class must be a 32-bit integer");
    shader.Class = static_cast<int32_t>(shaderClass);
    if (item.contains("layers")) {
        const json& layers = item["layers"];
        // The kind is tested before the value is fetched, as fetching a number from a text would
        // throw the JSON library's own error without the shader's name.
        if (!layers.is_number_integer() || layers.get<int64_t>() < 1 ||
            layers.get<int64_t>() > MaxLayers)
            Fail(where, "layers must be 1 to " + std::to_string(MaxLayers));
        AddLayerTriples(shader, layers.get<int64_t>());
    } else if (item.contains("params")) {
        if (!item["params"].is_array())
            Fail(where, "params must be an array");
        for (const json& param : item["params"])
            shader.Params.push_back(ReadParam(param, where));
    }
    return shader;
}

// The folder of this library (libtsxapi.so), empty when it cannot be told.
std::filesystem::path LibraryFolder()
{
    Dl_info info{};
    // dladdr tells which loaded object holds an address, so a function of the library leads to the
    // library's file.
    if (dladdr(reinterpret_cast<void*>(&tsxShaderGetFirst), &info) == 0 || !info.dli_fname)
        return {};
    // A file name without a folder gives an empty path, which DefaultCatalogue takes as "cannot be
    // told".
    return std::filesystem::path(info.dli_fname).parent_path();
}

} // namespace

// The order of the tests matters: the float branch takes any type left that has a width, so bool,
// the integers and double must be handled before it. A width of 12 there means an array of three
// numbers.
std::vector<uint8_t> ValueBytes(int32_t type, const json& value, const std::string& where)
{
    const size_t width = ValueWidth(type);
    std::vector<uint8_t> bytes;
    if (type == tsxPARAM_BOOL) {
        if (!value.is_boolean())
            Fail(where, "true or false is expected");
        PutLE(bytes, value.get<bool>() ? 1 : 0, width);
    } else if (const IntegerType* t = FindIntegerType(type)) {
        if (!value.is_number_integer())
            Fail(where, "an integer is expected");
        const int64_t v = value.get<int64_t>();
        if (v < t->Min || v > t->Max)
            Fail(where, "the value is out of the type's range");
        // The cast keeps the two's complement bits and PutLE takes the low ones: -2 as a 16-bit
        // value becomes FE FF.
        PutLE(bytes, static_cast<uint64_t>(v), width);
    } else if (type == tsxPARAM_DOUBLE) {
        if (!value.is_number())
            Fail(where, "a number is expected");
        PutLE(bytes, std::bit_cast<uint64_t>(value.get<double>()), width);
    } else if (width != 0) {
        bytes = FloatBytes(value, width / 4, where);
    } else {
        Fail(where, "value type " + std::to_string(type) + " has no bytes");
    }
    return bytes;
}

// The way back from ValueBytes. It does not fail on too few bytes: integers are filled up with
// zeros, and an array leaves out floats that are not complete.
json ValueJson(int32_t type, const std::vector<uint8_t>& bytes)
{
    const size_t width = ValueWidth(type);
    // Only a first byte of exactly 1 is true; no bytes, or a 2, give false.
    if (type == tsxPARAM_BOOL)
        return !bytes.empty() && bytes[0] == 1;
    // The signed types are caught before the general integer case below, which would show FE FF as
    // 65534 instead of -2.
    if (type == tsxPARAM_INT16)
        return static_cast<int16_t>(GetLE(bytes, width));
    if (type == tsxPARAM_INT32)
        return static_cast<int32_t>(GetLE(bytes, width));
    if (FindIntegerType(type))
        return GetLE(bytes, width);
    if (type == tsxPARAM_DOUBLE)
        return std::bit_cast<double>(GetLE(bytes, width));
    // A single float is a bare number, matching what FloatBytes accepts for a count of 1.
    if (width == 4)
        return TidyFloat(std::bit_cast<float>(static_cast<uint32_t>(GetLE(bytes, 4))));
    json floats = json::array();
    for (size_t k = 0; k + 4 <= width && k + 4 <= bytes.size(); k += 4)
        floats.push_back(TidyFloat(GetFloatLE(bytes.data() + k)));
    return floats;
}

// Gives the double that reads like the float. Plain widening would turn 0.1f into
// 0.10000000149011612; here the shortest text that names the float, "0.1", is read back as a
// double.
double TidyFloat(float value)
{
    if (!std::isfinite(value))
        return value;
    char text[32];
    // to_chars writes no closing null, so one byte is held back for it; strtod below needs it.
    const auto end = std::to_chars(text, text + sizeof text - 1, value).ptr;
    *end = '\0';
    return std::strtod(text, nullptr);
}

std::string JsonFileText(const std::string& path)
{
    std::error_code ec;
    // Tested before opening, so that a pipe or device is not read. With an error code given, a
    // missing path is just false.
    if (!std::filesystem::is_regular_file(path, ec))
        throw std::runtime_error(path + ": not a regular file");
    const uintmax_t size = std::filesystem::file_size(path, ec);
    // The size is checked before reading, which bounds the memory a large file could take. The
    // shift by 20 turns bytes into MB for the message.
    if (ec || size > MaxJsonFileSize)
        throw std::runtime_error(path + ": larger than " + std::to_string(MaxJsonFileSize >> 20) +
                                 " MB");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(path + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<Shader> ParseCatalogue(const std::string& text)
{
    // The false switches parse exceptions off; bad text yields a discarded value, tested next.
    const json root = json::parse(text, nullptr, false);
    if (root.is_discarded())
        throw std::runtime_error("the catalogue is not valid JSON");
    if (!root.is_object() || !root.contains("shaders") || !root["shaders"].is_array())
        throw std::runtime_error("the catalogue needs a 'shaders' array");
    std::vector<Shader> shaders;
    // The size before the append is the index of the item. One faulty shader refuses the whole
    // catalogue, as nothing here skips it.
    for (const json& item : root["shaders"])
        shaders.push_back(ReadShader(item, shaders.size()));
    return shaders;
}

std::vector<Shader> DefaultCatalogue(std::string& source)
{
    const std::filesystem::path folder = LibraryFolder();
    if (!folder.empty()) {
        const std::filesystem::path beside = folder / "shaders.json";
        std::error_code ec;
        if (std::filesystem::is_regular_file(beside, ec)) {
            try {
                std::vector<Shader> shaders = ParseCatalogue(JsonFileText(beside.string()));
                // Set only after parsing has succeeded, so source names the file that the returned
                // shaders came from.
                source = beside.string();
                return shaders;
            } catch (const std::exception&) {
                // A damaged file beside the library falls back to the built-in catalogue.
            }
        }
    }
    source = "built-in";
    // Outside the try block: an error in the built-in text reaches the caller.
    return ParseCatalogue(BuiltInCatalogueJson());
}

bool ResetWithCatalogueFile(const std::string& path, std::string* error)
{
    std::string text;
    try {
        text = JsonFileText(path);
    } catch (const std::exception& e) {
        // An unreadable file still resets, so the caller must not expect the earlier state to
        // survive a false result.
        Reset();
        if (error)
            *error = e.what();
        return false;
    }
    if (!ResetWithCatalogue(text, error))
        return false;
    // Recorded last, so the path is stored only for a catalogue that was accepted.
    State().CatalogueSource = path;
    return true;
}

} // namespace SimHost
