#pragma once

#include <array>
#include <string>

namespace kavel {

// The stored bytes of one Exif date entry's value and the 1-based position in
// the Exif segment they lie at; position 0 for an entry the block does not
// have.
struct StoredDate {
    int Pos = 0;
    std::string Bytes;
};

// DateTime, DateTimeOriginal and DateTimeDigitized, in that order.
using StoredDates = std::array<StoredDate, 3>;

}  // namespace kavel
