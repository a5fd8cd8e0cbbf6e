// The module's 8-bit text (Windows-1252: library names, host names, settings) on screen.
#pragma once

#include <QString>

#include <string>
#include <string_view>

QString FromCp1252(std::string_view text);
// Characters the code page lacks become "?".
std::string ToCp1252(const QString& text);
