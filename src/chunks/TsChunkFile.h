// TTsChunkFile: the sequential reader of a chunk file (material library). A 32-byte file header,
// then chunks of a 20-byte header and DataSize data bytes, then a 20-byte "END " marker.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

constexpr std::int64_t FileHeaderSize = 32;
constexpr std::int64_t ChunkHeaderSize = 20;
constexpr std::size_t MaxCountedStringLength = 1023;

// A chunk header, decoded from its 20 bytes in file order.
struct TTsChunkHeader {
    std::array<char, 4> Tag{};
    std::uint16_t HeaderWord = 0; // kept, not interpreted
    std::uint16_t Version = 0;    // payload format version
    std::uint32_t Id = 0;
    std::uint32_t ParentId = 0; // equal to Id when the chunk names no parent
    std::int32_t DataSize = 0;  // data bytes after the header

    // The tag as text: its four bytes up to the first zero byte.
    std::string_view TagText() const;
    // Case-sensitive comparison of the tag text.
    bool HasTag(std::string_view tag) const { return TagText() == tag; }

    static TTsChunkHeader FromBytes(const std::uint8_t (&bytes)[ChunkHeaderSize]);
    void ToBytes(std::uint8_t (&bytes)[ChunkHeaderSize]) const;
};

class TTsChunkFile {
public:
    explicit TTsChunkFile(std::string fileName);

    // Opens the file and reads the file header. EFileError when it cannot be opened, EReadError
    // when it is shorter than the file header.
    void Open();
    // True when fewer than 40 bytes (a chunk header plus the end marker) remain.
    bool AtEnd() const;
    // Reads the next chunk header into Header and sets DataStart after it; EReadError when the
    // file ends first.
    bool ReadHeader();
    // Reads a counted string: 16-bit length, bytes; the text ends at the first zero byte.
    std::string ReadString();
    // Reads exactly n bytes or fails with EReadError (then the position is unchanged).
    void ReadBytes(void* destination, std::size_t n);
    // Reads up to n bytes and returns how many it read; never fails. Bytes not read stay as they
    // were in the destination.
    std::size_t ReadSome(void* destination, std::size_t n);
    // Moves the position by n bytes (n may be negative) within the current chunk's bytes.
    void SkipBytes(std::int64_t n);
    // Moves the position to the end of the current chunk's data.
    void SkipChunk();

    // Little-endian numbers, each read with ReadBytes.
    std::uint8_t ReadByte();
    std::uint16_t ReadWord();
    std::uint32_t ReadUInt32();
    std::int32_t ReadInt32();
    float ReadSingle();

    const std::string& FileName() const { return FileName_; }
    const std::array<std::uint8_t, FileHeaderSize>& FileHeader() const { return FileHeader_; }
    const TTsChunkHeader& Header() const { return Header_; }
    std::int64_t DataStart() const { return DataStart_; }
    std::int64_t Position() const { return Position_; }
    std::int64_t Size() const { return Size_; }

private:
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };

    void MoveTo(std::int64_t position);
    std::size_t ReadAtPosition(void* destination, std::size_t n);

    std::string FileName_;
    std::unique_ptr<std::FILE, FileCloser> Stream; // owned
    std::array<std::uint8_t, FileHeaderSize> FileHeader_{};
    TTsChunkHeader Header_;
    std::int64_t DataStart_ = 0;
    std::int64_t Position_ = 0;
    std::int64_t Size_ = 0;
    bool StreamAtPosition = false; // false: the stream must seek to Position_ before reading
};
