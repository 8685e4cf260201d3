#pragma once

#include <cstdint>
#include <vector>

#include "imaging/JPEGLibraryObject.h"

namespace kavel {

// A decompressor with our error handling, our limits on frame size and
// scan count, and the two decoding modes of the program.
class JPEGDecompressor : public JPEGLibraryObject<jpeg_decompress_struct> {
public:
    JPEGDecompressor();

    // Points the decompressor at the bytes, which must outlive it, and reads
    // everything up to the first scan. Frames above 400 megapixels are
    // refused as EJPEG before anything of their size is allocated.
    void OpenHeader(const std::vector<std::uint8_t>& bytes);

    // The fast mode of previews or the default mode, full size, RGB output
    // (grey files come out with equal red, green and blue) or CMYK.
    void SetDecodingMode(bool fast);

    bool IsCmyk() const;

    // CMYK JPEG files commonly store their components inverted, as Adobe's
    // programs write them; this is the conversion for that form.
    static void CmykRowToRgb(const std::uint8_t* cmyk, std::uint8_t* rgb, int width);

private:
    jpeg_progress_mgr progress_{};
};

}  // namespace kavel
