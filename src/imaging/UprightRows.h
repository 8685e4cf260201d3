#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "imaging/JPEGDecompressor.h"
#include "imaging/JPEGImage.h"
#include "imaging/Picture.h"
#include "imaging/RowSource.h"

namespace kavel {

// The rows of a JPEG file's picture as a viewer shows it by an Exif
// orientation value, decoded in the fast or the default mode. Where the
// lossless transform of the file's blocks gives the whole shown picture, the
// blocks are turned before decoding, so the rows are exactly those of the
// file turned by that transform beforehand; where it would cut partial edge
// blocks, the whole picture is decoded and its pixels are turned.
class UprightRows final : public RowSource {
public:
    UprightRows(const std::string& path, bool fast, int orientation);
    // From the bytes an image holds, which it need not hold any longer.
    UprightRows(const TJPEGImage& image, bool fast, int orientation);

    int Width() const override { return rows_->Width(); }
    int Height() const override { return rows_->Height(); }
    const std::uint8_t* const* NextRows(int count) override { return rows_->NextRows(count); }
    void Finish() override { rows_->Finish(); }

    // The image with its blocks turned upright by the lossless transform,
    // when that gives the whole shown picture; nothing when it would cut
    // partial edge blocks or the codec refuses the data.
    static std::optional<TJPEGImage> WholeTurn(const TJPEGImage& image, int orientation);

    // The most memory the rows of a file with that header take besides the
    // file's bytes: the decoded picture and its turned copy.
    static std::size_t MostBytes(const JPEGDecompressor& header);

    // True when the blocks were turned before decoding.
    bool TurnedBeforeDecoding() const { return turned_.empty(); }

private:
    void start(bool fast, int orientation);

    TJPEGImage image_;
    Picture turned_;
    std::unique_ptr<RowSource> rows_;
};

}  // namespace kavel
