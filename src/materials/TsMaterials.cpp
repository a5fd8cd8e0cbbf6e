/*
 * Converts between a material record and the forms the host's material calls use, and drives those
 * calls in both directions. ApplyMaterial turns mode letters into codes, packs colours and builds
 * small byte records, passing each to a setter; CaptureMaterial runs the reverse conversions on
 * what the getters return. The mode tables serve both directions, so a letter and its code stay
 * paired. The procedural texture is converted by a table of field moves that is checked against
 * both buffer sizes at compile time.
 */
#include "TsMaterials.h"

#include "ByteOrder.h"
#include "TsTextureFolders.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <utility>

namespace {

// This code must be present in both tables below, because ModeOf looks it up again when a code is
// unknown.
constexpr std::int32_t DefaultModeCode = 2;
constexpr std::pair<char, std::int32_t> ShadingCodes[] = {{'f', 1}, {'p', 2}, {'m', 4}};
constexpr std::pair<char, std::int32_t> FacetingCodes[] = {{'f', 1}, {'a', 2}, {'s', 4}};

template <std::size_t N>
std::int32_t CodeOf(const std::pair<char, std::int32_t> (&table)[N], char mode)
{
    for (const auto& [c, code] : table) {
        if (c == mode)
            return code;
    }
    return DefaultModeCode;
}

template <std::size_t N>
char ModeOf(const std::pair<char, std::int32_t> (&table)[N], std::int32_t code)
{
    for (const auto& [c, value] : table) {
        if (value == code)
            return c;
    }
    // Code 3, for example, is in neither table, so the second search runs with 2 and ends at 'p'
    // or 'a'.
    return ModeOf(table, DefaultModeCode);
}

// --- Procedural texture record ---

enum TProcFieldType : std::uint8_t {
    pfColor, // 4 floats in the procedural bytes, packed into 4 bytes
    pfDword, // 32-bit value copied
    pfWord,  // 16-bit value copied
};

// One move from the procedural bytes to the record; it applies only when the texture's kind equals
// Kind.
struct TProcField {
    std::uint8_t Kind;
    TProcFieldType Type;
    std::uint8_t Source; // offset in the 99 procedural bytes
    std::uint8_t Dest;   // offset in the kind's block
};

// Offset of each kind's block in the record; index 0 unused.
constexpr std::size_t ProcBlockOffset[] = {0, 4, 56, 92};
constexpr std::uint8_t MaxProcKind = 3;

// The row {1, pfColor, 17, 4} reads four floats from bytes 17..32 and writes 4 packed bytes at
// record offset 4 + 4 = 8. Source order and destination order differ in kinds 2 and 3. A word
// fills 2 bytes of a 4-byte step, and the 2 bytes after it stay 0.
constexpr TProcField ProcFields[] = {
    {1, pfColor, 1, 0},   {1, pfColor, 17, 4},  {1, pfColor, 33, 8},  {1, pfColor, 49, 12},
    {1, pfDword, 65, 16}, {1, pfDword, 69, 20}, {1, pfDword, 73, 24}, {1, pfDword, 77, 28},
    {1, pfDword, 81, 32}, {1, pfDword, 85, 36}, {1, pfDword, 89, 40}, {1, pfDword, 93, 44},
    {1, pfWord, 97, 48},

    {2, pfColor, 1, 0},   {2, pfColor, 17, 4},  {2, pfWord, 49, 8},   {2, pfDword, 33, 12},
    {2, pfWord, 51, 16},  {2, pfDword, 37, 20}, {2, pfDword, 41, 24}, {2, pfDword, 45, 28},
    {2, pfWord, 53, 32},

    {3, pfColor, 1, 0},   {3, pfColor, 17, 4},  {3, pfDword, 33, 8},  {3, pfDword, 37, 12},
    {3, pfDword, 41, 16}, {3, pfDword, 45, 20}, {3, pfDword, 49, 24}, {3, pfDword, 53, 28},
    {3, pfDword, 57, 32}, {3, pfWord, 73, 36},  {3, pfDword, 61, 40}, {3, pfDword, 65, 44},
    {3, pfDword, 69, 48}, {3, pfWord, 75, 52},
};

// Width on the source side only: a colour is read as 16 bytes but written as 4.
constexpr std::size_t ProcFieldWidth(TProcFieldType type)
{
    return type == pfColor ? 16 : type == pfDword ? 4 : 2;
}

// Every field lies inside the procedural bytes and inside the record.
constexpr bool ProcFieldsFit()
{
    for (const TProcField& f : ProcFields) {
        const std::size_t written = f.Type == pfWord ? 2 : 4;
        // The limits are inclusive: the last field of kind 1 ends at 97 + 2 = 99, exactly the size
        // of the procedural bytes.
        if (f.Source + ProcFieldWidth(f.Type) > ProcTextureSize ||
            ProcBlockOffset[f.Kind] + f.Dest + written > tsxPROCTEXTURE_SIZE)
            return false;
    }
    return true;
}
// ProcTextureRecord does no bounds checks of its own, so a row that does not fit has to stop the
// build here.
static_assert(ProcFieldsFit());

std::uint8_t PackComponent(float component)
{
    // component x 255 is exact in double (a float has 24 significant bits), so the one rounding
    // is nearbyint's: to nearest, halves to even. fmod by 256 is exact and keeps the value in
    // (-256, 256), where the conversion to int is defined; its low 8 bits are those of the whole
    // integer. NaN and infinities have no integer value and give 0.
    const double rounded = std::nearbyint(static_cast<double>(component) * 255.0);
    if (!std::isfinite(rounded))
        return 0;
    // For 1.5 the product 382.5 rounds to the even 382, and fmod leaves 126. For -0.2 the result
    // is -51, whose low byte is 205.
    return static_cast<std::uint8_t>(static_cast<int>(std::fmod(rounded, 256.0)) & 0xFF);
}

// The colour of the surface block as plain floats.
TColor MaterialColor(const TMaterialData& record)
{
    return {record.Color[0], record.Color[1], record.Color[2], record.Color[3]};
}

} // namespace

TPackedColor PackColor(const TColor& color)
{
    TPackedColor bytes{};
    for (std::size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = PackComponent(color[k]);
    return bytes;
}

TColor UnpackColor(const TPackedColor& bytes)
{
    TColor color{};
    // Packing the result again restores the byte: 128 becomes about 0.50196, and times 255 that
    // rounds back to 128.
    for (std::size_t k = 0; k < color.size(); ++k)
        color[k] = static_cast<float>(bytes[k]) / 255.0f;
    return color;
}

std::int32_t ShadingCode(char shading)
{
    return CodeOf(ShadingCodes, shading);
}

std::int32_t FacetingCode(char faceting)
{
    return CodeOf(FacetingCodes, faceting);
}

char ShadingOfCode(std::int32_t code)
{
    return ModeOf(ShadingCodes, code);
}

char FacetingOfCode(std::int32_t code)
{
    return ModeOf(FacetingCodes, code);
}

TSurfacePropsRecord SurfacePropsRecord(const TMaterialData& record)
{
    TSurfacePropsRecord bytes{};
    for (std::size_t k = 0; k < 3; ++k)
        PutFloatLE(&bytes[4 * k], record.SurfaceProps[k]);
    return bytes;
}

TTexturePropsRecord TexturePropsRecord(const TTsTextureData& texture)
{
    TTexturePropsRecord bytes{};
    for (std::size_t k = 0; k < 4; ++k)
        PutFloatLE(&bytes[4 * k], texture.Values[k]);
    // The flags follow the four floats, 4 x 4 = 16 bytes in. The one-byte field is widened, so the
    // upper byte is 0.
    PutU16LE(&bytes[16], texture.Flags);
    return bytes;
}

TBumpPropsRecord BumpPropsRecord(const TTsBumpData& bump)
{
    TBumpPropsRecord bytes{};
    // These are copied as integers, with no float conversion, so every bit pattern survives.
    for (std::size_t k = 0; k < 5; ++k)
        PutU32LE(&bytes[4 * k], bump.Values[k]);
    PutU16LE(&bytes[20], bump.Flags);
    return bytes;
}

TProcTextureRecord ProcTextureRecord(const std::array<std::uint8_t, ProcTextureSize>& proc)
{
    TProcTextureRecord record{};
    const std::uint8_t kind = proc[0];
    PutU16LE(&record[0], kind);
    for (const TProcField& f : ProcFields) {
        // A kind outside 1..3 matches no row, which also keeps ProcBlockOffset from being indexed
        // past its end.
        if (f.Kind != kind)
            continue;
        std::uint8_t* dest = &record[ProcBlockOffset[kind] + f.Dest];
        const std::uint8_t* source = &proc[f.Source];
        switch (f.Type) {
        case pfColor: {
            TColor color{};
            for (std::size_t k = 0; k < 4; ++k)
                color[k] = GetFloatLE(source + 4 * k);
            const TPackedColor packed = PackColor(color);
            std::copy(packed.begin(), packed.end(), dest);
            break;
        }
        case pfDword:
            PutU32LE(dest, GetU32LE(source));
            break;
        case pfWord:
            PutU16LE(dest, GetU16LE(source));
            break;
        }
    }
    return record;
}

bool ApplyMaterial(TMaterialData& record, tsxMATERIAL material, bool full)
{
    try {
        tsxMaterialSetShadingType(material, ShadingCode(record.Shading));
        tsxMaterialSetFacetingType(material, FacetingCode(record.Faceting));
        tsxMaterialSetAutofacetAngle(material, record.AutofacetAngle);
        // The packed array is a temporary that lives until the end of this statement, so the
        // pointer is valid for the duration of the call. The other calls taking data() rely on the
        // same rule.
        tsxMaterialSetColor(material, PackColor(MaterialColor(record)).data());
        tsxMaterialSetSurfaceProps(material, SurfacePropsRecord(record).data());
        tsxMaterialSetIor(material, record.Ior);
        // Resolution may rewrite FileName, so it has to come before c_str() is taken.
        if (ResolveTextureFile(record.Texture.FileName)) {
            tsxMaterialSetTextureType(material, tsxTEXTURE_IMAGE);
            tsxMaterialSetTextureFilename(material, record.Texture.FileName.c_str());
            tsxMaterialSetTextureProps(material, TexturePropsRecord(record.Texture).data());
        }
        // full is tested first, so without it the bump and environment names are not resolved and
        // stay as they were.
        if (full && ResolveTextureFile(record.Bump.FileName)) {
            tsxMaterialSetBumpFilename(material, record.Bump.FileName.c_str());
            tsxMaterialSetBumpProps(material, BumpPropsRecord(record.Bump).data());
        }
        if (full && ResolveTextureFile(record.Environment.FileName)) {
            tsxMaterialSetEnvrFlags(material, record.Environment.Flags);
            tsxMaterialSetEnvrFilename(material, record.Environment.FileName.c_str());
        }
        const std::uint8_t procKind = record.ProcTexture[0];
        // The range check keeps kind 0 and unknown kinds from reaching the host as a texture type.
        // If an image map was sent above, the texture type is set a second time here, to the
        // procedural kind.
        if (full && procKind >= 1 && procKind <= MaxProcKind) {
            tsxMaterialSetTextureType(material, procKind);
            tsxMaterialSetProcTexture(material, ProcTextureRecord(record.ProcTexture).data());
        }
        tsxMaterialCreateShadersFromProps(material);
        return true;
    } catch (const std::exception&) {
        // Nothing is rolled back: the properties already sent stay in the host material, and its
        // shaders are not made from them.
        return false;
    }
}

void CaptureMaterial(tsxMATERIAL material, TMaterialData& record)
{
    if (material == 0)
        return;
    record.Shading = ShadingOfCode(tsxMaterialGetShadingType(material));
    record.Faceting = FacetingOfCode(tsxMaterialGetFacetingType(material));
    // Only the low 8 bits of the host's angle fit the record's field.
    record.AutofacetAngle = static_cast<std::uint8_t>(tsxMaterialGetAutofacetAngle(material));
    // A getter that fails leaves the record's own value rather than zero bytes.
    TPackedColor color{};
    if (tsxMaterialGetColor(material, color.data()) == tsxERR_SUCCESS) {
        const TColor unpacked = UnpackColor(color);
        for (std::size_t k = 0; k < unpacked.size(); ++k)
            record.Color[k] = unpacked[k];
    }
    TSurfacePropsRecord props{};
    if (tsxMaterialGetSurfaceProps(material, props.data()) == tsxERR_SUCCESS) {
        for (std::size_t k = 0; k < 3; ++k)
            record.SurfaceProps[k] = GetFloatLE(&props[4 * k]);
    }
    // The value itself is returned, without a status, so it is stored unconditionally, unlike the
    // colour and surface properties.
    record.Ior = tsxMaterialGetIor(material);
}
