#pragma once

#include <utility>

#include "imaging/Picture.h"
#include "imaging/RowSource.h"

namespace kavel {

// The rows of a picture held in memory, handed out in place: one the caller
// keeps alive, or one given to the source.
class PictureRows final : public RowSource {
public:
    explicit PictureRows(const Picture& picture) : picture_(picture) {}
    explicit PictureRows(Picture&& picture) : owned_(std::move(picture)), picture_(owned_) {}
    PictureRows(const PictureRows&) = delete;
    PictureRows& operator=(const PictureRows&) = delete;

    int Width() const override { return picture_.width(); }
    int Height() const override { return picture_.height(); }
    const std::uint8_t* const* NextRows(int count) override;
    void Finish() override {}

private:
    Picture owned_;
    const Picture& picture_;
    int next_ = 0;
    const std::uint8_t* rows_[kMostRows] = {};
};

}  // namespace kavel
