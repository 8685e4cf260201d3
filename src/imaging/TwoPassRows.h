#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imaging/JPEGDecompressor.h"
#include "imaging/RowSource.h"
#include "imaging/ScanlineBand.h"

namespace kavel {

class RegularFile;

// The rows of a JPEG file's picture twice from one reading of its data:
// first in the fast mode, then in the default mode. The library keeps every
// coefficient of the file (its buffered-image mode) and makes one output
// pass from them per mode, so the entropy decoding, the costly part of a
// progressive file, is done once.
//
// The library chooses the inverse DCT anew for each output pass but the
// upsampling once for all, so the passes give the pixels of the two plain
// decodes (DecodedRows) only where no component is upsampled (Exact).
// The constructors read the header only; the first rows asked for read all
// the data. Errors of the data are thrown as EJPEG from there, errors of
// reading a file as std::system_error.
class TwoPassRows final : public RowSource {
public:
    // The bytes must outlive the source.
    explicit TwoPassRows(const std::vector<std::uint8_t>& bytes);
    // Reads the file a buffer at a time; it must stay as it is until the
    // first pass has begun.
    explicit TwoPassRows(const std::string& path);
    ~TwoPassRows() override;

    // True when the passes of the file give the pixels of its plain decodes.
    static bool Exact(const JPEGDecompressor& header) { return header.UpsamplesNoComponent(); }
    // True when they do and save a decoding worth having: a progressive
    // file's. A baseline file decodes fast, and buffering all its
    // coefficients would take more memory than its decode does.
    static bool Worthwhile(const JPEGDecompressor& header) { return header.IsProgressive() && Exact(header); }

    // The most memory the passes take, known from the header.
    std::size_t DecodeBytes() const;

    // Ends the fast pass, whatever of it was read, and starts the default one.
    void StartDefaultPass();

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    const std::uint8_t* const* NextRows(int count) override;
    // Ends the pass; after the default pass, the decompression.
    void Finish() override;

private:
    enum class Pass { NotStarted, Fast, FastEnded, Default, DefaultEnded };

    void readHeader();
    void readAllData();
    void startPass(bool fast);
    int rowsLeft() const;

    std::unique_ptr<RegularFile> file_;
    JPEGDecompressor decompressor_;
    J_DCT_METHOD defaultMethod_ = JDCT_ISLOW;  // the library's, as the header left it
    int width_ = 0;
    int height_ = 0;
    Pass pass_ = Pass::NotStarted;
    std::optional<ScanlineBand> band_;
};

}  // namespace kavel
