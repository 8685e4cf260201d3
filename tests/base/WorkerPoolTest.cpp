/*
 * Checks how many threads a run gets, that the pool runs its jobs on threads of its own, and that
 * blocks are kept for reuse while it lives. The count comes from KAVEL_THREADS if that holds a
 * usable number, otherwise from the cores this process may run on. The last test relies on no
 * other thread of the process keeping blocks.
 */
#include "base/WorkerPool.h"

#include <atomic>
#include <cstddef>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include <sched.h>

#include <gtest/gtest.h>

#include "base/ReusedBlocks.h"
#include "support/ForcedThreads.h"

namespace kavel {
namespace {

// Counts the affinity mask, which can hold fewer cores than the machine has, for instance under
// taskset.
int coresOfThisProcess() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    EXPECT_EQ(sched_getaffinity(0, sizeof cores, &cores), 0);
    return CPU_COUNT(&cores);
}

TEST(WorkerPool, ThreadCountIsTheCoresOfThisProcessUnlessForced) {
    {
        const test::ForcedThreads unforced;
        EXPECT_EQ(WorkerPool::ThreadCount(), coresOfThisProcess());
    }
    // Only a whole positive number counts. Zero, a negative number, a word, trailing letters and
    // an empty value all fall back to the cores.
    const struct {
        const char* value;
        int threads;
    } rows[] = {{"1", 1}, {"3", 3}, {"64", 64}, {"0", coresOfThisProcess()}, {"-2", coresOfThisProcess()},
                {"two", coresOfThisProcess()}, {"4x", coresOfThisProcess()}, {"", coresOfThisProcess()}};
    for (const auto& row : rows) {
        const test::ForcedThreads forced(1);
        setenv("KAVEL_THREADS", row.value, 1);
        EXPECT_EQ(WorkerPool::ThreadCount(), row.threads) << '"' << row.value << '"';
    }
}

TEST(WorkerPool, AOneThreadRunHasNoWorkers) {
    // One thread needs no workers, but two give two, not one: the calling thread is not
    // subtracted.
    const struct {
        int threads;
        int workers;
    } rows[] = {{1, 0}, {2, 2}, {15, 15}};
    for (const auto& row : rows) {
        const test::ForcedThreads forced(row.threads);
        EXPECT_EQ(WorkerPool::WorkersForRun(), row.workers) << row.threads << " threads";
    }
}

TEST(WorkerPool, RunsEveryJobOnItsOwnThreads) {
    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::atomic<int> done{0};
    std::promise<void> all;
    {
        WorkerPool pool(3);
        EXPECT_EQ(pool.Workers(), 3);
        for (int i = 0; i < 30; ++i)
            pool.Submit([&] {
                {
                    const std::lock_guard lock(mutex);
                    threads.insert(std::this_thread::get_id());
                }
                // The atomic increment yields 30 to one job only, and a second set_value would
                // throw.
                if (++done == 30) all.set_value();
            });
        // Waiting here keeps the test independent of what the pool's destructor does with jobs
        // still queued.
        all.get_future().wait();
    }
    EXPECT_EQ(done.load(), 30);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
    // Fewer than three is allowed, since a quick worker may run several jobs before another
    // starts.
    EXPECT_LE(threads.size(), 3u);
}

TEST(WorkerPool, ItsThreadsKeepTheirBlocksUntilItGoes) {
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    const auto takeAndGive = [] {
        ReusedBlocks::Give(ReusedBlocks::Take(kBlock));
        return ReusedBlocks::KeptHere();
    };
    {
        WorkerPool pool(1);
        EXPECT_GE(WorkerPool::KeptPerThread(1), kBlock);
        // The thread that makes the pool keeps its blocks too, not just the workers.
        EXPECT_EQ(takeAndGive(), kBlock);
        std::promise<std::size_t> keptOnWorker;
        pool.Submit([&] { keptOnWorker.set_value(takeAndGive()); });
        EXPECT_EQ(keptOnWorker.get_future().get(), kBlock);
        // One block is kept by this thread and one by the worker. The get above has already waited
        // for the worker's.
        EXPECT_EQ(ReusedBlocks::KeptInProcess(), 2 * kBlock);
    }
    EXPECT_EQ(ReusedBlocks::KeptInProcess(), 0u);
    EXPECT_EQ(takeAndGive(), 0u);
}

}  // namespace
}  // namespace kavel
