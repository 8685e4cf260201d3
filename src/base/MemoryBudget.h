#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <set>

namespace kavel {

class MemoryLimits;

// Bytes that the jobs of a run may hold at once for their full-size
// pictures and decoder buffers. A job waits for its share before it decodes;
// shares are granted in the order of the jobs' places in the run, so a large
// photo is not overtaken for ever by the small ones after it. A share larger
// than the whole budget is granted once nothing else is held: that job then
// runs alone.
class MemoryBudget {
public:
    // Bytes a run with `workers` threads may fill with pictures: a quarter
    // of the physical memory, at most 1 GiB, at least 256 MiB; where a
    // control group or a resource limit allows less, at most a quarter of
    // the room it leaves the process.
    static std::size_t ForThisMachine(int workers);
    static std::size_t For(const MemoryLimits& limits, int workers);

    explicit MemoryBudget(std::size_t bytes) : limit_(bytes) {}
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    // A share held until the object goes.
    class Share {
    public:
        Share(MemoryBudget& budget, std::size_t place, std::size_t bytes);
        ~Share();
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;

    private:
        MemoryBudget& budget_;
        std::size_t bytes_;
    };

    std::size_t Limit() const { return limit_; }
    // The most held at once so far.
    std::size_t Peak() const;

private:
    void acquire(std::size_t place, std::size_t bytes);
    void release(std::size_t bytes);

    const std::size_t limit_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::set<std::size_t> waiting_;
    std::size_t held_ = 0;
    std::size_t peak_ = 0;
};

}  // namespace kavel
