#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace kavel {

// A read or write that would reach outside the block it works on. Carries the
// 1-based position that was asked for.
class EByteRange : public std::out_of_range {
public:
    EByteRange(std::int64_t position, std::int64_t count)
        : std::out_of_range("access of " + std::to_string(count) + " bytes at position " +
                            std::to_string(position) + " lies outside the block"),
          position_(position) {}

    std::int64_t position() const { return position_; }

private:
    std::int64_t position_;
};

}  // namespace kavel
