#include "imaging/DecodedRows.h"

#include <algorithm>

namespace kavel {

DecodedRows::DecodedRows(const std::vector<std::uint8_t>& bytes, bool fast) { start(bytes, fast); }

DecodedRows::DecodedRows(std::vector<std::uint8_t>&& bytes, bool fast) : owned_(std::move(bytes)) {
    start(owned_, fast);
    if (jpeg_input_complete(&decompressor_.info())) owned_ = {};
}

void DecodedRows::start(const std::vector<std::uint8_t>& bytes, bool fast) {
    decompressor_.OpenHeader(bytes);
    decompressor_.SetDecodingMode(fast);
    jpeg_decompress_struct& info = decompressor_.info();
    decompressor_.Run([&] { jpeg_start_decompress(&info); });
    width_ = static_cast<int>(info.output_width);
    height_ = static_cast<int>(info.output_height);
    cmyk_ = decompressor_.IsCmyk();
    const std::size_t stride = static_cast<std::size_t>(width_) * 3;
    band_.resize(stride * kMostRows);
    if (cmyk_) cmykRow_.resize(static_cast<std::size_t>(width_) * 4);
    for (int i = 0; i < kMostRows; ++i) rows_[i] = band_.data() + stride * static_cast<std::size_t>(i);
}

// The library hands out at most the rows of one of its own bands per call,
// so it is asked until it has given them all.
void DecodedRows::readInto(int count) {
    jpeg_decompress_struct& info = decompressor_.info();
    bool done = false;
    decompressor_.Run([&] {
        int made = 0;
        while (made < count) {
            if (cmyk_) {
                JSAMPROW row = cmykRow_.data();
                if (jpeg_read_scanlines(&info, &row, 1) == 1)
                    JPEGDecompressor::CmykRowToRgb(cmykRow_.data(), rows_[made++], width_);
            } else {
                made += static_cast<int>(
                    jpeg_read_scanlines(&info, rows_ + made, static_cast<JDIMENSION>(count - made)));
            }
        }
        if (info.output_scanline == info.output_height) {
            jpeg_finish_decompress(&info);
            done = true;
        }
    });
    finished_ = done;
}

int DecodedRows::rowsLeft() const {
    const jpeg_decompress_struct& info = decompressor_.info();
    return finished_ ? 0 : static_cast<int>(info.output_height - info.output_scanline);
}

const std::uint8_t* const* DecodedRows::NextRows(int count) {
    // Asking for rows past the last would wait for rows that never come.
    count = std::min(count, rowsLeft());
    if (count > 0) readInto(count);
    return rows_;
}

void DecodedRows::Finish() {
    while (rowsLeft() > 0) readInto(std::min(kMostRows, rowsLeft()));
}

}  // namespace kavel
