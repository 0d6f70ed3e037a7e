/*
 * Buffers little-endian reads and writes for the archive, which has three backings. A file being
 * loaded refills a 64 KiB buffer that m_data points into. A memory block is read in place and
 * never refilled. A store appends to the same buffer and hands it to the file or the vector on
 * Flush. Once any step fails, m_failed stays set, later reads return false and later flushes write
 * nothing.
 */
#include "CArchive.h"

#include "LittleEndian.h"

#include <cstring>

CArchive::CArchive(std::FILE* file, Mode mode) : m_mode(mode), m_file(file) {
    m_buffer.resize(kBufferSize);
    if (mode == Mode::Load) {
        // The buffer is never resized, so this pointer stays valid across every Fill.
        m_data = m_buffer.data();
    }
}

CArchive::CArchive(const std::uint8_t* data, std::size_t size) : m_mode(Mode::Load), m_data(data), m_size(size) {}

CArchive::CArchive(std::vector<std::uint8_t>& sink) : m_mode(Mode::Store), m_sink(&sink) {
    m_buffer.resize(kBufferSize);
}

CArchive::~CArchive() {
    if (IsStoring()) {
        // The result is dropped here; callers that must know a write failed call Flush themselves
        // first.
        Flush();
    }
}

// Makes at least `needed` unread bytes available; false at the end of the data.
bool CArchive::Fill(std::size_t needed) {
    if (m_failed) {
        return false;
    }
    if (m_size - m_pos >= needed) {
        return true;
    }
    if (m_file != nullptr) {
        const std::size_t left = m_size - m_pos;
        // Unread bytes move to the front so a record split across two reads stays contiguous. With
        // 2 bytes left, Fill(4) keeps them and reads up to 65534 more.
        std::memmove(m_buffer.data(), m_buffer.data() + m_pos, left);
        m_size = left + std::fread(m_buffer.data() + left, 1, m_buffer.size() - left, m_file);
        m_pos = 0;
        if (m_size >= needed) {
            return true;
        }
    }
    // A memory block has no file to refill from, so a shortfall there fails at once.
    m_failed = true;
    return false;
}

bool CArchive::ReadByte(std::uint8_t& value) {
    if (!Fill(1)) {
        return false;
    }
    value = m_data[m_pos++];
    return true;
}

bool CArchive::ReadUInt32(std::uint32_t& value) {
    if (!Fill(4)) {
        return false;
    }
    value = ReadLe32(m_data + m_pos);
    m_pos += 4;
    return true;
}

bool CArchive::ReadInt32(std::int32_t& value) {
    std::uint32_t raw;
    if (!ReadUInt32(raw)) {
        return false;
    }
    value = std::int32_t(raw);
    return true;
}

bool CArchive::ReadRun(std::uint8_t& value, std::uint32_t& count) {
    if (!Fill(5)) {
        return false;
    }
    value = m_data[m_pos];
    count = ReadLe32(m_data + m_pos + 1);
    m_pos += 5;
    return true;
}

void CArchive::Reserve(std::size_t needed) {
    // After a Flush m_pos is 0, and every record is at most 5 bytes, so it always fits.
    if (m_buffer.size() - m_pos < needed) {
        Flush();
    }
}

void CArchive::WriteByte(std::uint8_t value) {
    Reserve(1);
    m_buffer[m_pos++] = value;
}

void CArchive::WriteUInt32(std::uint32_t value) {
    Reserve(4);
    WriteLe32(m_buffer.data() + m_pos, value);
    m_pos += 4;
}

void CArchive::WriteInt32(std::int32_t value) { WriteUInt32(std::uint32_t(value)); }

void CArchive::WriteRun(std::uint8_t value, std::uint32_t count) {
    Reserve(5);
    m_buffer[m_pos] = value;
    WriteLe32(m_buffer.data() + m_pos + 1, count);
    m_pos += 5;
}

bool CArchive::Flush() {
    if (!IsStoring()) {
        return !m_failed;
    }
    if (m_pos > 0 && !m_failed) {
        if (m_sink != nullptr) {
            m_sink->insert(m_sink->end(), m_buffer.begin(), m_buffer.begin() + std::ptrdiff_t(m_pos));
        } else if (std::fwrite(m_buffer.data(), 1, m_pos, m_file) != m_pos) {
            m_failed = true;
        }
    }
    // The position is reset even after a failed write, which drops those bytes.
    m_pos = 0;
    // A vector sink has no file, so only file stores are flushed to the stream.
    if (m_file != nullptr && !m_failed && std::fflush(m_file) != 0) {
        m_failed = true;
    }
    return !m_failed;
}
