/*
 * Hands out a JPEG picture's rows in bands, decoding them as they are asked for. The constructors
 * read the header, and start runs once, on the first read of at least one row. Later reads go
 * through readInto, which uses the same band again and finishes the decompressor after the last
 * row.
 */
#include "imaging/DecodedRows.h"

#include <algorithm>

#include "base/RegularFile.h"

namespace kavel {

DecodedRows::DecodedRows(const std::vector<std::uint8_t>& bytes, bool fast) {
    decompressor_.OpenHeader(bytes);
    readHeader(fast);
}

// file_ is declared before decompressor_, so the file is opened first and closed only after the
// decompressor that reads from it is gone.
DecodedRows::DecodedRows(const std::string& path, bool fast) : file_(std::make_unique<RegularFile>(path)) {
    decompressor_.OpenHeader(*file_);
    readHeader(fast);
}

DecodedRows::~DecodedRows() = default;

void DecodedRows::readHeader(bool fast) {
    decompressor_.ReuseThreadMemory();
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
    band_.emplace(width_, cmyk_);
    rows_ = band_->Rows();
}

// The library sets output_height when decoding starts, so until then the header's height stands
// in.
int DecodedRows::rowsLeft() const {
    if (finished_) return 0;
    if (!started_) return height_;
    const jpeg_decompress_struct& info = decompressor_.info();
    return static_cast<int>(info.output_height - info.output_scanline);
}

void DecodedRows::readInto(int count) {
    if (!started_) start();
    jpeg_decompress_struct& info = decompressor_.info();
    bool done = false;
    decompressor_.Run([&] {
        band_->Read(info, count);
        if (info.output_scanline == info.output_height) {
            jpeg_finish_decompress(&info);
            done = true;
        }
    });
    finished_ = done;
}

// The result is null when no row has been read yet and count is zero or less.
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
