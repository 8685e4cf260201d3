#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "imaging/RowSource.h"

namespace kavel {

// The band of 24-bit rows a decoder's output is read into, a CMYK file's
// rows converted on the way.
class ScanlineBand {
public:
    ScanlineBand(int width, bool cmyk);
    ScanlineBand(const ScanlineBand&) = delete;
    ScanlineBand& operator=(const ScanlineBand&) = delete;

    // Reads the next count rows (at most RowSource::kMostRows) of the output
    // pass into the band. Call within a step of the decompressor.
    void Read(jpeg_decompress_struct& info, int count);

    const std::uint8_t* const* Rows() const { return rows_; }

private:
    int width_;
    bool cmyk_;
    std::vector<std::uint8_t> band_;
    std::vector<std::uint8_t> cmykRow_;
    std::uint8_t* rows_[RowSource::kMostRows] = {};
};

}  // namespace kavel
