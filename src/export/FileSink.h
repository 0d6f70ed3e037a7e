#pragma once

#include "ByteSink.h"

#include <cstdio>
#include <string>

// A sink onto a file created (or truncated) for binary writing.
class FileSink : public ByteSink {
public:
    explicit FileSink(const std::string& path);
    ~FileSink() override;

    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    bool IsOpen() const { return m_file != nullptr; }
    bool Write(const std::uint8_t* data, std::size_t size) override;
    // Flushes and closes the file; false when any write so far, or the flush, failed.
    bool Close();

private:
    std::FILE* m_file = nullptr;
    bool m_bOpened = false;
    bool m_bFailed = false;
};
