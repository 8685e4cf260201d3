#include "imaging/JPEGDecompressor.h"

#include <algorithm>

#include <jerror.h>

#include "i18n/Translate.h"

namespace kavel {

namespace {

constexpr std::uint64_t kMaxFramePixels = 400'000'000;

// A progressive file of a camera or an editor has about ten scans. Every scan
// walks all blocks of its components, so a crafted file of thousands of
// empty scans would keep the decoder busy for many times the usual time;
// beyond this many scans a file is taken for damaged.
constexpr int kMaxScans = 500;

// Called by the decoder between steps of its input; the scan count is the
// number of scan headers read so far.
void limitScans(j_common_ptr info) {
    if (!info->is_decompressor) return;
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans)
        ERREXIT1(info, kTooManyScansMessage, kMaxScans);
}

}  // namespace

JPEGDecompressor::JPEGDecompressor() {
    Run([&] { jpeg_create_decompress(&info()); });
    progress_.progress_monitor = limitScans;
    info().progress = &progress_;
}

void JPEGDecompressor::OpenHeader(const std::vector<std::uint8_t>& bytes) {
    Run([&] {
        jpeg_mem_src(&info(), bytes.data(), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&info(), TRUE);
    });
    const std::uint64_t pixels = std::uint64_t{info().image_width} * info().image_height;
    if (pixels > kMaxFramePixels)
        throw EJPEG(JERR_IMAGE_TOO_BIG, Translate("the picture has more than 400 megapixels"));
}

void JPEGDecompressor::SetDecodingMode(bool fast) {
    jpeg_decompress_struct& decoding = info();
    decoding.scale_num = 1;
    decoding.scale_denom = 1;
    decoding.do_block_smoothing = TRUE;
    if (fast) {
        decoding.dct_method = JDCT_IFAST;
        decoding.do_fancy_upsampling = FALSE;
        decoding.two_pass_quantize = FALSE;
        decoding.dither_mode = JDITHER_ORDERED;
    }
    decoding.out_color_space = IsCmyk() ? JCS_CMYK : JCS_RGB;
}

bool JPEGDecompressor::IsCmyk() const { return info().num_components == 4 && info().out_color_space == JCS_CMYK; }

void JPEGDecompressor::CmykRowToRgb(const std::uint8_t* cmyk, std::uint8_t* rgb, int width) {
    for (int x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        const int k = cmyk[3] - 255;
        rgb[0] = static_cast<std::uint8_t>(std::max(0, cmyk[0] + k));
        rgb[1] = static_cast<std::uint8_t>(std::max(0, cmyk[1] + k));
        rgb[2] = static_cast<std::uint8_t>(std::max(0, cmyk[2] + k));
    }
}

}  // namespace kavel
