#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include "base/ReusedBlocks.h"

namespace kavel {

// Threads that run jobs in the order they were submitted. The jobs must not
// touch the user interface, the log or anything else the main thread owns;
// they compute into memory and hand their results back.
//
// A pool stands for a run: while it lives, each of its threads and the
// thread that made it keep the large blocks of one image for the next
// (ReusedBlocks), each at most its share of the run's memory budget, and
// the blocks go when the pool does. A pool is destroyed on the thread that
// made it.
class WorkerPool {
public:
    // The threads a long run may use: KAVEL_THREADS when it holds a positive
    // number (tests and benchmarks set it; 1 means the plain one-thread
    // run), otherwise the cores this process may run on.
    static int ThreadCount();
    // Workers for a long run: one a thread, since the main thread mostly
    // waits for them, as many as fit into the process's address space
    // limit; none for a one-thread run, which does all its work itself.
    static int WorkersForRun();

    // The most a thread of a run with `workers` workers keeps between images.
    static std::size_t KeptPerThread(int workers);

    explicit WorkerPool(int workers);
    // Jobs not yet started are dropped; running ones are finished.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int Workers() const { return static_cast<int>(threads_.size()); }
    void Submit(std::function<void()> job);

private:
    void work(std::stop_token stop);

    const std::size_t keep_;
    const ReusedBlocks::Keeping keeping_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::jthread> threads_;
};

}  // namespace kavel
