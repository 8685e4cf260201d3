#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "metadata/StoredDate.h"
#include "metadata/TTagEntry.h"
#include "metadata/tEndInd.h"

namespace kavel {

class TimgData;

// The decoded Exif block of a container. Buffer is the container's Exif
// segment; all positions are 1-based indexes into it, counting from the first
// length byte. Reading raises EByteRange for anything that points outside the
// segment; the container catches it (see TimgData::ReadMetadata).
class TImageInfo : public tEndInd {
public:
    TImageInfo(TimgData& owner, int listMode);
    TImageInfo(const TImageInfo&) = delete;
    TImageInfo& operator=(const TImageInfo&) = delete;

    std::vector<TTagEntry> Tags;
    TimgData& Owner;
    std::string ExifVersionText;  // at most 6 characters
    std::string MakeText;         // at most 32
    std::string ModelText;        // at most 40
    std::string DateText;         // at most 20
    int PixelHeight = 0;
    int PixelWidth = 0;
    int HeightPos = 0;  // value field of the last height entry walked; 0 = none
    int WidthPos = 0;
    int FlashValue = 0;
    int ListMode;  // 2 display texts and trace, 4 tag list, 255 both
    std::string MakerNoteBytes;
    bool FromTiff = false;
    std::string UserCommentText;
    int UserCommentPos = 0;
    int UserCommentLen = 0;
    int DateTimePos = 0;  // 0 = not present
    int DateOriginalPos = 0;
    int DateDigitizedPos = 0;
    // Byte counts of the three date values, so that a rewrite stays inside them.
    int DateTimeLen = 0;
    int DateOriginalLen = 0;
    int DateDigitizedLen = 0;
    std::string TraceText;
    std::string MakerTrace;
    bool MakerNoteKnown = false;
    int MakerNotePos = 0;
    // The Orientation entry of IFD0: its value (1-8; 0 when there is none,
    // it is not one SHORT or holds no orientation) and the position of its value field.
    int Orientation = 0;
    int OrientationPos = 0;
    // The GPS directory IFD0 points to (its position, 0 when there is none,
    // and the offset base of its entries), and whether it holds a latitude
    // or longitude.
    int GpsDirectoryPos = 0;
    std::int64_t GpsBase = 0;
    bool HasLocation = false;
    // The entry that points to the GPS directory and the start of the
    // directory that holds it; DirectoryWalked is the one being walked.
    std::int64_t GpsPointerPos = 0;
    std::int64_t GpsPointerDirectory = 0;
    std::int64_t DirectoryWalked = 0;

    // Directories walked for this block, as (offset base, start position).
    std::set<std::pair<std::int64_t, std::int64_t>> VisitedDirectories;

    int TagCount() const { return static_cast<int>(Tags.size()); }

    // Lets go of what the walk made only for a listing of this one block:
    // the traces, the maker note's copy, the entries of the tag list but
    // those named in keptTags (compared ignoring case, their order kept),
    // and in those the definitions' texts and the raw bytes of values that
    // read as no number. Their names, texts and numeric values stay, as do
    // every position and value the rest of the program reads, so that a
    // folder of thousands of photos does not hold their metadata several
    // times over.
    void ReleaseListing(std::span<const std::string_view> keptTags);

    // Decodes the directory at `start` and the directories it points to; a
    // TIFF offset X lies at position X + base.
    void WalkDirectory(std::int64_t start, std::int64_t base, std::int64_t length, int kind);

    // The first readable of DateTimeOriginal, DateTimeDigitized and
    // DateTime: the last one is the date the file was changed, which an
    // edit after shooting moves away from the capture. 0 when none is
    // readable.
    double ShotDateTime() const;
    bool HasReadableDate() const;
    // The date of the value of `length` bytes at pos; none when it is shorter
    // than a date text, lies outside the segment or is no existing date.
    std::optional<double> DateAt(std::int64_t pos, std::int64_t length) const;
    static double ParseExifDate(std::string_view text);
    static std::optional<double> ReadExifDate(std::string_view text);
    double NumericValue(std::string_view raw, int type) const;
    std::int32_t BytesToInt(std::string_view bytes) const;

    // In-place changes of the container's Exif segment; each stays inside its
    // entry and the segment and leaves alone what does not fit.
    // Moves each readable date entry by bias days from its own value, so
    // that dates which differ keep their distance; an entry that cannot be
    // read keeps its bytes. Returns how many entries were moved.
    int ShiftDates(double bias);
    // False, with nothing written, when the date has no four-digit year or
    // the text would not fit into the segment.
    bool WriteDateAt(std::int64_t pos, double dateTime);
    // The three date entries' values as stored, for WriteDateValues.
    StoredDates DateValues() const;
    // Writes values taken by DateValues back, each only into an entry that
    // still lies at the same position with room for all its bytes.
    void WriteDateValues(const StoredDates& dates);
    void AdjustDimensions(int height, int width);
    // Stores value (1-8) in the Orientation entry's two bytes; false, with
    // nothing written, when the block has no such entry to hold it.
    bool WriteOrientation(int value);
    // Takes the location out of the block in place: the GPS directory, its
    // entries and the values they point to become zero bytes, and the entry
    // that points to it leaves its directory (the entries after it move up
    // one place, the count goes down by one), so that readers find no GPS
    // directory at all. The block's length and every value offset stay.
    // False, with nothing written, without a GPS directory.
    bool RemoveLocation();

    // Decodes one maker-note directory with a maker table into tag-list
    // entries and MakerTrace lines; see TmsInfo for the offsets. Never
    // throws: an error ends the walk and goes into the owner's StatusText.
    void WalkMakerNote(std::string_view note, const std::vector<TTagEntry>& table, std::int64_t ifdOffset,
                       std::int64_t adjustment, std::int64_t outsideBase);

    // Adds a named sub-value of a maker-note entry to the tag list.
    void AddMakerTag(std::string_view name, std::string_view text, int format);
    // The tag number of those entries, which the tag list needs to be non-zero.
    static constexpr std::uint16_t kMakerSubValueTag = 0xFFFF;

    // Appends an entry whose tag is not 0 and returns TagCount() - 1. The
    // list keeps at most kMaxTagListBytes of value bytes: a real block's
    // entries refer to less than twice its 64 KB, while a crafted one can
    // point every entry of many directories at one long value. An entry that
    // would pass the limit is left out.
    int AddTag(const TTagEntry& entry);
    static constexpr std::size_t kMaxTagListBytes = std::size_t{1} << 20;
    int IndexOfName(std::string_view name) const;
    std::string TextOfName(std::string_view name) const;
    double ValueOfName(std::string_view name) const;
    int IntValueOfName(std::string_view name) const;
    std::string FormatValue(std::string_view raw, int type, std::string_view valueMap,
                            std::string_view pattern) const;
    void Derive35mm();

private:
    std::size_t keptBytes_ = 0;
};

}  // namespace kavel
