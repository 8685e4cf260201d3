/*
 * Runs submitted jobs on a fixed set of threads that take them from one queue, guarded by a mutex,
 * in the order of submission. Each worker holds a keeping scope for its whole life, so large
 * blocks freed by one job can serve the next on that thread. Destruction drops the jobs not yet
 * begun and waits for those running.
 */
#include "base/WorkerPool.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include <sched.h>

#include "base/MemoryBudget.h"
#include "base/MemoryLimits.h"

namespace kavel {

namespace {

int coresOfThisProcess() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
    return std::max(CPU_COUNT(&cores), 1);
}

}  // namespace

int WorkerPool::ThreadCount() {
    if (const char* forced = std::getenv("KAVEL_THREADS")) {
        char* end = nullptr;
        const long value = std::strtol(forced, &end, 10);
        // The whole text must be a number from 1 to 1024; "8" is taken, while "8x", "0" and "2000"
        // fall back to the core count.
        if (end != forced && *end == '\0' && value > 0 && value <= 1024) return static_cast<int>(value);
    }
    return coresOfThisProcess();
}

int WorkerPool::WorkersForRun() {
    const int threads = ThreadCount();
    if (threads <= 1) return 0;
    // Under an address space limit every thread's stack and malloc arena
    // take their share of it before any work is done.
    return MemoryLimits::OfThisProcess().WorkersThatFit(threads);
}

std::size_t WorkerPool::KeptPerThread(int workers) {
    // The workers and the thread that takes their results.
    const int threads = std::max(workers, 0) + 1;
    // With 3 workers each of the 4 threads may keep a quarter of the budget.
    return MemoryBudget::ForThisMachine(workers) / static_cast<std::size_t>(threads);
}

WorkerPool::WorkerPool(int workers) : keep_(KeptPerThread(workers)), keeping_(keep_) {
    threads_.reserve(static_cast<std::size_t>(std::max(workers, 0)));
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this](std::stop_token stop) { work(stop); });
}

WorkerPool::~WorkerPool() {
    {
        const std::lock_guard lock(mutex_);
        // The queue is emptied before the stop request, because a stopped worker still takes jobs
        // while there are some.
        jobs_.clear();
    }
    for (std::jthread& thread : threads_) thread.request_stop();
    // The jthreads join as they go.
}

void WorkerPool::Submit(std::function<void()> job) {
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void WorkerPool::work(std::stop_token stop) {
    const ReusedBlocks::Keeping keeping(keep_);
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            // False comes back only when a stop is requested and the queue is empty.
            if (!wake_.wait(lock, stop, [this] { return !jobs_.empty(); })) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // The lock is released by now, so jobs run in parallel and may submit more; an exception
        // leaving a job would end the process.
        job();
    }
}

}  // namespace kavel
