// The host's extension API: every host operation the module calls. C linkage, 32-bit arguments
// and results. Handles are opaque 32-bit values; 0 means none. Strings are NUL-terminated C
// strings in the host's 8-bit code page.
//
// Every operation is safe with an unknown or destroyed handle: it does nothing and returns the
// failure value of its line (0, NULL, -1 or tsxERR_FAILED as written there).
//
// Records passed by pointer are byte records, little-endian, with the fields at the offsets given
// below; write and read them with explicit byte assembly. The host reads or writes exactly the
// number of bytes named by the record's size constant.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t tsxHANDLE;
typedef tsxHANDLE tsxHWND;       // a window of the host
typedef tsxHANDLE tsxSOBJ;       // a scene object (polyhedron, group, camera, light)
typedef tsxHANDLE tsxGNODE;      // a scene node; the same handle as its scene object
typedef tsxHANDLE tsxMATERIAL;   // a host material
typedef tsxHANDLE tsxSHADER;     // an installed shader of the host's catalogue
typedef tsxHANDLE tsxSHADERINFO; // one shader with one value per parameter
typedef tsxHANDLE tsxPARAMVALUE; // one parameter value of a shader info

// Result of the operations that report success: 0 is success.
typedef int32_t tsxERR;
#define tsxERR_SUCCESS 0
#define tsxERR_FAILED 1

// Scene object type codes (compare the low 8 bits of tsxSobjGetType).
#define tsxSOBJTYPE_POLYHEDRON 201
#define tsxSOBJTYPE_GROUP 202
#define tsxSOBJTYPE_LIGHT 203
#define tsxSOBJTYPE_CAMERA 204

// Shading and faceting codes.
#define tsxSHADE_FLAT 1
#define tsxSHADE_PHONG 2
#define tsxSHADE_METAL 4
#define tsxFACET_FACETED 1
#define tsxFACET_AUTO 2
#define tsxFACET_SMOOTH 4

// Texture type codes: 0 none, 1 to 3 procedural kinds, 4 image map.
#define tsxTEXTURE_NONE 0
#define tsxTEXTURE_IMAGE 4

// Shader classes.
#define tsxSHADERCLASS_COLOR 1
#define tsxSHADERCLASS_TRANSPARENCY 2
#define tsxSHADERCLASS_REFLECTANCE 3
#define tsxSHADERCLASS_DISPLACEMENT 4

// Parameter value types as tsxParameterValueGetType reports them, with their value widths in
// bytes for tsxParameterValueGetData / SetData.
#define tsxPARAM_SHADERINFO 0 // nested shader info (a layer); data is a tsxSHADERINFO handle
#define tsxPARAM_BOOL 1       // 4 bytes, true when the first byte is 1
#define tsxPARAM_UINT8 2      // 1 byte
#define tsxPARAM_INT16 3      // 2 bytes
#define tsxPARAM_INT32 4      // 4 bytes
#define tsxPARAM_UINT16 5     // 2 bytes
#define tsxPARAM_UINT32 6     // 4 bytes
#define tsxPARAM_FLOAT 7      // 4 bytes
#define tsxPARAM_DOUBLE 8     // 8 bytes
#define tsxPARAM_TEXT 9       // a C string pointer (see tsxParameterValueGetData)
#define tsxPARAM_VECTOR 10    // 3 floats, 12 bytes
#define tsxPARAM_VECTOR2 11   // 3 floats, 12 bytes
#define tsxPARAM_COLOR 12     // 3 floats, 12 bytes
#define tsxPARAM_COLOR4 13    // 4 floats, 16 bytes

// Buffer size for names (scene node names, parameter names): 255 characters and the NUL.
#define tsxNAME_BUFFER_SIZE 256

// Byte records.
// Colour: 4 bytes, byte k is component k.
#define tsxCOLOR_SIZE 4
// Surface properties: 3 floats at 0, 4, 8.
#define tsxSURFPROPS_SIZE 12
// Texture properties: 4 floats at 0, 4, 8, 12; uint16 flags at 16.
#define tsxTEXTUREPROPS_SIZE 18
// Bump properties: 5 floats at 0, 4, 8, 12, 16; uint16 flags at 20.
#define tsxBUMPPROPS_SIZE 22
// Procedural texture: uint16 kind at 0; kind 1 block at 4, kind 2 block at 56, kind 3 at 92.
#define tsxPROCTEXTURE_SIZE 148

// --- Main view ---
// The host's main view window, owner of the tool windows; 0 when the host has no window.
tsxHWND tsxGetMainViewHwnd(void);

// --- Selection and redraw ---
tsxSOBJ tsxGetCurrentSelection(void); // 0 = none
int32_t tsxSobjGetType(tsxSOBJ obj);  // type code; compare the low 8 bits; 0 on failure
void tsxCurrobjRefresh(void);         // redraw the current object
void tsxCurrobjPhrender(void);        // photo-render the current object

// --- Scene nodes ---
tsxGNODE tsxSceneGetFirstNode(void);           // first top-level node, 0 if none
tsxGNODE tsxGNodeGetFirstChild(tsxGNODE node); // 0 if none
tsxGNODE tsxGNodeGetNext(tsxGNODE node);       // next sibling, 0 after the last
// Writes the NUL-terminated name (cut to size - 1 characters) into buffer; returns the number
// of characters written without the NUL, 0 on failure (the buffer then holds "" if size > 0).
int32_t tsxGNodeGetName(tsxGNODE node, char* buffer, int32_t size);

// --- Material slots of a polyhedron ---
int32_t tsxPolyhGetNbrMaterials(tsxSOBJ obj);                     // 0 on failure
int32_t tsxPolyhGetFirstMaterialIdx(tsxSOBJ obj);                 // -1 when none
int32_t tsxPolyhGetNextMaterialIdx(tsxSOBJ obj, int32_t idx);     // -1 after the last
tsxMATERIAL tsxPolyhGetIndexedMaterial(tsxSOBJ obj, int32_t idx); // host-owned; 0 if none
// Paints the whole polyhedron with a copy of the material: it then has one slot, index 0.
tsxERR tsxPolyhPaint(tsxSOBJ obj, tsxMATERIAL material);

// --- Material life ---
// Materials made by these two belong to the module, which destroys them with tsxMaterialDestroy.
tsxERR tsxMaterialCreate(tsxMATERIAL* material);           // *material = 0 on failure
tsxERR tsxMaterialCreateCopyActive(tsxMATERIAL* material); // copy of the host's active material
tsxERR tsxMaterialDestroy(tsxMATERIAL material);           // only module-made materials
tsxERR tsxMaterialSetActive(tsxMATERIAL material);         // the host keeps its own copy
int32_t tsxMaterialIsShaderBoxNull(tsxMATERIAL material);  // 1 = no shader box (also on failure)
int32_t tsxMaterialIsShaderBoxValid(tsxMATERIAL material); // 1 = all four slots set, 0 = invalid
tsxERR tsxMaterialCreateShaderBox(tsxMATERIAL material);   // makes a box, fills empty slots
tsxERR tsxMaterialCreateShadersFromProps(tsxMATERIAL material); // four slots from the properties
tsxERR tsxMaterialFixColor(tsxMATERIAL material); // colour taken from the colour shader

// --- Basic properties ---
tsxERR tsxMaterialSetShadingType(tsxMATERIAL material, int32_t type);
int32_t tsxMaterialGetShadingType(tsxMATERIAL material); // 0 on failure
tsxERR tsxMaterialSetFacetingType(tsxMATERIAL material, int32_t type);
int32_t tsxMaterialGetFacetingType(tsxMATERIAL material); // 0 on failure
tsxERR tsxMaterialSetAutofacetAngle(tsxMATERIAL material, uint8_t angle);
int32_t tsxMaterialGetAutofacetAngle(tsxMATERIAL material);             // 0 to 255; 0 on failure
tsxERR tsxMaterialSetColor(tsxMATERIAL material, const uint8_t* color); // tsxCOLOR_SIZE bytes
tsxERR tsxMaterialGetColor(tsxMATERIAL material, uint8_t* color);       // tsxCOLOR_SIZE bytes
tsxERR tsxMaterialSetSurfaceProps(tsxMATERIAL material, const uint8_t* props); // SURFPROPS
tsxERR tsxMaterialGetSurfaceProps(tsxMATERIAL material, uint8_t* props);       // SURFPROPS
tsxERR tsxMaterialSetIor(tsxMATERIAL material, float ior);
float tsxMaterialGetIor(tsxMATERIAL material); // 0.0 on failure

// --- Maps ---
tsxERR tsxMaterialSetTextureType(tsxMATERIAL material, int32_t type);
tsxERR tsxMaterialSetTextureFilename(tsxMATERIAL material, const char* filename);
tsxERR tsxMaterialSetTextureProps(tsxMATERIAL material, const uint8_t* props); // TEXTUREPROPS
tsxERR tsxMaterialSetBumpFilename(tsxMATERIAL material, const char* filename);
tsxERR tsxMaterialSetBumpProps(tsxMATERIAL material, const uint8_t* props); // BUMPPROPS
tsxERR tsxMaterialSetEnvrFilename(tsxMATERIAL material, const char* filename);
tsxERR tsxMaterialSetEnvrFlags(tsxMATERIAL material, uint8_t flags);
tsxERR tsxMaterialSetProcTexture(tsxMATERIAL material, const uint8_t* record); // PROCTEXTURE

// --- Installed shaders (host-owned, in the host's order) ---
tsxSHADER tsxShaderGetFirst(void);            // 0 when none
tsxSHADER tsxShaderGetNext(tsxSHADER shader); // 0 after the last
// Names are the host's, lent until its next call that lends a string (these two and a text from
// tsxParameterValueGetData): copy them at once. NULL on failure.
const char* tsxShaderGetName(tsxSHADER shader);         // display name
const char* tsxShaderGetInternalName(tsxSHADER shader); // internal name
int32_t tsxShaderGetClass(tsxSHADER shader); // 1 to 4 (a host may hold others); 0 on failure

// --- Shader infos and parameter values ---
// An info made by tsxShaderInfoCreate belongs to the module, which destroys it. Infos got from a
// material or from a parameter value belong to the host and must not be destroyed.
tsxSHADERINFO tsxShaderInfoCreate(void); // 0 = failure
// The info takes the shader's class and its parameters with their defaults.
tsxERR tsxShaderInfoSetShader(tsxSHADERINFO info, tsxSHADER shader);
tsxERR tsxShaderInfoDestroy(tsxSHADERINFO info);
int32_t tsxShaderInfoGetClass(tsxSHADERINFO info);            // 0 when no shader is set
tsxSHADER tsxShaderInfoGetShader(tsxSHADERINFO info);         // 0 when no shader is set
int32_t tsxShaderInfoGetParametersNumber(tsxSHADERINFO info); // 0 on failure
tsxPARAMVALUE tsxShaderInfoGetParameterValue(tsxSHADERINFO info, int32_t index); // 0 = none
// Writes the parameter's name into a buffer of tsxNAME_BUFFER_SIZE bytes; 0 = failure.
int32_t tsxShaderInfoGetParameterName(tsxSHADERINFO info, int32_t index, char* buffer);

int32_t tsxParameterValueGetType(tsxPARAMVALUE value);             // tsxPARAM_...; -1 on failure
int32_t tsxParameterValueIsShaderInfo(tsxPARAMVALUE value);        // 1 = a layer (type 0)
tsxSHADERINFO tsxParameterValueGetShaderInfo(tsxPARAMVALUE value); // host-owned; 0 = none in it
// Copies the value into dest: the value's width in bytes; for text, dest receives a
// const char* to a string the host lends until its next call that lends one; for a nested info,
// dest receives its tsxSHADERINFO handle. Nonzero = success.
int32_t tsxParameterValueGetData(tsxPARAMVALUE value, void* dest);
// Sets the value from src: for most types src points to the value's bytes (its width); for
// text, src is the C string itself (copied by the host); for a nested info, src is the
// tsxSHADERINFO handle itself, not a pointer to it (see TsxInfoAsData): the host copies that
// info, and the caller still destroys its own. Nonzero = success.
int32_t tsxParameterValueSetData(tsxPARAMVALUE value, const void* src);
// A shader info handle as the source argument of tsxParameterValueSetData.
static inline const void* TsxInfoAsData(tsxSHADERINFO info)
{
    return (const void*)(uintptr_t)info;
}

// Slots 1 to 4 (the shader classes). The info belongs to the material; 0 = empty.
tsxSHADERINFO tsxMaterialGetShaderInfo(tsxMATERIAL material, int32_t slot);
// Copies the info into the material's slot of the info's class (the caller destroys its own).
tsxERR tsxMaterialSetShaderInfo(tsxMATERIAL material, tsxSHADERINFO info);

#ifdef __cplusplus
}
#endif
