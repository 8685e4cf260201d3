#include "imaging/ScanlineBand.h"

#include "imaging/JPEGDecompressor.h"

namespace kavel {

ScanlineBand::ScanlineBand(int width, bool cmyk) : width_(width), cmyk_(cmyk) {
    const std::size_t stride = static_cast<std::size_t>(width_) * 3;
    band_.resize(stride * RowSource::kMostRows);
    if (cmyk_) cmykRow_.resize(static_cast<std::size_t>(width_) * 4);
    for (int i = 0; i < RowSource::kMostRows; ++i) rows_[i] = band_.data() + stride * static_cast<std::size_t>(i);
}

// The library hands out at most the rows of one of its own bands per call,
// so it is asked until it has given them all.
void ScanlineBand::Read(jpeg_decompress_struct& info, int count) {
    int made = 0;
    while (made < count) {
        if (cmyk_) {
            JSAMPROW row = cmykRow_.data();
            if (jpeg_read_scanlines(&info, &row, 1) == 1)
                JPEGDecompressor::CmykRowToRgb(cmykRow_.data(), rows_[made++], width_);
        } else {
            made += static_cast<int>(jpeg_read_scanlines(&info, rows_ + made, static_cast<JDIMENSION>(count - made)));
        }
    }
}

}  // namespace kavel
