/*
 * Checks how blocks given back are kept for reuse: only while a Keeping scope is open, the
 * smallest that fits being handed out first, and never beyond the cap of the scope. The tests
 * compare block addresses and the counts of bytes kept, so the order of each Take and Give
 * matters.
 */
#include "base/ReusedBlocks.h"

#include <cstddef>

#include <gtest/gtest.h>

namespace kavel {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

TEST(ReusedBlocks, BlocksAreKeptOnlyWithinAScopeAndGoWithIt) {
    ReusedBlocks::Give(ReusedBlocks::Take(kMiB));
    EXPECT_EQ(ReusedBlocks::KeptHere(), 0u);
    {
        const ReusedBlocks::Keeping keeping(64 * kMiB);
        void* block = ReusedBlocks::Take(kMiB);
        ReusedBlocks::Give(block);
        EXPECT_GE(ReusedBlocks::KeptHere(), kMiB);
        EXPECT_EQ(ReusedBlocks::KeptInProcess(), ReusedBlocks::KeptHere());
        // Asking for 100 bytes less shows that a kept block also serves requests smaller than its
        // own size.
        void* again = ReusedBlocks::Take(kMiB - 100);
        EXPECT_EQ(again, block);
        EXPECT_EQ(ReusedBlocks::KeptHere(), 0u);
        ReusedBlocks::Give(again);
    }
    EXPECT_EQ(ReusedBlocks::KeptHere(), 0u);
    EXPECT_EQ(ReusedBlocks::KeptInProcess(), 0u);
}

TEST(ReusedBlocks, TheSmallestKeptBlockThatFitsIsTaken) {
    const ReusedBlocks::Keeping keeping(64 * kMiB);
    void* large = ReusedBlocks::Take(8 * kMiB);
    void* small = ReusedBlocks::Take(2 * kMiB);
    // The larger block goes back first, so handing out kept blocks in the order given would serve
    // 1 MiB from it and fail.
    ReusedBlocks::Give(large);
    ReusedBlocks::Give(small);
    void* fitsSmall = ReusedBlocks::Take(kMiB);
    void* fitsLarge = ReusedBlocks::Take(3 * kMiB);
    void* fresh = ReusedBlocks::Take(16 * kMiB);
    EXPECT_EQ(fitsSmall, small);
    EXPECT_EQ(fitsLarge, large);
    EXPECT_GE(ReusedBlocks::Capacity(fresh), 16 * kMiB);
    for (void* block : {fitsSmall, fitsLarge, fresh}) ReusedBlocks::Give(block);
}

TEST(ReusedBlocks, NoMoreThanTheCapIsKeptTheSmallestGoingFirst) {
    const ReusedBlocks::Keeping keeping(5 * kMiB);
    void* large = ReusedBlocks::Take(4 * kMiB);
    void* small = ReusedBlocks::Take(kMiB);
    void* middle = ReusedBlocks::Take(2 * kMiB);
    // 4 and 1 MiB just fill the cap of 5. The 2 MiB block makes 7, so the 1 MiB block goes (6),
    // then the 2 MiB block itself (4).
    for (void* block : {large, small, middle}) ReusedBlocks::Give(block);
    EXPECT_EQ(ReusedBlocks::KeptHere(), 4 * kMiB);
    // A block larger than the whole cap is not kept, and it pushes out nothing that is.
    ReusedBlocks::Give(ReusedBlocks::Take(8 * kMiB));
    EXPECT_EQ(ReusedBlocks::KeptHere(), 4 * kMiB);
    EXPECT_EQ(ReusedBlocks::Take(kMiB), large);
    ReusedBlocks::Give(large);
}

}  // namespace
}  // namespace kavel
