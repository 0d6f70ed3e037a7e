#include "FileSink.h"

FileSink::FileSink(const std::string& path)
    : m_file(std::fopen(path.c_str(), "wb")), m_bOpened(m_file != nullptr) {}

FileSink::~FileSink() {
    Close();
}

bool FileSink::Write(const std::uint8_t* data, std::size_t size) {
    if (m_file == nullptr) {
        return false;
    }
    if (std::fwrite(data, 1, size, m_file) != size) {
        m_bFailed = true;
    }
    return !m_bFailed;
}

bool FileSink::Close() {
    if (m_file == nullptr) {
        return m_bOpened && !m_bFailed;
    }
    // The last buffered block only reaches the disk here, so a full disk may first show at the close.
    if (std::fclose(m_file) != 0) {
        m_bFailed = true;
    }
    m_file = nullptr;
    return !m_bFailed;
}
