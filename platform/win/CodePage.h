// Windows-1252, the single-byte code page of library files, the settings file and the host's
// strings. Every byte is one character; the five bytes the code page leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters of the same number, as Windows
// converts them, so the mapping is one to one and text survives a round trip unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The Unicode character of a byte.
char16_t Cp1252ToUnicode(unsigned char byte);
// The byte of a Unicode character, or none when the code page lacks it.
std::optional<unsigned char> UnicodeToCp1252(char16_t code);

std::string Cp1252ToUtf8(std::string_view text);
