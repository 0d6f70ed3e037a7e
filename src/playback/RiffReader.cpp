/*
 * Walks the chunks of a RIFF file through a stdio stream with a 64 KiB buffer. The reader keeps
 * its own read position, `m_pos`, and every read seeks to an absolute offset through ReadAt, which
 * refuses any range past the size fstat gave at Open. FindRiff sets the position at the form's
 * first subchunk, Descend moves it to a found chunk's data, Read advances it within that chunk and
 * Ascend moves it past the chunk and its pad byte. The calls therefore go FindRiff first, then
 * Descend, Read and Ascend for each subchunk.
 */
#include "RiffReader.h"

#include "framework/LittleEndian.h"

#include <algorithm>
#include <sys/stat.h>

namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;
constexpr std::uint64_t kHeaderBytes = 8;

// Where the chunk after this one begins: its data rounded up to an even size.
std::uint64_t NextChunk(std::uint64_t dataOffset, std::uint32_t size) {
    // Data at offset 12 with size 5 gives 12 + 5 + 1 = 18.
    return dataOffset + size + (size & 1u);
}

} // namespace

RiffReader::~RiffReader() {
    Close();
}

bool RiffReader::Open(const std::string& path) {
    Close();
    m_file = std::fopen(path.c_str(), "rb");
    if (m_file == nullptr) {
        return false;
    }
    struct stat st {};
    // Only a regular file is read, since its fstat size is what bounds every read.
    if (fstat(fileno(m_file), &st) != 0 || !S_ISREG(st.st_mode)) {
        Close();
        return false;
    }
    m_buffer.resize(kBufferBytes);
    // The buffer is set before any read on the stream and lives in `m_buffer` until Close.
    std::setvbuf(m_file, m_buffer.data(), _IOFBF, m_buffer.size());
    m_fileSize = std::uint64_t(st.st_size);
    m_pos = 0;
    return true;
}

void RiffReader::Close() {
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    m_fileSize = 0;
    m_pos = 0;
}

bool RiffReader::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) {
    // Compared as a subtraction, so a large offset plus count cannot wrap past the check.
    if (m_file == nullptr || offset > m_fileSize || count > m_fileSize - offset) {
        return false;
    }
    if (fseeko(m_file, off_t(offset), SEEK_SET) != 0) {
        return false;
    }
    return std::fread(buffer, 1, count, m_file) == count;
}

bool RiffReader::FindRiff(std::uint32_t formType, RiffChunk& riff) {
    std::uint64_t offset = 0;
    std::uint8_t header[kHeaderBytes + 4];
    // Scans top-level chunks only; a RIFF of another form type is skipped like any other chunk.
    while (ReadAt(offset, header, kHeaderBytes)) {
        const std::uint32_t id = ReadLe32(header);
        const std::uint32_t size = ReadLe32(header + 4);
        // A size under 4 could not hold the form type, so such a chunk is never taken.
        if (id == FourCC("RIFF") && size >= 4 && ReadAt(offset + kHeaderBytes, header + kHeaderBytes, 4) &&
            ReadLe32(header + kHeaderBytes) == formType) {
            riff = {id, size, formType, offset + kHeaderBytes};
            m_pos = riff.dataOffset + 4;
            return true;
        }
        offset = NextChunk(offset + kHeaderBytes, size);
    }
    return false;
}

bool RiffReader::Descend(std::uint32_t id, const RiffChunk& parent, RiffChunk& chunk) {
    // The subchunks lie after the parent's form type and within both the parent and the file.
    const std::uint64_t end = std::min(parent.dataOffset + parent.size, m_fileSize);
    // The search resumes from the read position but never starts before the parent's first
    // subchunk.
    std::uint64_t offset = std::max(m_pos, parent.dataOffset + 4);
    std::uint8_t header[kHeaderBytes];
    // A header is read only when all 8 of its bytes lie before the end.
    while (offset + kHeaderBytes <= end && ReadAt(offset, header, kHeaderBytes)) {
        const std::uint32_t size = ReadLe32(header + 4);
        if (ReadLe32(header) == id) {
            chunk = {id, size, 0, offset + kHeaderBytes};
            m_pos = chunk.dataOffset;
            return true;
        }
        offset = NextChunk(offset + kHeaderBytes, size);
    }
    return false;
}

void RiffReader::Ascend(const RiffChunk& chunk) {
    m_pos = NextChunk(chunk.dataOffset, chunk.size);
}

std::size_t RiffReader::Read(const RiffChunk& chunk, void* buffer, std::size_t count) {
    const std::uint64_t chunkEnd = std::min(chunk.dataOffset + chunk.size, m_fileSize);
    // A position outside the chunk, such as one left after Ascend, reads nothing.
    if (m_pos < chunk.dataOffset || m_pos >= chunkEnd) {
        return 0;
    }
    const std::size_t wanted = std::size_t(std::min<std::uint64_t>(count, chunkEnd - m_pos));
    if (!ReadAt(m_pos, buffer, wanted)) {
        return 0;
    }
    m_pos += wanted;
    return wanted;
}

std::uint64_t RiffReader::BytesInFile(const RiffChunk& chunk) const {
    if (chunk.dataOffset >= m_fileSize) {
        return 0;
    }
    // Data at 100 with size 1000 in a 600-byte file gives 500.
    return std::min<std::uint64_t>(chunk.size, m_fileSize - chunk.dataOffset);
}
