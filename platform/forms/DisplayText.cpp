/*
 * Converts text one character at a time between Windows-1252 bytes and QString, so both forms have
 * equal length.
 */
#include "DisplayText.h"

#include "CodePage.h"

QString FromCp1252(std::string_view text)
{
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    // Without the unsigned cast, bytes from 0x80 up could turn negative.
    for (const char c : text)
        out += QChar(Cp1252ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string ToCp1252(const QString& text)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text)
        out += static_cast<char>(UnicodeToCp1252(c.unicode()).value_or('?'));
    return out;
}
