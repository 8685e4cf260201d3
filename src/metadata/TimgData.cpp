#include "metadata/TimgData.h"

#include <ctime>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <istream>
#include <limits>
#include <optional>
#include <streambuf>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <sys/stat.h>

#include "base/AtomicFile.h"
#include "base/RegularFile.h"
#include "imaging/JPEGImage.h"
#include "metadata/AsciiText.h"
#include "metadata/DateTimeFields.h"
#include "metadata/ExifTagTable.h"

namespace kavel {

namespace {

enum Marker {
    kSoi = 0xD8,
    kEoi = 0xD9,
    kSos = 0xDA,
    kApp0 = 0xE0,
    kApp1 = 0xE1,
    kApp2 = 0xE2,
    kApp13 = 0xED,
    kCom = 0xFE,
    kFill = 0xFF,
};

constexpr int kScannedSegments = 20;
constexpr int kMetadataDeadline = 5;  // by this segment a metadata segment must have come
constexpr std::streamsize kTiffBlockLength = 256000;

// JFIF 1.02, 300 dots per inch both ways, no thumbnail.
constexpr char kDefaultApp0[] = "\xFF\xE0\x00\x10JFIF\x00\x01\x02\x01\x01\x2C\x01\x2C\x00\x00";
constexpr std::size_t kDefaultApp0Length = sizeof kDefaultApp0 - 1;

int byteAt(std::string_view bytes, std::size_t index) { return static_cast<unsigned char>(bytes[index]); }

// `segment` starts with the length field, as tSection::Bytes does.
bool hasExifSignature(std::string_view segment) { return segment.substr(2, 5) == std::string_view("Exif\0", 5); }

bool found(const TimgData& data) { return data.ExifBlock || data.CommentBlock || data.IptcBlock; }

std::string lowerExtension(const std::string& path) {
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string extension = path.substr(dot);
    for (char& c : extension) c = LowerAscii(c);
    return extension;
}

double localDateTime(const struct timespec& time) {
    struct tm fields {};
    if (!localtime_r(&time.tv_sec, &fields)) return 0;
    const DateTimeFields local{fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour,
                               fields.tm_min,         fields.tm_sec,      static_cast<int>(time.tv_nsec / 1'000'000)};
    return local.ToValue().value_or(0);
}

void lookUpSource(TimgData& data, const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return;
    data.SourcePath = path;
    data.SourceTime = localDateTime(status.st_mtim);
    data.SourceSize = status.st_size;
}

// Reads a file through a small buffer, so that a scan of the leading
// segments reads little more of a photo than those segments.
class FileReadBuffer : public std::streambuf {
public:
    explicit FileReadBuffer(RegularFile& file) : file_(file) {}

protected:
    int_type underflow() override {
        const std::size_t got = file_.read(buffer_, sizeof buffer_);
        if (got == 0) return traits_type::eof();
        setg(buffer_, buffer_, buffer_ + got);
        return traits_type::to_int_type(buffer_[0]);
    }

private:
    RegularFile& file_;
    char buffer_[16384];
};

void decodeExifBlock(TimgData& data) {
    const std::string_view mark = ByteReader(data.Buffer, false).upTo(9, 2);
    if (mark == "II") {
        data.IsBigEndian = false;
    } else if (mark == "MM") {
        data.IsBigEndian = true;
    } else {
        data.StatusText = "Invalid Exif alignment marker";
        return;
    }
    TImageInfo& info = *data.ExifData;
    info.TraceText.clear();
    info.Buffer = data.Buffer;
    info.IsBigEndian = data.IsBigEndian;
    // The TIFF header starts at position 9, so a TIFF offset X lies at X + 9.
    const std::int64_t offset = data.ReadU32(13);
    info.WalkDirectory(offset == 0 ? 17 : offset + 9, 9, data.ExifBlock->Length - 6, kExifDirectory);
    if (!data.StatusText.empty()) info.Derive35mm();
}

void takeSegment(TimgData& data, tSection& segment) {
    switch (segment.Marker) {
        case kApp0: data.JfifBlock = &segment; break;
        case kApp1:
            // Only an APP1 segment that says "Exif" is the Exif block; XMP and
            // other APP1 segments stay in their slots.
            if (data.SegmentCount <= kMetadataDeadline && !data.ExifBlock && hasExifSignature(segment.Bytes)) {
                data.ExifBlock = &segment;
                data.ExifData = std::make_unique<TImageInfo>(data, data.ListMode);
                data.Buffer = segment.Bytes;
                decodeExifBlock(data);
            }
            break;
        case kApp13:
            if (!data.IptcBlock) {
                data.IptcBlock = &segment;
                data.IptcData = std::make_unique<TIPTCdata>(data);
            }
            break;
        case kCom: data.CommentBlock = &segment; break;
        default: break;
    }
}

enum class SegmentRead { Whole, End, Illegal };

// Reads the next segment, its marker code (fill bytes skipped), length field
// and payload. The end of the stream, also within the segment, is End; a
// length field below 2 is Illegal.
SegmentRead readSegment(std::istream& in, tSection& segment) {
    int code;
    do {
        code = in.get();
        if (code == std::char_traits<char>::eof()) return SegmentRead::End;
    } while (code == kFill);

    char lengthField[2];
    if (!in.read(lengthField, 2)) return SegmentRead::End;
    const int length = byteAt({lengthField, 2}, 0) * 256 + byteAt({lengthField, 2}, 1);
    if (length < 2) return SegmentRead::Illegal;
    segment.Bytes.assign(lengthField, 2);
    segment.Bytes.resize(static_cast<std::size_t>(length));
    if (!in.read(segment.Bytes.data() + 2, length - 2)) return SegmentRead::End;
    segment.Marker = code;
    segment.Length = length;
    return SegmentRead::Whole;
}

bool startsWithSoi(std::istream& in) {
    char soi[2];
    return in.read(soi, 2) && byteAt({soi, 2}, 0) == kFill && byteAt({soi, 2}, 1) == kSoi;
}

// Reads the segments before the start of scan. The end of the stream ends the
// scan like an end marker; a segment cut short by it is not kept.
bool scanSegments(TimgData& data, std::istream& in) {
    if (!startsWithSoi(in)) return false;
    data.SegmentCount = 0;
    while (data.SegmentCount < kScannedSegments) {
        tSection& segment = data.Slot(data.SegmentCount + 1);
        const SegmentRead read = readSegment(in, segment);
        if (read == SegmentRead::End) return found(data);
        if (read == SegmentRead::Illegal) {
            data.StatusText = "Illegal Exif construction";
            return false;
        }
        ++data.SegmentCount;
        if (data.SegmentCount == kMetadataDeadline && !found(data)) return false;
        if (segment.Marker == kEoi || segment.Marker == kSos) break;
        takeSegment(data, segment);
    }
    return found(data);
}

// Calls take(segment) for each whole segment of the file before the start of
// scan, however many there are, until take returns false.
template <class Take>
void walkFileSegments(const std::string& path, Take take) {
    RegularFile file(path);
    FileReadBuffer buffer(file);
    std::istream in(&buffer);
    if (!startsWithSoi(in)) return;
    tSection segment;
    while (readSegment(in, segment) == SegmentRead::Whole && segment.Marker != kSos && segment.Marker != kEoi)
        if (!take(segment)) return;
}

// The first APP1 segment that says "Exif" before the start of scan.
std::optional<tSection> firstExifSegment(const std::string& path) {
    std::optional<tSection> exif;
    walkFileSegments(path, [&](const tSection& segment) {
        if (segment.Marker == kApp1 && hasExifSignature(segment.Bytes)) exif = segment;
        return !exif;
    });
    return exif;
}

// An ICC profile is stored in APP2 segments that each begin with
// "ICC_PROFILE", a zero byte, the segment's sequence number (from 1) and the
// number of segments.
constexpr std::string_view kIccSignature("ICC_PROFILE\0", 12);
constexpr std::size_t kIccChunkHeader = kIccSignature.size() + 2;
constexpr std::size_t kIccColourSpace = 16;  // in the profile's own header

// `segment` starts with the length field, as tSection::Bytes does.
bool isIccSegment(int code, std::string_view segment) {
    return code == kApp2 && segment.substr(2, kIccSignature.size()) == kIccSignature;
}

// The profile's header is in its first segment. Only a profile of RGB
// pixels still describes the pictures made from the photo: those of grey and
// CMYK photos are written as RGB.
bool describesRgb(const std::vector<tSection>& profile) {
    for (const tSection& segment : profile) {
        const std::string_view bytes = segment.Bytes;
        constexpr std::size_t colourSpace = 2 + kIccChunkHeader + kIccColourSpace;
        if (bytes.size() > 2 + kIccSignature.size() && byteAt(bytes, 2 + kIccSignature.size()) == 1)
            return bytes.size() >= colourSpace + 4 && bytes.substr(colourSpace, 4) == "RGB ";
    }
    return false;
}

// The photo's ICC profile segments before the start of scan, in file order.
std::vector<tSection> colourProfileOf(const std::string& path) {
    std::vector<tSection> profile;
    walkFileSegments(path, [&](const tSection& segment) {
        if (isIccSegment(segment.Marker, segment.Bytes)) profile.push_back(segment);
        return true;
    });
    return profile;
}

bool readAsJpeg(TimgData& data, std::istream& in) {
    data.FromTiff = false;
    try {
        return scanSegments(data, in);
    } catch (const std::exception&) {
        // A damaged Exif block ends the scan; what was read so far stays.
        return false;
    }
}

void walkTiffBlock(TimgData& data, std::istream& in, bool bigEndian) {
    in.ignore(6);  // rest of the header; IFD0 is taken to follow it directly
    tSection& block = data.Slot(1);
    block.Bytes.resize(static_cast<std::size_t>(kTiffBlockLength));
    in.read(block.Bytes.data(), kTiffBlockLength);
    block.Bytes.resize(static_cast<std::size_t>(in.gcount()));
    block.Marker = 0;
    block.Length = 0;
    data.SegmentCount = 1;
    data.ExifBlock = &block;
    data.ExifData = std::make_unique<TImageInfo>(data, data.ListMode);
    TImageInfo& info = *data.ExifData;
    info.FromTiff = true;
    info.TraceText.clear();
    data.Buffer = block.Bytes;
    info.Buffer = data.Buffer;
    data.IsBigEndian = bigEndian;
    info.IsBigEndian = bigEndian;
    // Position 1 is file offset 8, so a TIFF offset X lies at X - 7.
    info.WalkDirectory(1, -7, kTiffBlockLength, kExifDirectory);
    info.Derive35mm();
}

bool readAsTiff(TimgData& data, std::istream& in) {
    data.FromTiff = true;
    char mark[2] = {};
    in.read(mark, 2);
    const std::string_view order(mark, 2);
    bool result = order == "II" || order == "MM";
    if (result) {
        try {
            walkTiffBlock(data, in, order == "MM");
        } catch (const std::exception&) {
            result = false;
        }
    }
    data.FromTiff = false;
    return result;
}

void writeSegment(std::ostream& out, const tSection& segment, std::size_t& written) {
    out.put(static_cast<char>(kFill));
    out.put(static_cast<char>(segment.Marker));
    out.write(segment.Bytes.data(), static_cast<std::streamsize>(segment.Bytes.size()));
    written += 2 + segment.Bytes.size();
}

bool isStandaloneMarker(int code) {
    return code == kSoi || code == kEoi || code == 0x01 || (code >= 0xD0 && code <= 0xD7);
}

// How many of the image stream's own segments of each kind, from the first
// on, the container's segments take the place of. Its first segment (the
// Exif block, its JFIF segment or the default one) always stands for the
// stream's APP0 segments. A container read from a file replaces the Exif
// block and the APP13 segment it holds, and the comments where it holds one:
// a segment the read did not reach stays in the output. A container read
// from no file stands for a file without metadata, and the stream's own go.
struct ReplacedSegments {
    int exif;
    int iptc;
    int comments;
};

constexpr int kEvery = std::numeric_limits<int>::max();

ReplacedSegments replacedBy(const TimgData& data) {
    if (data.SourcePath.empty()) return {kEvery, 1, kEvery};
    const bool exif = data.ExifBlock != nullptr && data.ExifBlock->Marker == kApp1;
    return {exif ? 1 : 0, data.IptcBlock ? 1 : 0, data.CommentBlock ? kEvery : 0};
}

// Counts one segment off `count`; false when none is left to replace.
bool replacesOne(int& count) {
    if (count == 0) return false;
    if (count != kEvery) --count;
    return true;
}

// Calls visit(code, segment) for each whole segment of the image stream
// after its SOI before the start of scan, the segment from its marker on;
// returns where the rest of the stream begins: the start of scan, or the
// first byte that does not start a whole segment.
template <class Visit>
std::size_t walkLeadingSegments(std::string_view stream, Visit visit) {
    std::size_t p = 2;
    while (p + 4 <= stream.size() && byteAt(stream, p) == kFill) {
        const int code = byteAt(stream, p + 1);
        if (code == kSos || code == kFill || isStandaloneMarker(code)) break;
        const std::size_t length = static_cast<std::size_t>(byteAt(stream, p + 2) * 256 + byteAt(stream, p + 3));
        if (length < 2 || length > stream.size() - p - 2) break;
        visit(code, stream.substr(p, 2 + length));
        p += 2 + length;
    }
    return p;
}

bool isExifSegment(int code, std::string_view segment) {
    return code == kApp1 && hasExifSignature(segment.substr(2));
}

template <class Is>
bool hasSegment(std::string_view stream, Is is) {
    bool found = false;
    walkLeadingSegments(stream, [&](int code, std::string_view segment) { found = found || is(code, segment); });
    return found;
}

bool hasExifSegment(std::string_view stream) { return hasSegment(stream, isExifSegment); }

// A segment from its marker on, the form walkLeadingSegments hands over.
bool isIccSegmentWithMarker(int code, std::string_view segment) { return isIccSegment(code, segment.substr(2)); }

bool hasColourProfile(std::string_view stream) { return hasSegment(stream, isIccSegmentWithMarker); }

// Copies the image stream after its SOI, leaving out the segments before the
// start of scan that the container writes itself, as far as `replaced` says.
// Other segments keep their order. From the first byte that does not start a
// whole segment on, the stream is copied as it is.
void writeImageBody(std::ostream& out, std::string_view stream, ReplacedSegments replaced) {
    const std::size_t rest = walkLeadingSegments(stream, [&](int code, std::string_view segment) {
        const bool leftOut = code == kApp0 || (isExifSegment(code, segment) && replacesOne(replaced.exif)) ||
                             (code == kApp13 && replacesOne(replaced.iptc)) ||
                             (code == kCom && replacesOne(replaced.comments));
        if (!leftOut) out.write(segment.data(), static_cast<std::streamsize>(segment.size()));
    });
    out.write(stream.data() + rest, static_cast<std::streamsize>(stream.size() - rest));
}

std::string cutToCharacter(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return std::string(text);
    std::size_t end = limit;
    while (end > 0 && (byteAt(text, end) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end));
}

}  // namespace

TimgData::TimgData(int listMode) : ListMode(listMode) { ClearMetadata(); }

TimgData::~TimgData() = default;

void TimgData::ClearMetadata() {
    SegmentCount = 0;
    ExifBlock = nullptr;
    IptcBlock = nullptr;
    CommentBlock = nullptr;
    JfifBlock = nullptr;
    SourcePath.clear();
    SourceTime = 0;
    SourceSize = 0;
    StatusText.clear();
    ExifData.reset();
    IptcData.reset();
    IsBigEndian = false;
    Buffer = {};
    colourProfile_.clear();
}

bool TimgData::ReadMetadataForList(const std::string& path, std::span<const std::string_view> keptTags) {
    const auto release = [this, keptTags] {
        if (ExifData) ExifData->ReleaseListing(keptTags);
    };
    try {
        const bool read = ReadMetadata(path);
        release();
        return read;
    } catch (...) {
        release();
        throw;
    }
}

bool TimgData::ReadMetadata(const std::string& path) {
    ClearMetadata();
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    try {
        lookUpSource(*this, path);
        StatusText = "Not an EXIF file";
        RegularFile file(path);
        FileReadBuffer buffer(file);
        std::istream in(&buffer);
        const std::string extension = lowerExtension(path);
        bool result = false;
        if (extension == ".jpg" || extension == ".jpeg" || extension == ".jpe")
            result = readAsJpeg(*this, in);
        else if (extension == ".tif" || extension == ".tiff" || extension == ".nef")
            result = readAsTiff(*this, in);
        if (result) StatusText = "<none>";
        return result;
    } catch (const std::exception&) {
        StatusText = "Illegal Exif construction";
        return false;
    }
}

std::string TimgData::GetCommentText() const {
    if (!CommentBlock || CommentBlock->Bytes.size() < 2) return {};
    const std::string& bytes = CommentBlock->Bytes;
    const int length = byteAt(bytes, 0) * 256 + byteAt(bytes, 1);
    return bytes.substr(2, static_cast<std::size_t>(std::max(length - 2, 0)));
}

void TimgData::SetCommentText(std::string_view text) {
    const std::string payload = cutToCharacter(text, kMaxCommentLength);
    if (!CommentBlock) CommentBlock = &Slot(++SegmentCount);
    const auto length = static_cast<int>(payload.size() + 2);
    CommentBlock->Bytes = {static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)};
    CommentBlock->Bytes += payload;
    CommentBlock->Length = length;
    CommentBlock->Marker = kCom;
}

std::size_t TimgData::WriteHeaderSegments(std::ostream& out) const {
    out.put(static_cast<char>(kFill));
    out.put(static_cast<char>(kSoi));
    std::size_t written = 0;
    // A block read from a bare TIFF file is no JPEG segment and is not written.
    if (ExifBlock && ExifBlock->Marker == kApp1) {
        writeSegment(out, *ExifBlock, written);
    } else if (JfifBlock) {
        writeSegment(out, *JfifBlock, written);
    } else {
        out.write(kDefaultApp0, kDefaultApp0Length);
        written += kDefaultApp0Length;
    }
    for (const tSection& segment : colourProfile_) writeSegment(out, segment, written);
    if (IptcBlock) writeSegment(out, *IptcBlock, written);
    if (CommentBlock) writeSegment(out, *CommentBlock, written);
    return written;
}

void TimgData::TakeUnreadExifBlock(std::string_view imageStream) {
    if (ExifBlock || SourcePath.empty() || hasExifSegment(imageStream)) return;
    std::optional<tSection> exif;
    try {
        exif = firstExifSegment(SourcePath);
    } catch (const std::exception&) {
        return;
    }
    if (!exif) return;
    unreadExif_ = std::move(*exif);
    ExifBlock = &unreadExif_;
    ExifData = std::make_unique<TImageInfo>(*this, ListMode);
    Buffer = unreadExif_.Bytes;
    try {
        decodeExifBlock(*this);
    } catch (const std::exception&) {
        // As in a read: a damaged block goes out as it is, its sizes unknown.
    }
}

void TimgData::TakeColourProfile(const std::string& photoPath, std::string_view imageStream) {
    if (hasColourProfile(imageStream)) return;
    std::vector<tSection> profile;
    try {
        profile = colourProfileOf(photoPath);
    } catch (const std::exception&) {
        return;
    }
    if (describesRgb(profile)) colourProfile_ = std::move(profile);
}

void TimgData::SaveWithImage(const JpegStream& image, const std::string& targetPath, bool adjustSize,
                             const WriteTarget& target) {
    StageWithImage(image, targetPath, adjustSize, target).commit();
}

AtomicFile TimgData::StageWithImage(const JpegStream& image, const std::string& targetPath, bool adjustSize,
                                    const WriteTarget& target) {
    const std::string_view stream = image.Bytes;
    if (stream.size() < 2 || byteAt(stream, 0) != kFill || byteAt(stream, 1) != kSoi)
        throw std::runtime_error("the image for " + targetPath + " is not a JPEG stream");
    if (adjustSize && ExifData) ExifData->AdjustDimensions(image.Height, image.Width);
    std::ostringstream out;
    WriteHeaderSegments(out);
    writeImageBody(out, stream, replacedBy(*this));
    AtomicFile file(targetPath, target);
    file.write(out.view());
    return file;
}

void TimgData::SaveWithImage(TJPEGImage& image, const std::string& targetPath, bool adjustSize,
                             const WriteTarget& target) {
    std::ostringstream stream;
    image.SaveJpegStream(stream);
    SaveWithImage(JpegStream{stream.view(), image.Width(), image.Height()}, targetPath, adjustSize, target);
}

void TimgData::ResaveSource(const std::string& targetPath, const WriteTarget& target) {
    TJPEGImage source;
    source.LoadJpegFile(SourcePath);
    SaveWithImage(source, targetPath, false, target);
}

}  // namespace kavel
