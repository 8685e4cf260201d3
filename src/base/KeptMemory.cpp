#include "base/KeptMemory.h"

#include <atomic>
#include <utility>

namespace kavel {

namespace {

std::atomic<std::size_t> held{0};

}  // namespace

KeptMemory::Reservation::~Reservation() { release(); }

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

KeptMemory::Reservation KeptMemory::Reserve(std::size_t bytes) {
    Reservation reservation;
    std::size_t now = held.load();
    do {
        if (bytes > kCap - now) return reservation;
    } while (!held.compare_exchange_weak(now, now + bytes));
    reservation.bytes_ = bytes;
    reservation.granted_ = true;
    return reservation;
}

bool KeptMemory::Full() { return held.load() >= kCap; }

std::size_t KeptMemory::Held() { return held.load(); }

}  // namespace kavel
