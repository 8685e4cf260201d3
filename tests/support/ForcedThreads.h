#pragma once

#include <optional>
#include <string>

namespace kavel::test {

// Sets KAVEL_THREADS for the object's life and puts back what was there.
class ForcedThreads {
public:
    explicit ForcedThreads(int threads);
    // Takes KAVEL_THREADS away, so the runs use every core.
    ForcedThreads();
    ~ForcedThreads();
    ForcedThreads(const ForcedThreads&) = delete;
    ForcedThreads& operator=(const ForcedThreads&) = delete;

private:
    std::optional<std::string> previous_;
};

}  // namespace kavel::test
