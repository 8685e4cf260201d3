// Loads arbitrary bytes as a JPEG file and does to it what the program does to
// a photo: both decodes, a lossless turn, and writing it back.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "FuzzScratch.h"
#include "imaging/JPEGImage.h"

namespace {

void decode(kavel::TJPEGImage& image, bool fast) {
    try {
        image.SetFastDecode(fast);
        image.DecodePixels();
    } catch (const std::exception&) {
        // A damaged file is refused; that is all that may happen.
    }
}

void turnAndSave(kavel::TJPEGImage& image) {
    try {
        image.TransformLossless(kavel::TJPEGImage::Rotate90Clockwise);
        image.SaveJpegFile(kavel::fuzz::ScratchDirectory() + "/turned.jpg", kavel::LinkAtTarget::Replace);
    } catch (const std::exception&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path =
        kavel::fuzz::WriteScratchFile("input.jpg", {reinterpret_cast<const char*>(data), size});
    kavel::TJPEGImage image;
    try {
        image.LoadJpegFile(path);
    } catch (const std::exception&) {
        return 0;
    }
    decode(image, true);
    decode(image, false);
    turnAndSave(image);
    return 0;
}
