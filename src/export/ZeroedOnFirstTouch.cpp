// FFmpeg's encoders take each packet's room from a buffer sized for the worst case and zeroed when it
// grows: FFV1's is 148 bytes a pixel (61 MB for one PAL picture, 247 MB at 1448x1152), of which a line
// drawing's packet writes a few hundred kilobytes. Zeroing it by hand puts all of it in memory, once for
// each encoder. The program gives FFmpeg its own av_fast_mallocz instead, found before libavutil's (the
// program's symbols come first): the same growth, and the same zeroed bytes, but the whole pages of a
// large block are handed back to the kernel, which gives zeroed pages on their first touch. Only the
// pages an encoder writes are then in memory.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

extern "C" {
#include <libavutil/mem.h>
}

namespace {

// Smaller blocks are zeroed by hand: they are soon written whole, and a system call costs more.
constexpr std::size_t kHandBackFrom = std::size_t(1) << 20;

void Zero(void* block, std::size_t size) {
    auto* const begin = static_cast<std::uint8_t*>(block);
    auto* const end = begin + size;
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    auto* const firstPage = reinterpret_cast<std::uint8_t*>((std::uintptr_t(begin) + page - 1) & ~(page - 1));
    auto* const lastPage = reinterpret_cast<std::uint8_t*>(std::uintptr_t(end) & ~(page - 1));
    if (size < kHandBackFrom || lastPage <= firstPage) {
        std::memset(begin, 0, size);
        return;
    }
    // Heap memory is private and anonymous, so its pages come back zeroed once handed back.
    std::memset(begin, 0, std::size_t(firstPage - begin));
    if (madvise(firstPage, std::size_t(lastPage - firstPage), MADV_DONTNEED) != 0) {
        std::memset(firstPage, 0, std::size_t(lastPage - firstPage));
    }
    std::memset(lastPage, 0, std::size_t(end - lastPage));
}

} // namespace

// av_fast_malloc leaves a block that is large enough alone, and otherwise frees it and allocates a larger
// one (or none, with a size of 0); av_fast_mallocz zeroes only what it newly allocates.
extern "C" __attribute__((visibility("default"))) void av_fast_mallocz(void* ptr, unsigned int* size,
                                                                       size_t min_size) {
    const unsigned int before = *size;
    av_fast_malloc(ptr, size, min_size);
    void* block = nullptr;
    std::memcpy(&block, ptr, sizeof block);
    if (min_size > before && block != nullptr) {
        Zero(block, *size);
    }
}
