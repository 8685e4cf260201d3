#pragma once

#include <cstdint>

namespace kavel {

// The rows of a 24-bit RGB picture (three bytes a pixel, as in Picture),
// handed out once each from the top down, a few at a time, so a consumer
// that works down the picture never needs all of it at once.
class RowSource {
public:
    // The most rows NextRows hands out in one call.
    static constexpr int kMostRows = 16;

    virtual ~RowSource() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;

    // Pointers to the next `count` rows, 1 <= count <= kMostRows and no more
    // than are left; they stay good until the next call.
    virtual const std::uint8_t* const* NextRows(int count) = 0;

    // Goes through the rows not handed out and ends the source, so that an
    // error in the data behind the last row used shows as it would have
    // while making the whole picture.
    virtual void Finish() = 0;
};

}  // namespace kavel
