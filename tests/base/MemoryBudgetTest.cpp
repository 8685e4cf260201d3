/*
 * Lets several threads hold shares of one budget and checks that their sum stays within it, or
 * that a share larger than the budget is held alone. HoldingRecord keeps its own count, so the
 * budget's Peak is checked against a second source.
 */
#include "base/MemoryBudget.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace kavel {
namespace {

// Each thread takes shares of the given sizes in turn and notes how much is
// held at once.
struct HoldingRecord {
    std::atomic<std::size_t> held{0};
    std::atomic<std::size_t> most{0};

    void hold(MemoryBudget& budget, std::size_t place, std::size_t bytes) {
        const MemoryBudget::Share share(budget, place, bytes);
        // Counted only while the share is held: share is made before this and given back after the
        // subtraction below, so the record never runs ahead of the budget.
        const std::size_t now = held += bytes;
        std::size_t seen = most.load();
        // A failed exchange loads the newer maximum into seen, so the loop ends once another
        // thread has noted more.
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        held -= bytes;
    }
};

TEST(MemoryBudget, SharesTogetherStayWithinTheBudget) {
    MemoryBudget budget(100);
    HoldingRecord record;
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            // Places run from 0 to 159, each used once; sizes run from 10 to 45.
            for (std::size_t round = 0; round < 20; ++round) record.hold(budget, round * 8 + t, 10 + (t * 7) % 40);
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_LE(record.most.load(), 100u);
    EXPECT_LE(budget.Peak(), 100u);
    // No single share exceeds 45, so a peak above 49 takes two at once.
    EXPECT_GT(budget.Peak(), 49u);  // shares were held together
}

TEST(MemoryBudget, AShareLargerThanTheBudgetIsHeldAlone) {
    MemoryBudget budget(100);
    HoldingRecord record;
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < 6; ++t)
        threads.emplace_back([&, t] { record.hold(budget, t, t == 2 ? 500 : 30); });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(budget.Peak(), 500u);
    // Any 30 held beside the 500 would show as 530.
    EXPECT_EQ(record.most.load(), 500u);
}

TEST(MemoryBudget, ForThisMachineIsBetweenAQuarterGibibyteAndOne) {
    const std::size_t bytes = MemoryBudget::ForThisMachine(0);
    EXPECT_GE(bytes, std::size_t{256} << 20);
    EXPECT_LE(bytes, std::size_t{1024} << 20);
}

}  // namespace
}  // namespace kavel
