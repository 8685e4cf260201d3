#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/WriteTarget.h"
#include "imaging/Picture.h"
#include "imaging/RowSource.h"

namespace kavel {

// One JPEG image, held as the bytes of a JPEG file, as a decoded 24-bit
// picture, or as both; each is made from the other only when it is needed.
// Bytes read from a file are kept as they are, so an image that was not
// changed is written back byte for byte and never re-encoded.
//
// Errors of the JPEG library, and frames above 400 megapixels, are thrown as
// EJPEG; errors of reading or writing files as std::system_error.
class TJPEGImage {
public:
    // Codes of TransformLossless.
    enum TransformCode {
        MirrorLeftRight = 0,
        MirrorTopBottom = 1,
        Transpose = 2,
        Transverse = 3,
        Rotate90Clockwise = 4,
        Rotate180 = 5,
        Rotate90CounterClockwise = 6,
    };

    // Reads the whole file and its header, not its pixels. On failure the
    // image stays as it was.
    void LoadJpegFile(const std::string& path);

    // The decoded picture's size when one is held, otherwise the header's.
    int Width() const;
    int Height() const;
    // Header facts of the held bytes; false (0) for a taken picture.
    int HeaderWidth() const { return header_.width; }
    int HeaderHeight() const { return header_.height; }
    // The pixels of one MCU across and down: 8 times the largest sampling
    // factor that way. Lossless transforms move whole MCUs only.
    int BlockWidth() const { return header_.blockWidth; }
    int BlockHeight() const { return header_.blockHeight; }
    bool IsGrayscale() const { return header_.grayscale; }
    bool IsCmyk() const { return header_.cmyk; }
    bool IsProgressive() const { return header_.progressive; }
    // The size of the held bytes.
    std::size_t EncodedSize() const { return encoded_.size(); }

    // Off by default. Changing it drops a picture decoded from the held bytes.
    bool FastDecode() const { return fastDecode_; }
    void SetFastDecode(bool fast);

    // 90 by default; applies when a taken picture is encoded.
    int EncodeQuality() const { return encodeQuality_; }
    void SetEncodeQuality(int quality) { encodeQuality_ = quality; }

    // Decodes the held bytes unless a picture is held already.
    void DecodePixels();
    // The decoded picture, decoding first if needed. The reference is good
    // until the image next changes.
    const Picture& Pixels();
    void CopyToPicture(Picture& picture);
    // The rows of the held picture, or of the held bytes decoded in the
    // current mode as they are needed, without holding the whole picture.
    // The source is good while the image does not change.
    std::unique_ptr<RowSource> Rows() const;
    // Nearest-neighbour stretch of the picture into rect of canvas, decoding
    // row by row when no picture is held.
    void DrawScaled(Picture& canvas, const Rect& rect);

    // Replaces the content by the picture and forgets the held bytes and
    // header facts; the picture is encoded when bytes are next needed.
    void TakePicture(const Picture& picture);
    void TakePicture(Picture&& picture);

    // Encodes a taken picture now and lets the picture go: the image then
    // holds its bytes only, as one read from a file does.
    void Encode();

    // Write the held bytes, encoding a taken picture first. The caller says
    // whether a link at the path is replaced or leads to the file written.
    void SaveJpegStream(std::ostream& stream);
    void SaveJpegFile(const std::string& path, const WriteTarget& target);

    // Transforms the held bytes in the DCT domain without loss, dropping the
    // partial blocks at edges that a mirror would move (unless the side is
    // shorter than one block). COM and APPn segments are copied unchanged and
    // in order. Bytes the codec finds cut off or corrupt are refused, with
    // its warning as EJPEG. On failure the held bytes stay as they were.
    void TransformLossless(int code);

private:
    struct HeaderFacts {
        int width = 0;
        int height = 0;
        int blockWidth = 0;
        int blockHeight = 0;
        bool grayscale = false;
        bool cmyk = false;
        bool progressive = false;
    };

    static HeaderFacts readHeader(const std::vector<std::uint8_t>& bytes);
    void ensureEncoded();

    std::vector<std::uint8_t> encoded_;
    HeaderFacts header_;
    std::optional<Picture> picture_;
    bool fastDecode_ = false;
    int encodeQuality_ = 90;
};

}  // namespace kavel
