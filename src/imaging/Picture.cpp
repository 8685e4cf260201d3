/*
 * Allocates, fills, copies and stretches packed RGB pictures. Drawing is first cut to the
 * picture's bounds by intersect, so the pixel loops need no checks of their own. Stretching a held
 * picture wraps it in PictureRows and takes the same path as any other row source, whose rows come
 * once and in order; the row loop therefore only moves forward.
 */
#include "imaging/Picture.h"

#include "imaging/PictureRows.h"

#include <algorithm>
#include <stdexcept>

namespace kavel {

namespace {

// Rectangles that do not overlap give one of zero width or height, not a negative one.
Rect intersect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// Index of the source sample under the centre of target sample `t`.
int centreSample(int t, int targetLength, int sourceLength) {
    // Doubling keeps the half-pixel centre in whole numbers: 10 samples onto 4 give 10/8 = 1, 30/8
    // = 3, 50/8 = 6 and 70/8 = 8. For t below targetLength the result stays below sourceLength.
    const long long numerator = (2LL * t + 1) * sourceLength;
    return static_cast<int>(numerator / (2LL * targetLength));
}

}  // namespace

Picture::Picture(int width, int height) { resize(width, height); }

void Picture::resize(int width, int height) {
    if (width < 0 || height < 0) throw std::invalid_argument("negative picture size");
    width_ = width;
    height_ = height;
    // Old pixels are not kept: every byte becomes 0, which is black.
    data_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0);
}

void Picture::fill(Colour colour) { fillRect(Rect{0, 0, width_, height_}, colour); }

void Picture::fillRect(const Rect& rect, Colour colour) {
    const Rect r = intersect(rect, Rect{0, 0, width_, height_});
    // Colour holds red in its lowest byte.
    const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(colour & 0xFF),
                                 static_cast<std::uint8_t>((colour >> 8) & 0xFF),
                                 static_cast<std::uint8_t>((colour >> 16) & 0xFF)};
    for (int y = r.top; y < r.bottom; ++y) {
        std::uint8_t* p = row(y) + static_cast<std::size_t>(r.left) * 3;
        for (int x = r.left; x < r.right; ++x, p += 3) std::copy(rgb, rgb + 3, p);
    }
}

void Picture::copyFrom(const Picture& source, int x, int y) {
    const Rect r = intersect(Rect{x, y, x + source.width(), y + source.height()},
                             Rect{0, 0, width_, height_});
    if (r.width() == 0 || r.height() == 0) return;
    for (int ty = r.top; ty < r.bottom; ++ty) {
        // With x = -5, r.left is at least 0, so copying starts at source column 5 or later.
        const std::uint8_t* from = source.row(ty - y) + static_cast<std::size_t>(r.left - x) * 3;
        std::copy(from, from + static_cast<std::size_t>(r.width()) * 3,
                  row(ty) + static_cast<std::size_t>(r.left) * 3);
    }
}

void Picture::drawScaled(const Picture& source, const Rect& target) {
    PictureRows rows(source);
    drawScaled(rows, target);
}

void Picture::drawScaled(RowSource& source, const Rect& target) {
    const int sourceWidth = source.Width();
    const int sourceHeight = source.Height();
    if (sourceWidth == 0 || sourceHeight == 0 || target.width() <= 0 || target.height() <= 0) {
        source.Finish();
        return;
    }
    const Rect visible = intersect(target, Rect{0, 0, width_, height_});
    std::vector<int> sourceColumn(static_cast<std::size_t>(std::max(visible.width(), 0)));
    // Columns are worked out once, relative to the target and not to its visible part, so clipping
    // does not change the scale.
    for (int x = visible.left; x < visible.right; ++x)
        sourceColumn[static_cast<std::size_t>(x - visible.left)] =
            centreSample(x - target.left, target.width(), sourceWidth);
    // Source rows come in order and target rows take them in order, each one
    // or more times or not at all.
    int nextRow = 0;
    // Stays set between target rows: when the next one wants the same source row, nothing is
    // fetched and this pointer is used again.
    const std::uint8_t* from = nullptr;
    for (int y = visible.top; y < visible.bottom; ++y) {
        const int wanted = centreSample(y - target.top, target.height(), sourceHeight);
        while (nextRow <= wanted) {
            // With nextRow 3 and wanted 7, five rows are taken and the last pointer is kept.
            const int count = std::min(RowSource::kMostRows, wanted + 1 - nextRow);
            from = source.NextRows(count)[count - 1];
            nextRow += count;
        }
        std::uint8_t* to = row(y) + static_cast<std::size_t>(visible.left) * 3;
        for (int sx : sourceColumn) {
            const std::uint8_t* p = from + static_cast<std::size_t>(sx) * 3;
            to[0] = p[0];
            to[1] = p[1];
            to[2] = p[2];
            to += 3;
        }
    }
    source.Finish();
}

}  // namespace kavel
