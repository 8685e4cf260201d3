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

// The rows of a JPEG file's picture as the decoder makes them: only a band
// of rows is held at a time (and, for a progressive file, the library's
// buffer of coefficients). The pixels are those of decoding the whole
// picture in the same mode. The constructors read the header only; the
// decoder starts with the first rows asked for. Errors of the data are
// thrown as EJPEG from the call that reaches them, errors of reading a file
// as std::system_error.
class DecodedRows final : public RowSource {
public:
    // The bytes must outlive the source.
    DecodedRows(const std::vector<std::uint8_t>& bytes, bool fast);
    // Reads the file a buffer at a time, as the decoder needs it. The file
    // must stay as it is until the source is finished; an error of opening
    // it is the same as that of loading it into an image.
    DecodedRows(const std::string& path, bool fast);
    ~DecodedRows() override;

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    const std::uint8_t* const* NextRows(int count) override;
    void Finish() override;

    // The most memory decoding the rows takes, known from the header.
    std::size_t DecodeBytes() const { return decompressor_.DecodeBytes(); }
    // The decompressor with the header read, for what it tells of the file.
    const JPEGDecompressor& Header() const { return decompressor_; }

private:
    void readHeader(bool fast);
    void start();
    int rowsLeft() const;
    void readInto(int count);

    std::unique_ptr<RegularFile> file_;
    JPEGDecompressor decompressor_;
    int width_ = 0;
    int height_ = 0;
    bool cmyk_ = false;
    bool started_ = false;
    bool finished_ = false;
    std::optional<ScanlineBand> band_;
    const std::uint8_t* const* rows_ = nullptr;
};

}  // namespace kavel
