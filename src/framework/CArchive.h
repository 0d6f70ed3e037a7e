#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

// Little-endian binary archive over a file or a memory block. Reads past the end fail cleanly: they
// return false, leave the target untouched and keep the archive failed from then on.
class CArchive {
public:
    enum class Mode { Load, Store };

    // Reads from, or writes to, an open file; the archive never closes it.
    CArchive(std::FILE* file, Mode mode);
    // Reads from a memory block that outlives the archive.
    CArchive(const std::uint8_t* data, std::size_t size);
    // Appends everything written to the given vector.
    explicit CArchive(std::vector<std::uint8_t>& sink);
    ~CArchive();

    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return m_mode == Mode::Load; }
    bool IsStoring() const { return m_mode == Mode::Store; }
    // True once a read ran out of data or a write could not be completed.
    bool Failed() const { return m_failed; }

    bool ReadByte(std::uint8_t& value);
    bool ReadInt32(std::int32_t& value);
    bool ReadUInt32(std::uint32_t& value);
    // Reads a byte and a 32-bit count in one step: the run record of the animation file.
    bool ReadRun(std::uint8_t& value, std::uint32_t& count);
    // The bytes already read from the source and not yet taken, for a caller that decodes many small
    // records at once; `Take` then marks `count` of them (at most those shown) as read.
    std::size_t Buffered(const std::uint8_t*& data) const {
        data = m_data + m_pos;
        return m_failed ? 0 : m_size - m_pos;
    }
    void Take(std::size_t count) { m_pos += count; }

    void WriteByte(std::uint8_t value);
    void WriteInt32(std::int32_t value);
    void WriteUInt32(std::uint32_t value);
    void WriteRun(std::uint8_t value, std::uint32_t count);

    // Hands buffered bytes to the file; false when the archive has failed at any point.
    bool Flush();

private:
    bool Fill(std::size_t needed);
    void Reserve(std::size_t needed);

    static constexpr std::size_t kBufferSize = 1 << 16;

    Mode m_mode;
    std::FILE* m_file = nullptr;
    std::vector<std::uint8_t>* m_sink = nullptr;
    std::vector<std::uint8_t> m_buffer;
    const std::uint8_t* m_data = nullptr; // load: current window of readable bytes
    std::size_t m_size = 0;
    std::size_t m_pos = 0;
    bool m_failed = false;
};
