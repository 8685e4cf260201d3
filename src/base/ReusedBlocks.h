#pragma once

#include <cstddef>

namespace kavel {

// Large blocks of memory that a thread keeps between the images of a run,
// so that the next image of a like size finds its pages already mapped
// instead of faulting in and zeroing fresh ones. Blocks are kept only while
// a Keeping scope stands on the thread, up to the scope's cap; outside one
// a block given back is freed at once.
class ReusedBlocks {
public:
    // Blocks start at this alignment, enough for any pixel or coefficient.
    static constexpr std::size_t kAlignment = 64;

    // A block of at least `bytes`: the smallest kept one that is large
    // enough, otherwise a new one. Its contents are whatever was there.
    // Throws std::bad_alloc.
    static void* Take(std::size_t bytes);
    // Gives back a block from Take (on any thread); nullptr is ignored.
    static void Give(void* block) noexcept;
    // The bytes a block from Take holds, at least those asked for.
    static std::size_t Capacity(const void* block) noexcept;

    // The bytes kept by this thread, and by all threads together.
    static std::size_t KeptHere() noexcept;
    static std::size_t KeptInProcess() noexcept;

    // While it stands, this thread keeps the blocks it is given back, at
    // most `cap` bytes of them, the smallest going first. Scopes
    // may nest; the outermost sets the cap, and its end frees every kept
    // block. A scope ends on the thread that made it.
    class Keeping {
    public:
        explicit Keeping(std::size_t cap);
        ~Keeping();
        Keeping(const Keeping&) = delete;
        Keeping& operator=(const Keeping&) = delete;
    };
};

}  // namespace kavel
