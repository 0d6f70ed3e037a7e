#pragma once

#include "export/ByteSink.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Test double: keeps the bytes in memory, optionally refusing everything past a limit as a full disk does.
class MemorySink : public ByteSink {
public:
    explicit MemorySink(std::size_t limit = SIZE_MAX) : m_limit(limit) {}
    bool Write(const std::uint8_t* data, std::size_t size) override {
        const std::size_t room = m_limit - m_bytes.size();
        const std::size_t taken = size < room ? size : room;
        m_bytes.insert(m_bytes.end(), data, data + taken);
        return taken == size;
    }
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

private:
    std::size_t m_limit;
    std::vector<std::uint8_t> m_bytes;
};
