#include "imaging/JPEGDecompressor.h"

#include <algorithm>
#include <array>

#include <jerror.h>

#include "base/RegularFile.h"
#include "imaging/CoefficientArrays.h"
#include "i18n/Translate.h"
#include "imaging/RowSource.h"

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

// The library's source manager comes first, so the library's pointer to it
// is a pointer to the whole. A file that ends early ends in an inserted end
// marker, as with the library's own sources, so a cut file decodes the same
// from memory and from disk.
struct JPEGDecompressor::FileInput {
    static constexpr std::size_t kBufferBytes = 1 << 16;

    jpeg_source_mgr manager{};
    RegularFile* file = nullptr;
    std::exception_ptr readError;
    std::array<JOCTET, kBufferBytes> buffer{};

    static FileInput& of(j_decompress_ptr info) { return *reinterpret_cast<FileInput*>(info->src); }

    static void start(j_decompress_ptr) {}
    static void end(j_decompress_ptr) {}

    static boolean fill(j_decompress_ptr info) {
        FileInput& input = of(info);
        std::size_t count = 0;
        try {
            count = input.file->read(input.buffer.data(), input.buffer.size());
        } catch (...) {
            input.readError = std::current_exception();
        }
        if (input.readError) ERREXIT(info, JERR_FILE_READ);
        if (count == 0) {
            WARNMS(info, JWRN_JPEG_EOF);
            input.buffer[0] = 0xFF;
            input.buffer[1] = JPEG_EOI;
            count = 2;
        }
        input.manager.next_input_byte = input.buffer.data();
        input.manager.bytes_in_buffer = count;
        return TRUE;
    }

    static void skip(j_decompress_ptr info, long count) {
        if (count <= 0) return;
        jpeg_source_mgr& manager = of(info).manager;
        auto left = static_cast<std::size_t>(count);
        while (left > manager.bytes_in_buffer) {
            left -= manager.bytes_in_buffer;
            fill(info);
        }
        manager.next_input_byte += left;
        manager.bytes_in_buffer -= left;
    }
};

JPEGDecompressor::~JPEGDecompressor() = default;

JPEGDecompressor::JPEGDecompressor() {
    Run([&] { jpeg_create_decompress(&info()); });
    progress_.progress_monitor = limitScans;
    info().progress = &progress_;
}

void JPEGDecompressor::ReuseThreadMemory() {
    if (!arrays_) arrays_ = std::make_unique<CoefficientArrays>(info());
}

void JPEGDecompressor::OpenHeader(const std::vector<std::uint8_t>& bytes) {
    Run([&] {
        jpeg_mem_src(&info(), bytes.data(), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&info(), TRUE);
    });
    refuseOversizeFrame();
}

void JPEGDecompressor::OpenHeader(RegularFile& file) {
    fileInput_ = std::make_unique<FileInput>();
    fileInput_->file = &file;
    jpeg_source_mgr& manager = fileInput_->manager;
    manager.init_source = FileInput::start;
    manager.fill_input_buffer = FileInput::fill;
    manager.skip_input_data = FileInput::skip;
    manager.resync_to_restart = jpeg_resync_to_restart;
    manager.term_source = FileInput::end;
    info().src = &manager;
    Run([&] { jpeg_read_header(&info(), TRUE); });
    refuseOversizeFrame();
}

void JPEGDecompressor::refuseOversizeFrame() const {
    const std::uint64_t pixels = std::uint64_t{info().image_width} * info().image_height;
    if (pixels > kMaxFramePixels)
        throw EJPEG(JERR_IMAGE_TOO_BIG, Translate("the picture has more than 400 megapixels"));
}

void JPEGDecompressor::rethrowReadError() const {
    if (fileInput_ && fileInput_->readError) std::rethrow_exception(fileInput_->readError);
}

std::size_t JPEGDecompressor::DecodeBytes() const {
    const std::size_t width = info().image_width;
    const std::size_t pixels = width * info().image_height;
    const auto components = static_cast<std::size_t>(info().num_components);
    // Two bytes a coefficient, one coefficient a sample where no component
    // is subsampled: the largest such buffer can get.
    const std::size_t coefficients = info().progressive_mode ? pixels * components * 2 : 0;
    // Our band and the library's own rows of samples, generously.
    constexpr std::size_t kBandRows = 4 * RowSource::kMostRows;
    return coefficients + width * 4 * kBandRows;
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

bool JPEGDecompressor::UpsamplesNoComponent() const {
    const jpeg_decompress_struct& header = info();
    for (int ci = 0; ci < header.num_components; ++ci) {
        const jpeg_component_info& component = header.comp_info[ci];
        if (component.h_samp_factor != header.max_h_samp_factor || component.v_samp_factor != header.max_v_samp_factor)
            return false;
    }
    return true;
}

void JPEGDecompressor::ReadAllScans() {
    jpeg_decompress_struct& decoding = info();
    Run([&] {
        // The library's own loop calls the monitor before each step too.
        for (;;) {
            limitScans(reinterpret_cast<j_common_ptr>(&decoding));
            const int reached = jpeg_consume_input(&decoding);
            if (reached == JPEG_REACHED_EOI || reached == JPEG_SUSPENDED) break;
        }
    });
}

void JPEGDecompressor::CmykRowToRgb(const std::uint8_t* cmyk, std::uint8_t* rgb, int width) {
    for (int x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        const int k = cmyk[3] - 255;
        rgb[0] = static_cast<std::uint8_t>(std::max(0, cmyk[0] + k));
        rgb[1] = static_cast<std::uint8_t>(std::max(0, cmyk[1] + k));
        rgb[2] = static_cast<std::uint8_t>(std::max(0, cmyk[2] + k));
    }
}

}  // namespace kavel
