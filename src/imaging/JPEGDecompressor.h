#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "imaging/JPEGLibraryObject.h"

namespace kavel {

class CoefficientArrays;
class RegularFile;

// A decompressor with our error handling, our limits on frame size and
// scan count, and the two decoding modes of the program.
class JPEGDecompressor : public JPEGLibraryObject<jpeg_decompress_struct> {
public:
    JPEGDecompressor();
    ~JPEGDecompressor();

    // As the library object's, except that a failed read of the file fed
    // from is thrown as the file's own error rather than as EJPEG.
    template <class Step>
    void Run(Step&& step) {
        try {
            JPEGLibraryObject::Run(step);
        } catch (const EJPEG&) {
            rethrowReadError();
            throw;
        }
    }

    // Points the decompressor at the bytes, which must outlive it, and reads
    // everything up to the first scan. Frames above 400 megapixels are
    // refused as EJPEG before anything of their size is allocated.
    void OpenHeader(const std::vector<std::uint8_t>& bytes);
    // The same, reading the file a buffer at a time as the decoder needs it,
    // so that it is never held whole; the file must outlive the decompressor.
    void OpenHeader(RegularFile& file);

    // The most memory decoding the rows takes, known from the header: a band
    // of rows and, for a progressive file, the library's buffer of all its
    // coefficients.
    std::size_t DecodeBytes() const;

    // Holds the whole-image coefficient arrays in the blocks this thread
    // keeps between images; for decoding into rows only (CoefficientArrays).
    void ReuseThreadMemory();

    // The fast mode of previews or the default mode, full size, RGB output
    // (grey files come out with equal red, green and blue) or CMYK.
    void SetDecodingMode(bool fast);

    bool IsCmyk() const;
    bool IsProgressive() const { return info().progressive_mode != FALSE; }

    // True when every component has the largest sampling factors, so that
    // no component is upsampled (a grey file is such a file).
    bool UpsamplesNoComponent() const;

    // For buffered-image mode after jpeg_start_decompress: reads every scan
    // into the library's coefficient buffer as jpeg_start_decompress does
    // for a multi-scan file otherwise, under the same scan limit.
    void ReadAllScans();

    // CMYK JPEG files commonly store their components inverted, as Adobe's
    // programs write them; this is the conversion for that form.
    static void CmykRowToRgb(const std::uint8_t* cmyk, std::uint8_t* rgb, int width);

private:
    struct FileInput;

    void refuseOversizeFrame() const;
    void rethrowReadError() const;

    jpeg_progress_mgr progress_{};
    std::unique_ptr<FileInput> fileInput_;
    std::unique_ptr<CoefficientArrays> arrays_;
};

}  // namespace kavel
