/*
 * Counts the bytes reserved across the process in one atomic total, without a lock. Reserve adds
 * to it while the cap allows, and a Reservation gives its bytes back when it is destroyed or
 * assigned over. Reserve also notes the size it refused, which Full compares with the room left.
 */
#include "base/KeptMemory.h"

#include <atomic>
#include <utility>

#include "base/MemoryBudget.h"
#include "base/WorkerPool.h"

namespace kavel {

namespace {

std::atomic<std::size_t> held{0};
// The size of the last reservation refused since one was granted: while the
// room left is smaller, a result of that size is not worth making.
std::atomic<std::size_t> refused{0};

}  // namespace

KeptMemory::Reservation::~Reservation() { release(); }

// The source is left ungranted with no bytes, so the same bytes are given back once only.
KeptMemory::Reservation::Reservation(Reservation&& other) noexcept
    : bytes_(std::exchange(other.bytes_, 0)), granted_(std::exchange(other.granted_, false)) {}

KeptMemory::Reservation& KeptMemory::Reservation::operator=(Reservation&& other) noexcept {
    if (this != &other) {
        release();
        bytes_ = std::exchange(other.bytes_, 0);
        granted_ = std::exchange(other.granted_, false);
    }
    return *this;
}

void KeptMemory::Reservation::release() {
    if (granted_) held -= bytes_;
    granted_ = false;
    bytes_ = 0;
}

std::size_t KeptMemory::Cap() {
    static const std::size_t cap = CapFor(MemoryBudget::ForThisMachine(WorkerPool::WorkersForRun()));
    return cap;
}

KeptMemory::Reservation KeptMemory::Reserve(std::size_t bytes) {
    Reservation reservation;
    const std::size_t cap = Cap();
    std::size_t now = held.load();
    do {
        // Compared by subtraction so that a huge request cannot wrap: with a cap of 100 and 70
        // held, 30 fits and 31 is refused. A failed exchange reloads now, and the test is made
        // again.
        if (now > cap || bytes > cap - now) {
            refused = bytes;
            return reservation;
        }
    } while (!held.compare_exchange_weak(now, now + bytes));
    refused = 0;
    reservation.bytes_ = bytes;
    reservation.granted_ = true;
    return reservation;
}

bool KeptMemory::Full() {
    const std::size_t now = held.load();
    return now >= Cap() || Cap() - now < refused.load();
}

std::size_t KeptMemory::Held() { return held.load(); }

}  // namespace kavel
