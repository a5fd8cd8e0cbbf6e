// Hand-made JPEG streams.
#include "RawJpeg.h"

// Every marker is 0xFF and its code. Returning the object lets calls be chained, and the stream
// holds the markers in call order.
TRawJpeg& TRawJpeg::Marker(std::uint8_t code)
{
    Bytes.insert(Bytes.end(), {0xFF, code});
    return *this;
}

TRawJpeg& TRawJpeg::Segment(std::uint8_t code, const std::vector<std::uint8_t>& body)
{
    Marker(code);
    // The stored length counts its own two bytes but not the marker: a 65-byte body is written as
    // 67, high byte first. A body can therefore hold at most 65533 bytes.
    const std::size_t length = body.size() + 2;
    Bytes.push_back(static_cast<std::uint8_t>(length >> 8));
    Bytes.push_back(static_cast<std::uint8_t>(length));
    Bytes.insert(Bytes.end(), body.begin(), body.end());
    return *this;
}

TRawJpeg& TRawJpeg::Jfif(int major, int minor)
{
    // After the zero-terminated name and the revision come units 0, a 1 x 1 density and a
    // thumbnail of 0 x 0.
    return Segment(0xE0, {'J', 'F', 'I', 'F', 0, static_cast<std::uint8_t>(major),
                          static_cast<std::uint8_t>(minor), 0, 0, 1, 0, 1, 0, 0});
}

TRawJpeg& TRawJpeg::Dqt()
{
    // One byte for precision and table id, then 64 steps. Setting the first byte to 0 selects
    // 8-bit steps and table 0.
    std::vector<std::uint8_t> body(65, 1);
    body[0] = 0;
    return Segment(0xDB, body);
}

TRawJpeg& TRawJpeg::Sof(std::uint8_t type, int width, int height, int components, int h, int v)
{
    // Sample precision is 8 bits, and height goes before width. A width of 640 is stored as 0x02
    // 0x80.
    std::vector<std::uint8_t> body = {8,
                                      static_cast<std::uint8_t>(height >> 8),
                                      static_cast<std::uint8_t>(height),
                                      static_cast<std::uint8_t>(width >> 8),
                                      static_cast<std::uint8_t>(width),
                                      static_cast<std::uint8_t>(components)};
    // Each component is its id, its sampling factors in one byte and quantisation table 0. h = 2
    // and v = 1 give 0x21 for the first.
    for (int i = 1; i <= components; ++i)
        body.insert(body.end(), {static_cast<std::uint8_t>(i),
                                 static_cast<std::uint8_t>(i == 1 ? h << 4 | v : 0x11), 0});
    return Segment(type, body);
}

TRawJpeg& TRawJpeg::Dht(int tableClass, int id, std::uint8_t symbol)
{
    // One byte for class and id, 16 counts of codes by length, and one symbol. Class 1 with id 0
    // makes the first byte 0x10.
    std::vector<std::uint8_t> body(18, 0);
    body[0] = static_cast<std::uint8_t>(tableClass << 4 | id);
    body[1] = 1; // one code of length 1
    body[17] = symbol;
    return Segment(0xC4, body);
}

TRawJpeg& TRawJpeg::Sos(std::initializer_list<int> components, int ss, int se, int ah, int al,
                        std::size_t zeroBytes)
{
    std::vector<std::uint8_t> body = {static_cast<std::uint8_t>(components.size())};
    // The 0 after each id selects DC table 0 and AC table 0.
    for (const int id : components)
        body.insert(body.end(), {static_cast<std::uint8_t>(id), 0});
    body.insert(body.end(), {static_cast<std::uint8_t>(ss), static_cast<std::uint8_t>(se),
                             static_cast<std::uint8_t>(ah << 4 | al)});
    Segment(0xDA, body);
    // Entropy data follows the segment and is not part of its length.
    Bytes.insert(Bytes.end(), zeroBytes, 0);
    return *this;
}

TRawJpeg& TRawJpeg::Raw(std::initializer_list<std::uint8_t> bytes)
{
    Bytes.insert(Bytes.end(), bytes);
    return *this;
}
