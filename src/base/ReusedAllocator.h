#pragma once

#include <cstddef>
#include <new>

#include "base/ReusedBlocks.h"

namespace kavel {

// An allocator for containers of pixels that takes large allocations from
// the blocks this thread keeps between images (ReusedBlocks) and small
// ones from the heap as usual.
template <class T>
class ReusedAllocator {
public:
    using value_type = T;
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

    // Below this the heap reuses its memory well by itself.
    static constexpr std::size_t kSmallest = std::size_t{256} << 10;

    ReusedAllocator() = default;
    template <class U>
    ReusedAllocator(const ReusedAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        const std::size_t bytes = count * sizeof(T);
        if (bytes < kSmallest) return static_cast<T*>(::operator new(bytes));
        return static_cast<T*>(ReusedBlocks::Take(bytes));
    }

    void deallocate(T* start, std::size_t count) noexcept {
        if (count * sizeof(T) < kSmallest)
            ::operator delete(start);
        else
            ReusedBlocks::Give(start);
    }

    template <class U>
    bool operator==(const ReusedAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace kavel
