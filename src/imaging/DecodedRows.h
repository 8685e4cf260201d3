#pragma once

#include <cstdint>
#include <vector>

#include "imaging/JPEGDecompressor.h"
#include "imaging/RowSource.h"

namespace kavel {

// The rows of a JPEG file's picture as the decoder makes them: only a band
// of rows is held at a time (and, for a progressive file, the library's
// buffer of coefficients). The pixels are those of decoding the whole
// picture in the same mode. Errors of the data are thrown as EJPEG from the
// constructor or the call that reaches them.
class DecodedRows final : public RowSource {
public:
    // The bytes must outlive the source.
    DecodedRows(const std::vector<std::uint8_t>& bytes, bool fast);
    // The bytes given to the source go as soon as the decoder has read them
    // all, which for a progressive file is before the first row.
    DecodedRows(std::vector<std::uint8_t>&& bytes, bool fast);

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    const std::uint8_t* const* NextRows(int count) override;
    void Finish() override;

private:
    void start(const std::vector<std::uint8_t>& bytes, bool fast);
    int rowsLeft() const;
    void readInto(int count);

    std::vector<std::uint8_t> owned_;
    JPEGDecompressor decompressor_;
    int width_ = 0;
    int height_ = 0;
    bool cmyk_ = false;
    bool finished_ = false;
    std::vector<std::uint8_t> band_;
    std::vector<std::uint8_t> cmykRow_;
    std::uint8_t* rows_[kMostRows] = {};
};

}  // namespace kavel
