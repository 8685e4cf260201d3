#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/Colour.h"
#include "base/ReusedAllocator.h"

namespace kavel {

class RowSource;

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;   // exclusive
    int bottom = 0;  // exclusive
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// A 24-bit RGB picture stored top-down, three bytes per pixel (red, green, blue),
// rows packed without padding so a row is width * 3 bytes.
class Picture {
public:
    Picture() = default;
    Picture(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    std::size_t rowBytes() const { return static_cast<std::size_t>(width_) * 3; }

    std::uint8_t* row(int y) { return data_.data() + static_cast<std::size_t>(y) * rowBytes(); }
    const std::uint8_t* row(int y) const { return data_.data() + static_cast<std::size_t>(y) * rowBytes(); }
    std::uint8_t* data() { return data_.data(); }
    const std::uint8_t* data() const { return data_.data(); }

    void resize(int width, int height);
    void fill(Colour colour);
    void fillRect(const Rect& rect, Colour colour);

    // Copies `source` with its top-left corner at (x, y); what falls outside
    // this picture is cropped away.
    void copyFrom(const Picture& source, int x, int y);

    // Nearest-neighbour stretch of the whole `source` into `target`: every
    // target pixel takes the colour of the source pixel under its centre;
    // rows and columns are dropped or repeated, nothing is averaged.
    void drawScaled(const Picture& source, const Rect& target);
    // The same from rows handed out top down; every row of the source is
    // taken, also those no target pixel uses.
    void drawScaled(RowSource& source, const Rect& target);

    bool operator==(const Picture& other) const = default;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t, ReusedAllocator<std::uint8_t>> data_;
};

}  // namespace kavel
