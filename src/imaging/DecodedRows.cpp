#include "imaging/DecodedRows.h"

#include <algorithm>

#include "base/RegularFile.h"

namespace kavel {

DecodedRows::DecodedRows(const std::vector<std::uint8_t>& bytes, bool fast) {
    decompressor_.OpenHeader(bytes);
    readHeader(fast);
}

DecodedRows::DecodedRows(const std::string& path, bool fast) : file_(std::make_unique<RegularFile>(path)) {
    decompressor_.OpenHeader(*file_);
    readHeader(fast);
}

DecodedRows::~DecodedRows() = default;

void DecodedRows::readHeader(bool fast) {
    decompressor_.SetDecodingMode(fast);
    const jpeg_decompress_struct& info = decompressor_.info();
    // Decoding at full size, the picture has the frame's size.
    width_ = static_cast<int>(info.image_width);
    height_ = static_cast<int>(info.image_height);
    cmyk_ = decompressor_.IsCmyk();
}

void DecodedRows::start() {
    jpeg_decompress_struct& info = decompressor_.info();
    decompressor_.Run([&] { jpeg_start_decompress(&info); });
    started_ = true;
    const std::size_t stride = static_cast<std::size_t>(width_) * 3;
    band_.resize(stride * kMostRows);
    if (cmyk_) cmykRow_.resize(static_cast<std::size_t>(width_) * 4);
    for (int i = 0; i < kMostRows; ++i) rows_[i] = band_.data() + stride * static_cast<std::size_t>(i);
}

int DecodedRows::rowsLeft() const {
    if (finished_) return 0;
    if (!started_) return height_;
    const jpeg_decompress_struct& info = decompressor_.info();
    return static_cast<int>(info.output_height - info.output_scanline);
}

// The library hands out at most the rows of one of its own bands per call,
// so it is asked until it has given them all.
void DecodedRows::readInto(int count) {
    if (!started_) start();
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
