/*
 * Serves the rows of one JPEG in two output passes over a single set of buffered coefficients. The
 * state in pass_ drives everything: the first NextRows or Finish reads all the data and opens the
 * fast pass, StartDefaultPass moves on to the default one, and Finish closes whichever is running.
 * StartDefaultPass must be called between the passes, since NextRows reads no more rows once a
 * pass has ended.
 */
#include "imaging/TwoPassRows.h"

#include <algorithm>

#include "base/RegularFile.h"

namespace kavel {

TwoPassRows::TwoPassRows(const std::vector<std::uint8_t>& bytes) {
    decompressor_.OpenHeader(bytes);
    readHeader();
}

TwoPassRows::TwoPassRows(const std::string& path) : file_(std::make_unique<RegularFile>(path)) {
    decompressor_.OpenHeader(*file_);
    readHeader();
}

TwoPassRows::~TwoPassRows() = default;

void TwoPassRows::readHeader() {
    decompressor_.ReuseThreadMemory();
    // Saved before SetDecodingMode(true), so that startPass(false) can put back the method the
    // header left.
    defaultMethod_ = decompressor_.info().dct_method;
    // What cannot change between output passes is set for the fast mode;
    // where no component is upsampled, it makes no difference to either.
    decompressor_.SetDecodingMode(true);
    const jpeg_decompress_struct& info = decompressor_.info();
    width_ = static_cast<int>(info.image_width);
    height_ = static_cast<int>(info.image_height);
}

std::size_t TwoPassRows::DecodeBytes() const {
    // The coefficients of a baseline file are buffered all the same.
    const jpeg_decompress_struct& info = decompressor_.info();
    // Two bytes for each coefficient, counted as if no component were subsampled: 4000 x 3000 with
    // 3 components adds 72,000,000 bytes.
    const std::size_t coefficients = info.progressive_mode
                                         ? 0
                                         : std::size_t{info.image_width} * info.image_height *
                                               static_cast<std::size_t>(info.num_components) * 2;
    return decompressor_.DecodeBytes() + coefficients;
}

void TwoPassRows::readAllData() {
    jpeg_decompress_struct& info = decompressor_.info();
    // Must be set before jpeg_start_decompress, which then leaves the output passes to be started
    // one by one.
    info.buffered_image = TRUE;
    decompressor_.Run([&] { jpeg_start_decompress(&info); });
    decompressor_.ReadAllScans();
    band_.emplace(width_, decompressor_.IsCmyk());
}

// The output pass shows the last scan read, which is the whole file.
void TwoPassRows::startPass(bool fast) {
    jpeg_decompress_struct& info = decompressor_.info();
    info.dct_method = fast ? JDCT_IFAST : defaultMethod_;
    decompressor_.Run([&] { jpeg_start_output(&info, info.input_scan_number); });
    pass_ = fast ? Pass::Fast : Pass::Default;
}

void TwoPassRows::StartDefaultPass() {
    // From NotStarted the fast pass is skipped altogether. A running fast pass has to be finished
    // before another can start; after FastEnded, Finish has already done that. In either default
    // state the call does nothing.
    if (pass_ == Pass::NotStarted) {
        readAllData();
    } else if (pass_ == Pass::Fast) {
        jpeg_decompress_struct& info = decompressor_.info();
        decompressor_.Run([&] { jpeg_finish_output(&info); });
    } else if (pass_ != Pass::FastEnded) {
        return;
    }
    startPass(false);
}

int TwoPassRows::rowsLeft() const {
    const jpeg_decompress_struct& info = decompressor_.info();
    switch (pass_) {
        case Pass::NotStarted: return height_;
        case Pass::Fast:
        // output_scanline counts the rows already read in this pass: 96 of 100 leave 4.
        case Pass::Default: return static_cast<int>(info.output_height - info.output_scanline);
        case Pass::FastEnded:
        case Pass::DefaultEnded: return 0;
    }
    return 0;
}

const std::uint8_t* const* TwoPassRows::NextRows(int count) {
    count = std::min(count, rowsLeft());
    // With nothing left or asked for, the band's present rows come back, or nullptr before any
    // data was read.
    if (count <= 0) return band_ ? band_->Rows() : nullptr;
    if (pass_ == Pass::NotStarted) {
        readAllData();
        startPass(true);
    }
    jpeg_decompress_struct& info = decompressor_.info();
    decompressor_.Run([&] { band_->Read(info, count); });
    return band_->Rows();
}

void TwoPassRows::Finish() {
    // Finishing before any row was read still reads the data, so StartDefaultPass finds the
    // coefficients ready.
    if (pass_ == Pass::NotStarted) {
        readAllData();
        startPass(true);
    }
    if (pass_ != Pass::Fast && pass_ != Pass::Default) return;
    jpeg_decompress_struct& info = decompressor_.info();
    // jpeg_finish_decompress releases the coefficients, so it has to wait until the default pass
    // is over.
    const bool last = pass_ == Pass::Default;
    decompressor_.Run([&] {
        jpeg_finish_output(&info);
        if (last) jpeg_finish_decompress(&info);
    });
    pass_ = last ? Pass::DefaultEnded : Pass::FastEnded;
}

}  // namespace kavel
