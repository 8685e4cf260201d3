/*
 * Prepares one row source for the shown picture, to which the class's row methods forward. Both
 * constructors fill image_ and leave the choice to start: rows decoded from turned blocks, or rows
 * of pixels turned in memory. Only the second way fills turned_, and TurnedBeforeDecoding relies
 * on that.
 */
#include "imaging/UprightRows.h"

#include <optional>

#include "imaging/EJPEG.h"
#include "imaging/LosslessTransform.h"
#include "imaging/PictureRows.h"
#include "imaging/UprightPicture.h"

namespace kavel {

// Data the transform refuses is left to the decode, which shows what it can
// of it.
std::optional<TJPEGImage> UprightRows::WholeTurn(const TJPEGImage& image, int orientation) {
    const LosslessTransform transform = TransformForOrientation(orientation);
    if (RefusalOf(image, transform) != TransformRefusal::None) return std::nullopt;
    // The transform works on a copy, so the caller's image stays as it was when the result is
    // dropped.
    TJPEGImage turned = image;
    try {
        ApplyLosslessTransform(turned, transform);
    } catch (const EJPEG&) {
        return std::nullopt;
    }
    const PixelSize whole = UprightSize({image.Width(), image.Height()}, orientation);
    // A trimmed result is rejected: 4003 x 3000 with value 6 must give 3000 x 4003, not 3000 x
    // 4000.
    if (PixelSize{turned.Width(), turned.Height()} != whole) return std::nullopt;
    return turned;
}

UprightRows::UprightRows(const std::string& path, bool fast, int orientation) {
    image_.LoadJpegFile(path);
    start(fast, orientation);
}

UprightRows::UprightRows(const TJPEGImage& image, bool fast, int orientation) : image_(image) {
    start(fast, orientation);
}

std::size_t UprightRows::MostBytes(const JPEGDecompressor& header) {
    // Two pictures of three bytes a pixel: 4000 x 3000 gives 72,000,000.
    return 2 * 3 * static_cast<std::size_t>(header.info().image_width) * header.info().image_height;
}

void UprightRows::start(bool fast, int orientation) {
    if (std::optional<TJPEGImage> turned = WholeTurn(image_, orientation)) {
        image_ = std::move(*turned);
        image_.SetFastDecode(fast);
        rows_ = image_.Rows();
        return;
    }
    // Set before Pixels() is asked for, so that the decoding follows the mode.
    image_.SetFastDecode(fast);
    turned_ = UprightPicture(image_.Pixels(), orientation);
    image_ = TJPEGImage();
    rows_ = std::make_unique<PictureRows>(turned_);
}

}  // namespace kavel
