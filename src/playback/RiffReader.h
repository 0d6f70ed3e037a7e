#pragma once

#include "framework/LittleEndian.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// A four-character chunk id as it reads from the file, "fmt " for example.
constexpr std::uint32_t FourCC(const char (&id)[5]) {
    return ReadLe32(id);
}

// One chunk found in a RIFF file.
struct RiffChunk {
    std::uint32_t id = 0;
    std::uint32_t size = 0;       // bytes of data as the header gives them, without the pad byte
    std::uint32_t formType = 0;   // RIFF and LIST chunks only
    std::uint64_t dataOffset = 0; // file offset of the data; for RIFF and LIST, of the form type
};

// Reads a RIFF file chunk by chunk: find the RIFF form, descend into a subchunk by its id, read its
// data, ascend out of it. Chunks of odd size are followed by a pad byte. Headers are only taken from
// inside the parent chunk and the file, and no read goes past the end of its chunk or of the file.
class RiffReader {
public:
    RiffReader() = default;
    ~RiffReader();
    RiffReader(const RiffReader&) = delete;
    RiffReader& operator=(const RiffReader&) = delete;

    // Opens a regular file for buffered reading.
    bool Open(const std::string& path);
    void Close();

    // Finds the first top-level RIFF chunk of the form type, searching from the start of the file. The
    // read position is then just after the form type, at its first subchunk.
    bool FindRiff(std::uint32_t formType, RiffChunk& riff);
    // Finds the next chunk with the id from the read position to the end of `parent`, a RIFF or LIST
    // chunk. The read position is then at the start of the chunk's data.
    bool Descend(std::uint32_t id, const RiffChunk& parent, RiffChunk& chunk);
    // Moves the read position past the chunk's data and its pad byte.
    void Ascend(const RiffChunk& chunk);
    // Reads up to `count` bytes of the chunk from the read position; returns how many were read.
    std::size_t Read(const RiffChunk& chunk, void* buffer, std::size_t count);
    // How many bytes of the chunk's data the file really holds (fewer than its size when cut short).
    std::uint64_t BytesInFile(const RiffChunk& chunk) const;

private:
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t count);

    std::FILE* m_file = nullptr;
    std::vector<char> m_buffer;
    std::uint64_t m_fileSize = 0;
    std::uint64_t m_pos = 0;
};
