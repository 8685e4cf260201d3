/*
 * Makes the upright copy by turning the blocks where UprightRows::WholeTurn can, and otherwise by
 * turning the decoded pixels for a new encoding.
 */
#include "imaging/UprightCopy.h"

#include <optional>

#include "base/LogMessage.h"
#include "i18n/FormatText.h"
#include "i18n/Translate.h"
#include "imaging/UprightPicture.h"
#include "imaging/UprightRows.h"

namespace kavel {

namespace {

// High enough that the copy loses little more than the camera's encoding did.
constexpr int kReencodeQuality = 95;

}  // namespace

TJPEGImage UprightCopy(TJPEGImage& image, int orientation, const std::string& path) {
    // Empty for cut edges and also for data the codec refuses; both go on to the pixels below.
    if (std::optional<TJPEGImage> turned = UprightRows::WholeTurn(image, orientation)) return std::move(*turned);
    LogMessage(FormatText(Translate("%s is turned upright by encoding it again at quality %d, since a lossless turn "
                                    "would cut its edges"),
                          {path, std::to_string(kReencodeQuality)}),
               3);
    TJPEGImage copy;
    copy.SetEncodeQuality(kReencodeQuality);
    copy.TakePicture(UprightPicture(image.Pixels(), orientation));
    return copy;
}

}  // namespace kavel
