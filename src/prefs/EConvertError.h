#pragma once

#include <stdexcept>

namespace kavel {

// A text that should hold a number does not, for example a colour pair that
// is not hexadecimal. Raised to the operation that needed the value.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace kavel
