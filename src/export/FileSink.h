#pragma once

#include "ByteSink.h"

#include <cstdint>
#include <string>
#include <vector>

// A sink onto a file created (or truncated) for binary writing. Small writes gather in a buffer; a
// large one goes out together with what has gathered in one system call, so a picture file of a
// header and its pixels is written at once.
class FileSink : public ByteSink {
public:
    enum class Mode {
        Replace, // an existing file is truncated and written over
        NewOnly, // only a file that does not exist yet is made; otherwise the sink does not open
    };
    explicit FileSink(const std::string& path, Mode mode = Mode::Replace);
    ~FileSink() override;

    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    bool Write(const std::uint8_t* data, std::size_t size) override;
    // Writes what has gathered and closes the file; false when any write so far, or the last, failed.
    bool Close();

private:
    static constexpr std::size_t kGather = 64 * 1024;
    // Writes the gathered bytes and then `size` bytes of `data`, all of them or fails.
    bool Drain(const std::uint8_t* data, std::size_t size);

    int m_fd = -1;
    bool m_bOpened = false;
    bool m_bFailed = false;
    std::vector<std::uint8_t> m_gathered;
};
