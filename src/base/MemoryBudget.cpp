/*
 * Sizes the budget of a run and hands out shares of it under one mutex. A Share blocks in its
 * constructor until its bytes are granted and returns them in its destructor, and both wake the
 * waiting jobs.
 */
#include "base/MemoryBudget.h"

#include <algorithm>
#include <cstdint>

#include "base/MemoryLimits.h"

namespace kavel {

std::size_t MemoryBudget::ForThisMachine(int workers) { return For(MemoryLimits::OfThisProcess(), workers); }

std::size_t MemoryBudget::For(const MemoryLimits& limits, int workers) {
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    // 2 GiB of memory gives 512 MiB; 512 MiB, or an unknown size of 0, gives the floor of 256 MiB.
    const std::uint64_t machine = std::clamp(limits.Physical / 4, 256 * kMiB, 1024 * kMiB);
    if (!limits.Bound()) return static_cast<std::size_t>(machine);
    // Under a limit the floor would be more than there is; a job larger than
    // the budget still runs, alone.
    return static_cast<std::size_t>(std::min(machine, limits.Room(workers) / 4));
}

MemoryBudget::Share::Share(MemoryBudget& budget, std::size_t place, std::size_t bytes)
    : budget_(budget), bytes_(bytes) {
    budget_.acquire(place, bytes_);
}

MemoryBudget::Share::~Share() { budget_.release(bytes_); }

std::size_t MemoryBudget::Peak() const {
    const std::lock_guard lock(mutex_);
    return peak_;
}

void MemoryBudget::acquire(std::size_t place, std::size_t bytes) {
    std::unique_lock lock(mutex_);
    // Jobs waiting at the same time need different places, since the set holds each place once.
    waiting_.insert(place);
    changed_.wait(lock, [&] {
        const bool first = *waiting_.begin() == place;
        // An oversized share may push held_ above the limit; std::min then makes the room zero
        // instead of letting it wrap.
        return first && (held_ == 0 || bytes <= limit_ - std::min(held_, limit_));
    });
    waiting_.erase(place);
    held_ += bytes;
    peak_ = std::max(peak_, held_);
    lock.unlock();
    // The next in line may fit as well.
    changed_.notify_all();
}

void MemoryBudget::release(std::size_t bytes) {
    {
        const std::lock_guard lock(mutex_);
        held_ -= bytes;
    }
    changed_.notify_all();
}

}  // namespace kavel
