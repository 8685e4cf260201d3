#pragma once

#include <cstddef>

namespace kavel {

// Memory that results made for later may fill across the process, such as
// the scaled originals a scan keeps for the save run: a reservation is
// granted only while all of them stay within the cap. Beyond it nothing
// more is kept, and the work is done again when it is needed.
//
// What is kept stays while the run's jobs fill their memory budget beside
// it, so the cap is a small share of that budget: a machine with little
// memory keeps little, and the peak of a large run stays near that of a
// small one.
class KeptMemory {
public:
    static constexpr std::size_t kShareOfBudget = 16;

    // The cap beside a run whose jobs may hold `budget` bytes.
    static std::size_t CapFor(std::size_t budget) { return budget / kShareOfBudget; }
    // The cap of this process, beside the budget of a run on this machine.
    static std::size_t Cap();

    class Reservation {
    public:
        Reservation() = default;
        ~Reservation();
        Reservation(Reservation&& other) noexcept;
        Reservation& operator=(Reservation&& other) noexcept;
        Reservation(const Reservation&) = delete;
        Reservation& operator=(const Reservation&) = delete;

        bool Granted() const { return granted_; }

    private:
        friend class KeptMemory;
        void release();

        std::size_t bytes_ = 0;
        bool granted_ = false;
    };

    // The bytes reserved, or a reservation not granted when they would take
    // the total above the cap.
    static Reservation Reserve(std::size_t bytes);
    // True when nothing more fits: the cap is reached, or the room left is
    // smaller than the last reservation refused since one was granted, so
    // that work whose result could not be kept is not begun.
    static bool Full();
    static std::size_t Held();
};

}  // namespace kavel
