/*
 * Overrides one environment variable while an object lives: both constructors save the old value
 * before changing it, and the destructor writes it back or unsets it.
 */
#include "support/ForcedThreads.h"

#include <cstdlib>

namespace kavel::test {

namespace {

constexpr const char* kVariable = "KAVEL_THREADS";

// Returns a copy, because a later setenv may invalidate the pointer from getenv.
std::optional<std::string> current() {
    const char* value = std::getenv(kVariable);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace

ForcedThreads::ForcedThreads(int threads) : previous_(current()) {
    setenv(kVariable, std::to_string(threads).c_str(), 1);
}

ForcedThreads::ForcedThreads() : previous_(current()) { unsetenv(kVariable); }

ForcedThreads::~ForcedThreads() {
    if (previous_)
        setenv(kVariable, previous_->c_str(), 1);
    else
        unsetenv(kVariable);
}

}  // namespace kavel::test
