#pragma once

#include <cstddef>
#include <cstdint>

// Where a writer's bytes go. The writers know the format only; the sink knows the medium.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Writes all `size` bytes; false when not all of them could be written.
    virtual bool Write(const std::uint8_t* data, std::size_t size) = 0;
};
