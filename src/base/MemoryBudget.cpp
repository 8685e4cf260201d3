#include "base/MemoryBudget.h"

#include <algorithm>

#include <unistd.h>

namespace kavel {

std::size_t MemoryBudget::ForThisMachine() {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    const std::size_t physical =
        pages > 0 && pageSize > 0 ? static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize) : 0;
    return std::clamp(physical / 4, 256 * kMiB, 1024 * kMiB);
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
    waiting_.insert(place);
    changed_.wait(lock, [&] {
        const bool first = *waiting_.begin() == place;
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
