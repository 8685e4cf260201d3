/*
 * Serves a held picture's rows in order as pointers, without copying pixels.
 */
#include "imaging/PictureRows.h"

namespace kavel {

const std::uint8_t* const* PictureRows::NextRows(int count) {
    for (int i = 0; i < count; ++i) rows_[i] = picture_.row(next_ + i);
    next_ += count;
    return rows_;
}

}  // namespace kavel
