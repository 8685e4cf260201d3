#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/AtomicFile.h"
#include "base/WriteTarget.h"
#include "metadata/JpegStream.h"
#include "metadata/TIPTCdata.h"
#include "metadata/TImageInfo.h"
#include "metadata/tEndInd.h"
#include "metadata/tSection.h"

namespace kavel {

class TJPEGImage;

// The metadata of one JPEG file: its leading segments, of which it refers to
// the JFIF APP0, the Exif APP1, the IPTC APP13 and the COM segment, and the
// decoded Exif block. It writes new files from these segments and the body of
// a given image; the Exif segment goes out byte for byte as read, apart from
// the in-place changes of TImageInfo.
//
// Reading never throws: the outcome is the result and StatusText. Writing
// raises its errors to the caller and replaces the target only as a whole.
class TimgData : public tEndInd {
public:
    static constexpr int kSlotCount = 21;
    static constexpr int kMaxCommentLength = 65533;

    explicit TimgData(int listMode = 255);
    TimgData(const TimgData&) = delete;
    TimgData& operator=(const TimgData&) = delete;
    ~TimgData();

    std::array<tSection, kSlotCount> Segments;  // slot n is Segments[n - 1]
    bool FromTiff = false;
    int ListMode;
    int SegmentCount = 0;
    tSection* ExifBlock = nullptr;
    tSection* IptcBlock = nullptr;
    tSection* CommentBlock = nullptr;
    tSection* JfifBlock = nullptr;
    std::string SourcePath;
    double SourceTime = 0;  // local modification time of SourcePath
    std::int64_t SourceSize = 0;
    std::string StatusText;
    std::unique_ptr<TImageInfo> ExifData;
    std::unique_ptr<TIPTCdata> IptcData;

    tSection& Slot(int number) { return Segments.at(static_cast<std::size_t>(number - 1)); }

    void ClearMetadata();

    // True when a JPEG file held an Exif, COM or APP13 segment, or a TIFF file
    // (.tif, .tiff, .nef) had a TIFF header.
    bool ReadMetadata(const std::string& path);
    // The metadata of a photo read for the folder's list, which keeps only
    // what the program reads again (TImageInfo::ReleaseListing) and of the
    // tag list the entries named in keptTags.
    bool ReadMetadataForList(const std::string& path, std::span<const std::string_view> keptTags);

    bool HasExifBlock() const { return ExifBlock != nullptr; }
    bool HasCommentBlock() const { return CommentBlock != nullptr; }

    // The COM payload exactly as stored; empty without a comment segment.
    std::string GetCommentText() const;

    // Replaces or adds the COM segment. A text longer than one segment can hold
    // is cut at the last whole UTF-8 character that fits.
    void SetCommentText(std::string_view text);

    // SOI and the kept segments; returns the bytes written after SOI.
    std::size_t WriteHeaderSegments(std::ostream& out) const;

    // Writes SOI, the kept segments and the image's stream without those of
    // its own segments that the kept ones stand for: its APP0 segments, and
    // its first Exif APP1, first APP13 and its COM segments where the
    // container holds such a segment. A container read from no file leaves
    // out every Exif APP1 and COM segment and the first APP13. Every other
    // segment of the stream stays, in its order. With adjustSize the Exif
    // size entries are set to the image's size first. A stream that does not
    // begin with SOI is refused before anything is written.
    void SaveWithImage(const JpegStream& image, const std::string& targetPath, bool adjustSize,
                       const WriteTarget& target);
    void SaveWithImage(TJPEGImage& image, const std::string& targetPath, bool adjustSize, const WriteTarget& target);
    // SaveWithImage up to the commit, which the caller makes when the file
    // is to take its name.
    AtomicFile StageWithImage(const JpegStream& image, const std::string& targetPath, bool adjustSize,
                              const WriteTarget& target);

    // A photo's Exif segment may stand beyond the segments a read looks at.
    // When the read found no Exif block and the image stream to be written
    // brings no Exif segment of its own, the first Exif APP1 segment of the
    // file read, wherever it stands before the start of scan, becomes the
    // Exif block, so that a new image written from this container keeps the
    // photo's Exif (its size entries set as SaveWithImage sets them).
    void TakeUnreadExifBlock(std::string_view imageStream);

    // A new picture of the photo's pixels keeps the photo's colours only with
    // the photo's ICC profile. When the image stream to be written holds no
    // profile of its own, the ICC_PROFILE APP2 segments of the photo at
    // photoPath, wherever they stand before its start of scan, are written
    // unchanged and in their order after the container's first segment. A
    // profile of other than RGB pixels stays behind, since such photos are
    // written as RGB. A photo that cannot be read gives no profile.
    void TakeColourProfile(const std::string& photoPath, std::string_view imageStream);

    // SaveWithImage with the file last read, loaded as a JPEG image and left
    // unchanged, so its image data is copied as it is; the target may be that
    // file itself. A source that is no JPEG file fails with EJPEG.
    void ResaveSource(const std::string& targetPath, const WriteTarget& target);

private:
    tSection unreadExif_;                  // the Exif block TakeUnreadExifBlock took
    std::vector<tSection> colourProfile_;  // what TakeColourProfile took
};

}  // namespace kavel
