#pragma once

#include "imaging/Picture.h"
#include "imaging/RowSource.h"

namespace kavel {

// The rows of a picture held in memory, handed out in place.
class PictureRows final : public RowSource {
public:
    explicit PictureRows(const Picture& picture) : picture_(picture) {}

    int Width() const override { return picture_.width(); }
    int Height() const override { return picture_.height(); }
    const std::uint8_t* const* NextRows(int count) override;
    void Finish() override {}

private:
    const Picture& picture_;
    int next_ = 0;
    const std::uint8_t* rows_[kMostRows] = {};
};

}  // namespace kavel
