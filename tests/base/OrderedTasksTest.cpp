/*
 * Checks that jobs run ahead on a worker pool while their results reach the calling thread in item
 * order. Take first asks the plan function, on the calling thread, for the jobs up to the
 * look-ahead; then it gives the item's result, throws its exception, or gives nothing when there
 * was no job. Items are taken in rising order and may be passed over. The pool is made before the
 * tasks and so outlives them. Where the order of events matters, the jobs are held with promises
 * instead of trusting to sleeps.
 */
#include "base/OrderedTasks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace kavel {
namespace {

using Tasks = OrderedTasks<int>;

TEST(OrderedTasks, ResultsComeInItemOrderHoweverTheJobsFinish) {
    WorkerPool pool(4);
    Tasks tasks(&pool, 40, 8, [](std::size_t item) -> Tasks::Job {
        return [item] {
            // Spreads the ends of the jobs: items 1, 2 and 3 sleep 419, 338 and 257 microseconds,
            // so later ones tend to finish first.
            std::this_thread::sleep_for(std::chrono::microseconds((item * 7919) % 500));
            return static_cast<int>(item * item);
        };
    });
    for (std::size_t i = 0; i < 40; ++i) EXPECT_EQ(tasks.Take(i), static_cast<int>(i * i)) << i;
}

TEST(OrderedTasks, PlansOnTheCallingThreadNoFurtherThanTheLookAhead) {
    constexpr std::size_t kLookAhead = 3;
    WorkerPool pool(2);
    const std::thread::id caller = std::this_thread::get_id();
    // The plan function reads this and fills planned without a lock, which holds only because it
    // runs on the calling thread, as it checks itself.
    std::size_t taking = 0;
    std::vector<std::size_t> planned;
    Tasks tasks(&pool, 12, kLookAhead, [&](std::size_t item) -> Tasks::Job {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        EXPECT_LE(item, taking + kLookAhead) << "planned while taking " << taking;
        planned.push_back(item);
        return [item] { return static_cast<int>(item); };
    });
    // Making the tasks plans nothing; the first Take does.
    EXPECT_TRUE(planned.empty());
    for (; taking < 12; ++taking) {
        EXPECT_EQ(tasks.Take(taking), static_cast<int>(taking));
        // After Take(0) items 0 to 3 are planned, four in all. From Take(8) on the sum reaches 12,
        // the number of items, and stays there.
        EXPECT_EQ(planned.size(), std::min<std::size_t>(taking + 1 + kLookAhead, 12));
    }
    EXPECT_EQ(planned.size(), 12u);
}

TEST(OrderedTasks, AnItemPlannedWithoutAJobGivesNothing) {
    WorkerPool pool(2);
    Tasks tasks(&pool, 6, 6, [](std::size_t item) -> Tasks::Job {
        // An empty job still takes up its place in the order, so the items after it keep their
        // numbers.
        if (item % 2 == 1) return {};
        return [item] { return static_cast<int>(item); };
    });
    for (std::size_t i = 0; i < 6; ++i) {
        const std::optional<int> result = tasks.Take(i);
        if (i % 2 == 1)
            EXPECT_FALSE(result.has_value()) << i;
        else
            EXPECT_EQ(result, static_cast<int>(i));
    }
}

TEST(OrderedTasks, WithoutWorkersNothingIsPlanned) {
    WorkerPool pool(0);
    int plans = 0;
    Tasks tasks(&pool, 3, 3, [&](std::size_t) -> Tasks::Job {
        ++plans;
        return [] { return 1; };
    });
    // Nothing is given although the plan would have had a job, so without workers the caller has
    // to do the work itself.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(tasks.Take(i).has_value());
    EXPECT_EQ(plans, 0);
}

TEST(OrderedTasks, AJobsExceptionIsThrownWhenItsItemIsTaken) {
    WorkerPool pool(2);
    Tasks tasks(&pool, 3, 3, [](std::size_t item) -> Tasks::Job {
        return [item]() -> int {
            if (item == 1) throw std::runtime_error("item 1 failed");
            return static_cast<int>(item);
        };
    });
    EXPECT_EQ(tasks.Take(0), 0);
    EXPECT_THROW(
        {
            try {
                tasks.Take(1);
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "item 1 failed");
                // Thrown on so that EXPECT_THROW sees it too; the inner catch is there to compare
                // the text.
                throw;
            }
        },
        std::runtime_error);
    // A failed item does not stop the ones after it.
    EXPECT_EQ(tasks.Take(2), 2);
}

// The one worker is held in the second job. Taking item 5 passes over 2 to
// 4, which then never run, and runs 5 on the taking thread, since no worker
// is free for it; the same for 9 and 11. The held job's result is dropped.
TEST(OrderedTasks, ItemsPassedOverNeverRunAndUnstartedOnesRunOnTheTakingThread) {
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::mutex mutex;
    // A multiset, so that an item run twice would show in the comparison at the end.
    std::multiset<std::size_t> ran;
    std::set<std::thread::id> takingThreads;
    {
        // The block ends the tasks and the pool before ran is read, so that the held job, released
        // last, has entered its item by then.
        WorkerPool pool(1);
        Tasks tasks(&pool, 12, 12, [&](std::size_t item) -> Tasks::Job {
            return [&, item] {
                if (item == 1) {
                    started.set_value();
                    released.wait();
                }
                const std::lock_guard lock(mutex);
                ran.insert(item);
                // Items 0 and 1 are left out: 1 runs on the worker, and 0 may run there too.
                if (item > 1) takingThreads.insert(std::this_thread::get_id());
                return static_cast<int>(item);
            };
        });
        EXPECT_EQ(tasks.Take(0), 0);
        // Without this wait Take(5) might find item 1 not yet begun and pass over it like the
        // others, and it would never run.
        started.get_future().wait();
        EXPECT_EQ(tasks.Take(5), 5);
        EXPECT_EQ(tasks.Take(9), 9);
        EXPECT_EQ(tasks.Take(11), 11);
        // Has to come inside the block, since the held job cannot end before it and the worker is
        // still in it.
        release.set_value();
    }
    EXPECT_EQ(ran, (std::multiset<std::size_t>{0, 1, 5, 9, 11}));
    EXPECT_EQ(takingThreads, (std::set<std::thread::id>{std::this_thread::get_id()}));
}

// A result can hold what must not outlast the run, such as files to remove
// again: a result dropped while its job ran is gone when the tasks are.
TEST(OrderedTasks, AResultDroppedWhileItsJobRanIsGoneWithTheTasks) {
    struct Held {
        std::atomic<bool>& gone;
        // Slow to go, so that nothing waits for it by chance.
        ~Held() {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            gone = true;
        }
    };
    using HeldTasks = OrderedTasks<std::shared_ptr<Held>>;
    // Declared before the pool and the tasks, so it outlives every Held that refers to it.
    std::atomic<bool> gone{false};
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Outside the block on purpose: the result has to be gone when the tasks end, while the pool
    // still lives.
    WorkerPool pool(1);
    {
        HeldTasks tasks(&pool, 3, 2, [&](std::size_t item) -> HeldTasks::Job {
            if (item != 1) return {};
            return [&] {
                started.set_value();
                released.wait();
                return std::make_shared<Held>(gone);
            };
        });
        // Item 0 has no job, but taking it plans item 1 within the look-ahead and so starts the
        // job waited for next.
        EXPECT_FALSE(tasks.Take(0));
        started.get_future().wait();
        EXPECT_FALSE(tasks.Take(2));  // passes over the running job
        release.set_value();
    }
    // Held takes 100 milliseconds to go, so gone would still be false here if the tasks ended
    // without waiting for the running job.
    EXPECT_TRUE(gone);
}

// A job whose memory ran out while another job ran beside it is done again
// at its turn with nothing beside it; so the results are those of one thread.
TEST(OrderedTasks, AJobThatRanOutOfMemoryBesideOthersIsDoneAgainAlone) {
    constexpr int kOutOfMemory = -1;
    WorkerPool pool(2);
    std::atomic<int> running{0};
    std::promise<void> firstEnded;
    std::shared_future<void> firstEndedSeen = firstEnded.get_future().share();
    std::atomic<int> attempts{0};
    // The last argument tells which results mean that memory ran out, for jobs that report this by
    // value instead of throwing.
    Tasks tasks(
        &pool, 2, 2,
        [&](std::size_t item) -> Tasks::Job {
            return [&, item] {
                ++running;
                int result = static_cast<int>(item) + 10;
                if (item == 0) {
                    ++attempts;
                    // The first attempt sees item 1 running beside it.
                    while (attempts == 1 && running < 2) std::this_thread::yield();
                    if (running > 1) result = kOutOfMemory;
                    // Only on the first attempt, since setting a promise twice throws.
                    if (attempts == 1) firstEnded.set_value();
                } else {
                    firstEndedSeen.wait();
                }
                --running;
                return result;
            };
        },
        [](const int& result) { return result == kOutOfMemory; });
    EXPECT_EQ(tasks.Take(0), 10);
    EXPECT_EQ(tasks.Take(1), 11);
    EXPECT_EQ(attempts.load(), 2);
}

TEST(OrderedTasks, AJobThatRunsOutOfMemoryAloneKeepsItsFailure) {
    WorkerPool pool(2);
    // A plain int will do: the attempts come one after the other, and it is read only after Take
    // has ended.
    int attempts = 0;
    Tasks tasks(&pool, 1, 1, [&](std::size_t) -> Tasks::Job {
        return [&]() -> int {
            ++attempts;
            throw std::bad_alloc();
        };
    });
    EXPECT_THROW(tasks.Take(0), std::bad_alloc);
    // A bad_alloc leads to a second attempt even though no other job was planned, and only that
    // one's failure reaches the caller. So a job must bear being run twice.
    EXPECT_EQ(attempts, 2);
}

}  // namespace
}  // namespace kavel
