// The chunk file reader.
//
// Rules for damaged files, chosen so that a walk never reads outside the file, never moves back
// into chunks it has passed, and always ends:
// - A counted string whose length is 1024 or more is rejected: ReadString raises EReadError after
//   the two length bytes and reads none of the string's bytes. The library loader then drops the
//   chunk and continues after it, so no field is ever taken from such a string's bytes.
// - SkipChunk to DataStart + DataSize: when DataSize is negative or the target lies past the end
//   of the file, the position moves to the end of the file instead. AtEnd is then true, so the
//   walk ends there; a corrupt size cannot send it backwards or into a loop.
// - SkipBytes may move anywhere between the current chunk's DataStart and the end of the file;
//   a step outside that range raises EReadError and leaves the position unchanged.
// - Reads past the end of the file raise EReadError (ReadSome reads what is there).
// Positions are 64-bit; numbers are assembled from their little-endian bytes.
#include "TsChunkFile.h"

#include "ByteOrder.h"
#include "SysUtils.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <utility>

std::string_view TTsChunkHeader::TagText() const
{
    const auto end = std::find(Tag.begin(), Tag.end(), '\0');
    return {Tag.data(), static_cast<std::size_t>(end - Tag.begin())};
}

TTsChunkHeader TTsChunkHeader::FromBytes(const std::uint8_t (&bytes)[ChunkHeaderSize])
{
    TTsChunkHeader h;
    std::memcpy(h.Tag.data(), bytes, 4);
    h.HeaderWord = GetU16LE(bytes + 4);
    h.Version = GetU16LE(bytes + 6);
    h.Id = GetU32LE(bytes + 8);
    h.ParentId = GetU32LE(bytes + 12);
    h.DataSize = static_cast<std::int32_t>(GetU32LE(bytes + 16));
    return h;
}

void TTsChunkHeader::ToBytes(std::uint8_t (&bytes)[ChunkHeaderSize]) const
{
    std::memcpy(bytes, Tag.data(), 4);
    PutU16LE(bytes + 4, HeaderWord);
    PutU16LE(bytes + 6, Version);
    PutU32LE(bytes + 8, Id);
    PutU32LE(bytes + 12, ParentId);
    PutU32LE(bytes + 16, static_cast<std::uint32_t>(DataSize));
}

TTsChunkFile::TTsChunkFile(std::string fileName) : FileName_(std::move(fileName)) {}

void TTsChunkFile::Open()
{
    // Checked before opening too: opening a named pipe for reading would wait for a writer.
    if (struct stat info{}; stat(FileName_.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        throw EFileError(FileName_ + ": cannot open: not a regular file");
    Stream.reset(std::fopen(FileName_.c_str(), "rb"));
    if (!Stream)
        throw EFileError(FileName_ + ": cannot open: " + std::strerror(errno));
    struct stat info {};
    if (fstat(fileno(Stream.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
        Stream.reset();
        throw EFileError(FileName_ + ": cannot open: not a regular file");
    }
    Size_ = info.st_size;
    Position_ = 0;
    StreamAtPosition = true;
    DataStart_ = FileHeaderSize;
    if (ReadSome(FileHeader_.data(), FileHeader_.size()) != FileHeader_.size())
        throw EReadError(FileName_ + ": shorter than its 32-byte file header");
}

bool TTsChunkFile::AtEnd() const
{
    return (Size_ - ChunkHeaderSize) - Position_ < ChunkHeaderSize;
}

bool TTsChunkFile::ReadHeader()
{
    std::uint8_t bytes[ChunkHeaderSize];
    ReadBytes(bytes, sizeof bytes);
    Header_ = TTsChunkHeader::FromBytes(bytes);
    DataStart_ = Position_;
    return true;
}

std::string TTsChunkFile::ReadString()
{
    const std::uint16_t length = ReadWord();
    if (length > MaxCountedStringLength)
        throw EReadError("Counted string too long (" + std::to_string(length) + ")");
    std::string text(length, '\0');
    ReadBytes(text.data(), length);
    text.resize(std::strlen(text.c_str()));
    return text;
}

std::size_t TTsChunkFile::ReadAtPosition(void* destination, std::size_t n)
{
    if (!Stream || n == 0)
        return 0;
    if (!StreamAtPosition && fseeko(Stream.get(), Position_, SEEK_SET) != 0)
        return 0;
    StreamAtPosition = true;
    const std::size_t got = std::fread(destination, 1, n, Stream.get());
    Position_ += static_cast<std::int64_t>(got);
    return got;
}

void TTsChunkFile::ReadBytes(void* destination, std::size_t n)
{
    const std::int64_t before = Position_;
    if (n > static_cast<std::size_t>(std::max<std::int64_t>(Size_ - Position_, 0)) ||
        ReadAtPosition(destination, n) != n) {
        MoveTo(before);
        throw EReadError();
    }
}

std::size_t TTsChunkFile::ReadSome(void* destination, std::size_t n)
{
    const auto remaining = static_cast<std::size_t>(std::max<std::int64_t>(Size_ - Position_, 0));
    return ReadAtPosition(destination, std::min(n, remaining));
}

void TTsChunkFile::SkipBytes(std::int64_t n)
{
    // Bounds are checked before adding, so a huge n cannot overflow.
    if (n < DataStart_ - Position_ || n > Size_ - Position_)
        throw EReadError("Seek outside the chunk (" + std::to_string(n) + ")");
    MoveTo(Position_ + n);
}

void TTsChunkFile::SkipChunk()
{
    const std::int64_t size = Header_.DataSize;
    MoveTo(size < 0 || size > Size_ - DataStart_ ? Size_ : DataStart_ + size);
}

void TTsChunkFile::MoveTo(std::int64_t position)
{
    if (position != Position_)
        StreamAtPosition = false;
    Position_ = position;
}

std::uint8_t TTsChunkFile::ReadByte()
{
    std::uint8_t b;
    ReadBytes(&b, 1);
    return b;
}

std::uint16_t TTsChunkFile::ReadWord()
{
    std::uint8_t b[2];
    ReadBytes(b, 2);
    return GetU16LE(b);
}

std::uint32_t TTsChunkFile::ReadUInt32()
{
    std::uint8_t b[4];
    ReadBytes(b, 4);
    return GetU32LE(b);
}

std::int32_t TTsChunkFile::ReadInt32()
{
    return static_cast<std::int32_t>(ReadUInt32());
}

float TTsChunkFile::ReadSingle()
{
    return std::bit_cast<float>(ReadUInt32());
}
