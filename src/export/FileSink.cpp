/*
 * Writes bytes to a file, gathering small writes in memory and sending a larger one to the system
 * together with what has gathered, in one vectored call. Write and Close both end in Drain, which
 * repeats interrupted calls and continues short ones. A failure sticks: every later Write returns
 * false and Close reports it.
 */
#include "FileSink.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

// With NewOnly, O_EXCL makes open fail on an existing file, so m_fd stays negative and m_bOpened
// records that the sink never opened.
FileSink::FileSink(const std::string& path, Mode mode)
    : m_fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (mode == Mode::NewOnly ? O_EXCL : O_TRUNC),
                  0666)),
      m_bOpened(m_fd >= 0) {}

FileSink::~FileSink() {
    Close();
}

bool FileSink::Write(const std::uint8_t* data, std::size_t size) {
    if (m_fd < 0 || m_bFailed) {
        return false;
    }
    // The data is only buffered while the total fits: with 60 KiB gathered, a 4 KiB write still
    // fits exactly, but a 5 KiB one drains both.
    if (m_gathered.size() + size <= kGather) {
        m_gathered.insert(m_gathered.end(), data, data + size);
        return true;
    }
    return Drain(data, size);
}

bool FileSink::Drain(const std::uint8_t* data, std::size_t size) {
    iovec parts[2] = {{m_gathered.data(), m_gathered.size()}, {const_cast<std::uint8_t*>(data), size}};
    // An empty buffer is skipped, so writev gets only the caller's bytes.
    int first = m_gathered.empty() ? 1 : 0;
    while (first < 2) {
        const ssize_t n = ::writev(m_fd, parts + first, 2 - first);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A full disk, or a file size limit reached: the rest cannot be written.
            m_bFailed = true;
            break;
        }
        // A short write: go on from where it stopped.
        std::size_t done = std::size_t(n);
        // Drops every part written whole; what is left of done is the offset into the part cut
        // short.
        while (first < 2 && done >= parts[first].iov_len) {
            done -= parts[first].iov_len;
            ++first;
        }
        if (first < 2) {
            parts[first].iov_base = static_cast<std::uint8_t*>(parts[first].iov_base) + done;
            parts[first].iov_len -= done;
        }
    }
    // The buffer is emptied after a failure too, so Close has nothing more to send.
    m_gathered.clear();
    return !m_bFailed;
}

bool FileSink::Close() {
    if (m_fd < 0) {
        return m_bOpened && !m_bFailed;
    }
    // After a failure, nothing gathered is written; the descriptor is still closed.
    if (!m_bFailed && !m_gathered.empty()) {
        Drain(nullptr, 0);
    }
    if (::close(m_fd) != 0) {
        m_bFailed = true;
    }
    m_fd = -1;
    return !m_bFailed;
}
