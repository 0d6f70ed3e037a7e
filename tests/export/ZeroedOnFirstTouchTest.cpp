// The programs' own av_fast_mallocz: FFmpeg's growth, a new block reads as zeros however it was come by,
// and a block large enough is left as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <malloc.h>

extern "C" {
#include <libavutil/mem.h>
}

namespace {

bool AllZero(const std::uint8_t* block, std::size_t size) {
    return std::all_of(block, block + size, [](std::uint8_t b) { return b == 0; });
}

TEST(ZeroedOnFirstTouch, NewBlocksReadAsZerosAndBlocksLargeEnoughAreKept) {
    // Blocks of these sizes come from the heap and go back to it, not to the kernel, so a new block is
    // memory just freed, dirty.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    // Below and above the size from which whole pages go back to the kernel, the larger ones with parts
    // of a page at both ends.
    for (const std::size_t size :
         {std::size_t(100), (std::size_t(1) << 20) - 1, (std::size_t(5) << 20) + 123}) {
        // Freed dirty memory, larger than the blocks below, for the allocator to give out again.
        void* dirt = av_malloc(2 * size);
        ASSERT_NE(dirt, nullptr);
        std::memset(dirt, 0xAB, 2 * size);
        av_free(dirt);

        std::uint8_t* block = nullptr;
        unsigned int allocated = 0;
        av_fast_mallocz(&block, &allocated, size);
        ASSERT_NE(block, nullptr) << size;
        ASSERT_GE(allocated, size);
        EXPECT_TRUE(AllZero(block, allocated)) << size;

        std::memset(block, 0xCD, allocated);
        const std::uint8_t* const kept = block;
        av_fast_mallocz(&block, &allocated, size / 2);
        EXPECT_EQ(block, kept);
        EXPECT_EQ(block[0], 0xCD);
        EXPECT_EQ(block[allocated - 1], 0xCD);

        const unsigned int smaller = allocated;
        av_fast_mallocz(&block, &allocated, smaller + 1);
        ASSERT_NE(block, nullptr) << size;
        ASSERT_GT(allocated, smaller);
        EXPECT_TRUE(AllZero(block, allocated)) << size;
        av_freep(&block);
    }
    mallopt(M_MMAP_THRESHOLD, 128 << 10);
    mallopt(M_TRIM_THRESHOLD, 128 << 10);
}

} // namespace
