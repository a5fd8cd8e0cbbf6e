// Drawing on the swatchery tool's contact sheets: a tiny built-in bitmap font, filled rectangles
// and the sheet written as PNG (libpng).
#pragma once

#include "PGraphic.h"

#include <string>
#include <string_view>

// Every glyph is 5 x 7 pixels on a 6-pixel advance. Lower case is drawn as upper case, characters
// without a glyph as '?'.
constexpr int GlyphAdvance = 6;
constexpr int GlyphHeight = 7;

// Each draws only the part inside the picture.
void PutPixel(TPGPicture& picture, int x, int y, TPGColor c);
void DrawText(TPGPicture& picture, int x, int y, std::string_view text, TPGColor c);
void FillRect(TPGPicture& picture, const TPGRect& r, TPGColor c);

// Writes the picture as an 8-bit RGB PNG file; EFileError when that fails.
void SavePicturePng(const std::string& path, const TPGPicture& picture);
