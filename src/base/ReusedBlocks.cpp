#include "base/ReusedBlocks.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <limits>
#include <new>
#include <vector>

namespace kavel {

namespace {

// Every block starts with its capacity, one alignment unit before the bytes
// handed out, so that a block given back tells its own size.
constexpr std::size_t kHeader = ReusedBlocks::kAlignment;

// A thread keeps few blocks: a decode takes one per colour component.
constexpr std::size_t kMostKept = 8;

std::atomic<std::size_t> keptInProcess{0};

std::size_t& capacityOf(void* block) { return *reinterpret_cast<std::size_t*>(static_cast<std::byte*>(block) - kHeader); }

// A new block is made a little larger than asked, up to the next of four
// steps between powers of two, so that the next image, a little larger,
// still fits; pages that are never touched take no memory.
std::size_t roundedUp(std::size_t bytes) {
    if (bytes <= kHeader) return kHeader;
    const int top = std::bit_width(bytes - 1) - 1;
    const std::size_t step = top >= 2 ? std::size_t{1} << (top - 2) : 1;
    return (bytes + step - 1) / step * step;
}

void* allocate(std::size_t wanted) {
    if (wanted > std::numeric_limits<std::size_t>::max() / 2) throw std::bad_alloc();
    const std::size_t bytes = roundedUp(wanted);
    auto* start = static_cast<std::byte*>(::operator new(kHeader + bytes, std::align_val_t{kHeader}));
    void* block = start + kHeader;
    capacityOf(block) = bytes;
    return block;
}

void release(void* block) { ::operator delete(static_cast<std::byte*>(block) - kHeader, std::align_val_t{kHeader}); }

class Shelf {
public:
    ~Shelf() { clear(); }

    // The room reserved here keeps give from allocating.
    void open(std::size_t cap) {
        if (depth_ == 0) {
            blocks_.reserve(kMostKept + 1);
            cap_ = cap;
        }
        ++depth_;
    }

    void close() {
        if (--depth_ == 0) clear();
    }

    void* take(std::size_t bytes) {
        auto fit = blocks_.end();
        for (auto it = blocks_.begin(); it != blocks_.end(); ++it)
            if (capacityOf(*it) >= bytes && (fit == blocks_.end() || capacityOf(*it) < capacityOf(*fit))) fit = it;
        if (fit == blocks_.end()) return allocate(bytes);
        void* block = *fit;
        blocks_.erase(fit);
        forget(capacityOf(block));
        return block;
    }

    void give(void* block) noexcept {
        const std::size_t bytes = capacityOf(block);
        if (depth_ == 0 || bytes > cap_) {
            release(block);
            return;
        }
        blocks_.push_back(block);
        kept_ += bytes;
        keptInProcess += bytes;
        while (kept_ > cap_ || blocks_.size() > kMostKept) dropSmallest();
    }

    std::size_t kept() const { return kept_; }

private:
    void forget(std::size_t bytes) {
        kept_ -= bytes;
        keptInProcess -= bytes;
    }

    // The large blocks save the most faults.
    void dropSmallest() {
        const auto smallest = std::min_element(blocks_.begin(), blocks_.end(), [](void* a, void* b) {
            return capacityOf(a) < capacityOf(b);
        });
        void* block = *smallest;
        blocks_.erase(smallest);
        forget(capacityOf(block));
        release(block);
    }

    void clear() {
        while (!blocks_.empty()) dropSmallest();
    }

    std::vector<void*> blocks_;
    std::size_t kept_ = 0;
    std::size_t cap_ = 0;
    int depth_ = 0;
};

thread_local Shelf shelf;

}  // namespace

void* ReusedBlocks::Take(std::size_t bytes) { return shelf.take(bytes); }

void ReusedBlocks::Give(void* block) noexcept {
    if (block != nullptr) shelf.give(block);
}

std::size_t ReusedBlocks::Capacity(const void* block) noexcept { return capacityOf(const_cast<void*>(block)); }

std::size_t ReusedBlocks::KeptHere() noexcept { return shelf.kept(); }

std::size_t ReusedBlocks::KeptInProcess() noexcept { return keptInProcess.load(); }

ReusedBlocks::Keeping::Keeping(std::size_t cap) { shelf.open(cap); }

ReusedBlocks::Keeping::~Keeping() { shelf.close(); }

}  // namespace kavel
