/*
 * Decodes the Exif block of a photo and changes single values in it later without rebuilding it.
 * WalkDirectory goes through a directory; each entry is turned into text, remembered if it matters
 * to the program, and added to the tag list, and pointer entries lead to nested walks or to the
 * maker note. What is remembered includes positions, which count from 1, and the writing methods
 * use them to overwrite bytes in the owner's ExifBlock. They therefore need a finished walk and a
 * block whose layout has not changed since. Lookups by name and Derive35mm work on the tag list,
 * so they too come after the walk.
 */
#include "metadata/TImageInfo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <exception>
#include <optional>
#include <utility>

#include "metadata/AsciiText.h"
#include "metadata/DateTimeFields.h"
#include "metadata/ExifTagTable.h"
#include "metadata/TimgData.h"
#include "metadata/TmsInfo.h"
#include "metadata/ValueText.h"

namespace kavel {

namespace {

// The two GPS numbers are small and mean other things in other directories, so walkEntry compares
// them only after checking that it is in a GPS directory.
enum Tag : std::uint16_t {
    kImageWidth = 0x0100,
    kImageLength = 0x0101,
    kMake = 0x010F,
    kModel = 0x0110,
    kOrientation = 0x0112,
    kDateTime = 0x0132,
    kSubIfds = 0x014A,
    kExifOffset = 0x8769,
    kGpsInfo = 0x8825,
    kGpsLatitude = 0x0002,
    kGpsLongitude = 0x0004,
    kExifVersion = 0x9000,
    kDateTimeOriginal = 0x9003,
    kDateTimeDigitized = 0x9004,
    kFlash = 0x9209,
    kMakerNote = 0x927C,
    kUserComment = 0x9286,
    kExifImageWidth = 0xA002,
    kExifImageLength = 0xA003,
    kInteroperabilityOffset = 0xA005,
};

// ListMode is a set of bits, and this one and the next are independent. Without the bit for texts,
// MakeText, ModelText and DateText come out empty because they are cut from the display text,
// while positions, sizes and orientation are still remembered.
constexpr int kDisplayTexts = 2;
constexpr int kTagList = 4;
// The length of "2024:05:01 12:30:00". The NUL that usually follows as the twentieth byte is
// neither needed for reading nor touched by writing.
constexpr int kDateLength = 19;
// Limits the text made from a long array of numbers. The raw bytes kept with a list entry are not
// shortened by it.
constexpr std::size_t kMaxFormattedElements = 128;

// ASCII and UNDEFINED display texts are made from at most this many bytes of
// their value: the printable form keeps 50 characters, and no formatter of
// such a value looks further. A crafted block can point thousands of entries
// at one long value; each then costs a short copy only.
constexpr std::size_t kTextBytes = 64;

// Nested directories reach a few levels in real files (IFD0, Exif, Interop).
// A crafted block can chain thousands of distinct directories, each one more
// level of recursion and another full walk; past this many the rest are not
// walked.
constexpr std::size_t kMaxDirectories = 64;

std::string cut(std::string_view text, std::size_t length) { return std::string(text.substr(0, length)); }

// A decimal field of a date text: leading blanks, then digits only.
std::optional<int> dateField(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    // A field of nothing but blanks counts as unreadable, which is how an unset date is told from
    // one with zeros. " 5" reads as 5, but "5 " is refused because a blank after the digits is not
    // a digit.
    if (text.empty()) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

struct DateEntry {
    int pos;
    int length;
};

// DateTime, DateTimeOriginal and DateTimeDigitized, in the order of StoredDates.
std::array<DateEntry, 3> dateEntries(const TImageInfo& info) {
    return {{{info.DateTimePos, info.DateTimeLen},
             {info.DateOriginalPos, info.DateOriginalLen},
             {info.DateDigitizedPos, info.DateDigitizedLen}}};
}

// Zero padding gives a four-digit year exactly 19 characters, the number that WriteDateAt
// replaces.
std::string exifDateText(const DateTimeFields& f) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", f.Year, f.Month, f.Day, f.Hour, f.Minute,
                  f.Second);
    return text;
}

// Display text of a value before the table's formatter or the printable cut.
std::string rawDisplayText(const TImageInfo& info, const TTagEntry& definition, int type, std::string_view raw) {
    if (type == kAscii || type == kUndefined) raw = raw.substr(0, kTextBytes);
    // ASCII loses one closing NUL if the shortened value ends with it. UNDEFINED below ends at its
    // first NUL and is put in quotes, which the formatters of such values have to expect.
    if (type == kAscii) return std::string(!raw.empty() && raw.back() == '\0' ? raw.substr(0, raw.size() - 1) : raw);
    if (type == kUndefined) return "\"" + std::string(raw.substr(0, raw.find('\0'))) + "\"";
    return info.FormatValue(raw, type, definition.ValueMap, definition.Pattern);
}

std::string displayText(TImageInfo& info, const TTagEntry& definition, std::uint16_t tag, int type,
                        std::string_view raw, std::int64_t valuePos) {
    std::string text = rawDisplayText(info, definition, type, raw);
    // Tag 0 is the default row for unknown tags, so its values get the plain printable form. A
    // formatter sees the text before that form shortens it.
    text = definition.Tag != 0 && definition.Formatter ? definition.Formatter(text) : PrintableText(text);
    if (tag == kUserComment) {
        // The first eight bytes name the character code; the last one ends the text.
        const std::int64_t length = static_cast<std::int64_t>(raw.size()) - 9;
        // Eight bytes of code and one closing byte are left out, so a value of 20 bytes gives a
        // text of 11. This uses the full value, not the 64 bytes the display text was made from.
        // UserCommentPos is the start of the whole value, code included.
        info.UserCommentText = length > 0 ? TrimmedText(raw.substr(8, static_cast<std::size_t>(length))) : std::string();
        info.UserCommentPos = static_cast<int>(valuePos);
        info.UserCommentLen = static_cast<int>(std::max<std::int64_t>(length, 0));
        text = info.UserCommentText;
    }
    info.TraceText += "\r\n" + definition.Caption + " = " + text;
    return text;
}

void walkNested(TImageInfo& info, std::int64_t valuePos, std::int64_t base, std::int64_t length, int kind) {
    const std::int64_t start = static_cast<std::int64_t>(info.ReadU32(valuePos)) + base;
    // Pointers can form a loop or lead to one directory twice. The pair of base and start is
    // entered before a directory's entries are read, so the second arrival ends here.
    if (info.VisitedDirectories.count({base, start}) != 0) return;
    try {
        info.WalkDirectory(start, base, length, kind);
    } catch (const std::exception&) {
        // A damaged nested directory is given up; the walk that led to it goes on.
    }
}

void rememberValue(TImageInfo& info, std::uint16_t tag, int type, std::string_view raw, std::int64_t entryPos,
                   std::int64_t valuePos, int byteCount, const std::string& text, std::int64_t base,
                   std::int64_t length) {
    const int pos = static_cast<int>(valuePos);
    switch (tag) {
        case kImageWidth:
        case kExifImageWidth:
            // Sizes are remembered by the position of the entry's value field, because writeSize
            // needs the type and count just before it. When both width tags occur, the one met
            // last gives position and number, so the two stay together.
            info.WidthPos = static_cast<int>(entryPos + 8);
            info.PixelWidth = RoundToInt(info.NumericValue(raw, type));
            break;
        case kImageLength:
        case kExifImageLength:
            info.HeightPos = static_cast<int>(entryPos + 8);
            info.PixelHeight = RoundToInt(info.NumericValue(raw, type));
            break;
        case kMake: info.MakeText = cut(text, 32); break;
        case kOrientation:
            // IFD0's entry comes first: its tag sorts before every pointer to
            // a nested directory, and the thumbnail's IFD1 is not walked.
            if (info.OrientationPos != 0) break;
            info.OrientationPos = static_cast<int>(entryPos + 8);
            // Other types and counts leave Orientation as it was, and a number outside 1 to 8
            // makes it 0. WriteOrientation refuses to write when it is 0.
            if (type == kShort && byteCount == 2) {
                const int value = info.ReadU16(valuePos);
                info.Orientation = value >= 1 && value <= 8 ? value : 0;
            }
            break;
        case kModel: info.ModelText = cut(text, 40); break;
        case kDateTime:
            // For dates the position is that of the value itself, since 19 characters cannot lie
            // in the four-byte field. DateText is overwritten by whichever of DateTime and
            // DateTimeOriginal comes later in the walk; DateTimeDigitized leaves it alone.
            info.DateTimePos = pos;
            info.DateTimeLen = byteCount;
            info.DateText = cut(text, 20);
            break;
        case kDateTimeOriginal:
            info.DateOriginalPos = pos;
            info.DateOriginalLen = byteCount;
            info.DateText = cut(text, 20);
            break;
        case kDateTimeDigitized:
            info.DateDigitizedPos = pos;
            info.DateDigitizedLen = byteCount;
            break;
        case kExifVersion: info.ExifVersionText = cut(raw, 6); break;
        case kFlash: info.FlashValue = RoundToInt(info.NumericValue(raw, type)); break;
        case kMakerNote:
            // A block has one maker note; only a damaged or crafted one has
            // more MakerNote entries. Walking a note again for each of
            // thousands of them would cost minutes and gigabytes of trace,
            // so the first one is the note.
            if (info.MakerNotePos != 0) break;
            info.MakerNoteBytes = std::string(raw);
            // The position also marks that a note has been met. It is set before decoding, so the
            // mark holds even if decoding raises an exception.
            info.MakerNotePos = pos;
            info.MakerNoteKnown = TmsInfo(info.FromTiff, info).DecodeMakerNote();
            break;
        case kExifOffset:
        case kInteroperabilityOffset:
        // A SubIFDs value can hold several offsets; walkNested reads the one at valuePos, so the
        // first is followed.
        case kSubIfds: walkNested(info, valuePos, base, length, kExifDirectory); break;
        case kGpsInfo:
            // RemoveLocation needs the directory, the base its offsets count from, the pointer
            // entry and the directory holding that entry. They are recorded together from the
            // first GPS pointer and before the nested walk, so they are known even if that walk is
            // given up.
            if (info.GpsDirectoryPos == 0) {
                info.GpsDirectoryPos = static_cast<int>(static_cast<std::int64_t>(info.ReadU32(valuePos)) + base);
                info.GpsBase = base;
                info.GpsPointerPos = entryPos;
                info.GpsPointerDirectory = info.DirectoryWalked;
            }
            walkNested(info, valuePos, base, length, kGpsDirectory);
            break;
        default: break;
    }
}

void walkEntry(TImageInfo& info, std::int64_t entryPos, std::int64_t base, std::int64_t length, int kind) {
    const std::uint16_t tag = info.ReadU16(entryPos);
    const int type = info.ReadU16(entryPos + 2);
    const auto count = static_cast<std::uint32_t>(info.ReadU32(entryPos + 4));
    // The product is made in 64 bits because count can be anything up to 0xFFFFFFFF and would
    // overflow 32 bits with an eight-byte type. A count of 0 or a type of size 0 leaves nothing to
    // read, and the entry is passed over.
    const std::int64_t byteCount = static_cast<std::int64_t>(count) * TypeSize(type);
    if (byteCount == 0) return;
    // Up to four bytes lie in the entry's own field: one SHORT at entryPos + 8. Anything longer
    // has an offset there, to which base is added: a date of 20 bytes with offset 200 and base 13
    // starts at position 213.
    const std::int64_t valuePos =
        byteCount <= 4 ? entryPos + 8 : static_cast<std::int64_t>(info.ReadU32(entryPos + 8)) + base;
    const std::string_view raw = ByteReader(info.Owner.Buffer, info.IsBigEndian).bytes(valuePos, byteCount);

    if (kind == kGpsDirectory && (tag == kGpsLatitude || tag == kGpsLongitude)) info.HasLocation = true;
    const TTagEntry& definition = FindTag(tag, kind);
    std::string text;
    if (info.ListMode & kDisplayTexts) text = displayText(info, definition, tag, type, raw, valuePos);
    // This may walk a nested directory or the maker note, whose tags are then added to the list
    // before the pointer entry itself is added below. IndexOfName returns the first match, so this
    // order decides between equal names.
    rememberValue(info, tag, type, raw, entryPos, valuePos, static_cast<int>(byteCount), text, base, length);
    if ((info.ListMode & kTagList) && definition.Tag != 0) {
        TTagEntry entry = definition;
        entry.Text = text;
        entry.RawBytes = std::string(raw);
        entry.ByteCount = static_cast<std::int32_t>(byteCount);
        entry.ValuePos = static_cast<std::int32_t>(valuePos);
        entry.Format = static_cast<std::uint16_t>(type);
        info.AddTag(entry);
    }
}

void writeSize(TImageInfo& info, int valuePos, int value) {
    if (!info.Owner.ExifBlock || valuePos <= 0 || value < 0) return;
    std::string& segment = info.Owner.ExifBlock->Bytes;
    const ByteReader reader(segment, info.IsBigEndian);
    // The twelve bytes of the entry around the value field: tag at valuePos - 8, type at - 6 and
    // count at - 4. The type and count are read again from the segment, so the new number is
    // written in the width the entry declares.
    if (!reader.contains(valuePos - 8, 12)) return;
    const int type = reader.u16(valuePos - 6);
    const std::int64_t stored = static_cast<std::int64_t>(reader.u32(valuePos - 4)) * TypeSize(type);
    const int width = type == kShort ? 2 : 4;
    // A value longer than the field lies elsewhere and the field holds its
    // offset; one shorter than the number would lose bytes.
    if (stored > 4 || stored < width) return;
    if (width == 2) {
        // A size above 65535 does not fit a SHORT. The old number then stays, since a cut one
        // would be wrong without showing it.
        if (value <= 0xFFFF) info.WriteU16(segment, valuePos, static_cast<std::uint16_t>(value));
    } else {
        info.WriteU32(segment, valuePos, static_cast<std::uint32_t>(value));
    }
}


// Sets the reader's buffer to a maker note and back to the Exif segment, on
// every way out of the walk.
class NoteBuffer {
public:
    NoteBuffer(TImageInfo& info, std::string_view note) : info_(info), segment_(info.Buffer) { info.Buffer = note; }
    ~NoteBuffer() { info_.Buffer = segment_; }
    // A copy would set the buffer back in its own destructor, while the walk is still reading the
    // note.
    NoteBuffer(const NoteBuffer&) = delete;
    NoteBuffer& operator=(const NoteBuffer&) = delete;
    std::string_view segment() const { return segment_; }

private:
    TImageInfo& info_;
    std::string_view segment_;
};

// The walk takes caption, formatter and pattern from the first row with a tag and the value map
// from the last one. The tables in MakerNoteTables hold each tag once, so both searches find the
// same row there; with a duplicate row they would not.
const TTagEntry* firstRowWithTag(const std::vector<TTagEntry>& table, std::uint16_t tag) {
    const auto found = std::find_if(table.begin(), table.end(), [tag](const TTagEntry& row) { return row.Tag == tag; });
    return found == table.end() ? nullptr : &*found;
}

const TTagEntry* lastRowWithTag(const std::vector<TTagEntry>& table, std::uint16_t tag) {
    const auto found = std::find_if(table.rbegin(), table.rend(), [tag](const TTagEntry& row) { return row.Tag == tag; });
    return found == table.rend() ? nullptr : &*found;
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// A maker-note value's text before its row's formatter.
std::string makerDisplayText(const TImageInfo& info, const std::vector<TTagEntry>& table, const TTagEntry* row,
                             std::uint16_t tag, int type, std::string_view raw) {
    // ASCII is quoted here, unlike in the Exif directories, and nikonColorMode counts on that
    // quote. With no NUL in the value, find gives npos and the minimum is the 64-byte limit.
    if (type == kAscii) return quoted(raw.substr(0, std::min(raw.find('\0'), kTextBytes)));
    if (type == kUndefined) return quoted(raw.substr(0, kTextBytes));
    const TTagEntry* mapRow = row ? lastRowWithTag(table, tag) : nullptr;
    try {
        return info.FormatValue(raw, type, mapRow ? mapRow->ValueMap : "", row ? row->Pattern : "");
    } catch (const std::exception&) {
        // A value that cannot be formatted is shown by its first bytes, so one bad value does not
        // end the walk of the note.
        return quoted(raw.substr(0, kTextBytes));
    }
}

void walkMakerEntry(TImageInfo& info, const NoteBuffer& buffer, const std::vector<TTagEntry>& table,
                    std::int64_t entryPos, std::int64_t ifdOffset, std::int64_t adjustment, std::int64_t outsideBase) {
    const std::uint16_t tag = info.ReadU16(entryPos);
    const int type = info.ReadU16(entryPos + 2);
    const auto count = static_cast<std::uint32_t>(info.ReadU32(entryPos + 4));
    const std::int64_t byteCount = static_cast<std::int64_t>(count) * TypeSize(type);
    std::string_view raw;
    if (byteCount <= 4) {
        raw = ByteReader(info.Buffer, info.IsBigEndian).bytes(entryPos + 8, byteCount);
    } else {
        // Read as unsigned, so that an offset with its top bit set stays a large number instead of
        // turning negative in the sum below.
        const std::int64_t offset = static_cast<std::uint32_t>(info.ReadU32(entryPos + 8));
        // The offset counts from 0 and positions from 1, and ifdOffset and adjustment place the
        // offset's origin in the note. With ifdOffset 0 and adjustment 1, offset 26 gives position
        // 27. In a note of 100 bytes an eight-byte value at position 93 ends at 100 and is read
        // from the note; one at 94 is read from the segment at outsideBase + offset.
        const std::int64_t valuePos = offset + ifdOffset - adjustment + 2;
        // A value whose last byte lies past the note's end is looked for in
        // the Exif segment; one that ends with the note is still inside it.
        if (valuePos + byteCount - 1 > static_cast<std::int64_t>(info.Buffer.size()))
            raw = ByteReader(buffer.segment(), info.IsBigEndian).bytes(outsideBase + offset, byteCount);
        else
            raw = ByteReader(info.Buffer, info.IsBigEndian).bytes(valuePos, byteCount);
    }

    const TTagEntry* row = firstRowWithTag(table, tag);
    const std::string label = row ? row->Caption : "Unknown";
    // Comes after the value has been fetched, so a skipped tag goes through the same read as the
    // others. Without the list bit in ListMode, MakerTrace gets nothing either.
    if (EqualsIgnoringAsciiCase(label, "SKIP") || !(info.ListMode & kTagList)) return;

    const std::string text = makerDisplayText(info, table, row, tag, type, raw);
    std::string listed;
    if (row && row->SubValues) {
        // The sub-value function runs before this row's entry is added, so tags it adds through
        // AddMakerTag stand ahead of the row in the list.
        info.MakerTrace += row->SubValues(text, info) + "\r\n" + label + " = " + text;
        listed = text;
    } else {
        listed = row && row->Formatter ? row->Formatter(text) : PrintableText(text);
        info.MakerTrace += "\r\n" + label + " = " + listed;
    }
    // A tag without a row has now been traced as "Unknown". There is no name to list it under.
    if (!row) return;
    TTagEntry entry = *row;
    entry.Text = listed;
    entry.RawBytes = std::string(raw);
    entry.Format = static_cast<std::uint16_t>(type);
    // Marks the entry as coming from a maker note, as AddMakerTag does for sub-values.
    entry.Origin = 1;
    info.AddTag(entry);
}

}  // namespace

TImageInfo::TImageInfo(TimgData& owner, int listMode) : Owner(owner), ListMode(listMode) { FillTagTableCaptions(); }

void TImageInfo::WalkDirectory(std::int64_t start, std::int64_t base, std::int64_t length, int kind) {
    // The set is not emptied between walks, so the limit is on the directories this object walks
    // in total and not on their depth.
    if (VisitedDirectories.size() >= kMaxDirectories) return;
    VisitedDirectories.insert({base, start});
    const std::int64_t count = ReadU16(start);
    if (start + 2 + 12 * count > start + base + length) {
        Owner.StatusText = "Illegally sized directory";
        return;
    }
    // An entry may start a walk of its own inside the loop. The outer start is put back at the
    // end, so that a GPS pointer further on is recorded with the directory it stands in.
    const std::int64_t outer = std::exchange(DirectoryWalked, start);
    for (std::int64_t i = 0; i < count; ++i) walkEntry(*this, start + 2 + 12 * i, base, length, kind);
    DirectoryWalked = outer;
}

double TImageInfo::ShotDateTime() const {
    const auto [dateTime, original, digitized] = dateEntries(*this);
    // The time of exposure is preferred, then the time of digitizing; DateTime comes last because
    // it commonly changes when a file is edited. An unreadable date is passed over like a missing
    // one, and 0 means that none could be read.
    for (const auto& [pos, length] : {original, digitized, dateTime})
        if (const auto date = DateAt(pos, length)) return *date;
    return 0;
}

bool TImageInfo::HasReadableDate() const {
    return std::ranges::any_of(dateEntries(*this),
                               [this](const DateEntry& entry) { return DateAt(entry.pos, entry.length).has_value(); });
}

std::optional<double> TImageInfo::DateAt(std::int64_t pos, std::int64_t length) const {
    // Reads from the owner's buffer because the remembered positions refer to the Exif segment,
    // while Buffer can point at a maker note.
    const ByteReader reader(Owner.Buffer, IsBigEndian);
    if (length < kDateLength || !reader.contains(pos, kDateLength)) return std::nullopt;
    return ReadExifDate(reader.bytes(pos, kDateLength));
}

// Returns 0 for an unreadable text, so a caller who must tell that from a real value of 0 needs
// ReadExifDate.
double TImageInfo::ParseExifDate(std::string_view text) { return ReadExifDate(text).value_or(0); }

std::optional<double> TImageInfo::ReadExifDate(std::string_view text) {
    if (text.size() < kDateLength) return std::nullopt;
    const auto field = [text](std::size_t first, std::size_t length) { return dateField(text.substr(first, length)); };
    // Fields are taken by place and the characters between them are not looked at, so
    // "2024-05-01T12:30:00" reads the same as the form with colons. A single unreadable field
    // makes the whole date unreadable.
    const auto year = field(0, 4), month = field(5, 2), day = field(8, 2);
    const auto hour = field(11, 2), minute = field(14, 2), second = field(17, 2);
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    return DateTimeFields{*year, *month, *day, *hour, *minute, *second, 0}.ToValue();
}

double TImageInfo::NumericValue(std::string_view raw, int type) const {
    if (IsIntegerType(type)) return BytesToInt(raw);
    if (type == kRational || type == kSRational) {
        if (raw.size() < 8) return 0;
        const std::int32_t denominator = BytesToInt(raw.substr(4, 4));
        // A zero denominator counts as no value. Callers such as Derive35mm treat 0 as missing, so
        // they need no test of their own; 350/10 gives 35.
        if (denominator == 0) return 0;
        return static_cast<double>(BytesToInt(raw.substr(0, 4))) / denominator;
    }
    return 0;
}

std::int32_t TImageInfo::BytesToInt(std::string_view bytes) const {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(bytes[i]);
        // The bytes 01 02 give 258 in big-endian order and 513 in little-endian order. Of a value
        // longer than four bytes, big-endian order keeps the last four, as the earlier ones are
        // shifted out, and little-endian order keeps the first four.
        if (IsBigEndian)
            value = (value << 8) | byte;
        else if (i < 4)
            value |= static_cast<std::uint32_t>(byte) << (8 * i);
    }
    return static_cast<std::int32_t>(value);
}

int TImageInfo::ShiftDates(double bias) {
    // All dates are read before any is written: two entries may share one value.
    const auto entries = dateEntries(*this);
    std::array<std::optional<double>, 3> dates;
    std::ranges::transform(entries, dates.begin(),
                           [this](const DateEntry& entry) { return DateAt(entry.pos, entry.length); });
    int moved = 0;
    // If two entries point at the same bytes, both write the same moved date: with a bias of 1,
    // May 1 becomes May 2 and not May 3. Both count as moved.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (dates[i] && WriteDateAt(entries[i].pos, *dates[i] + bias)) ++moved;
    return moved;
}

bool TImageInfo::WriteDateAt(std::int64_t pos, double dateTime) {
    const auto fields = DateTimeFields::FromValue(dateTime);
    // A moved date that cannot be expressed as fields is not written, and the entry keeps its old
    // text.
    if (!fields || !Owner.ExifBlock) return false;
    std::string& segment = Owner.ExifBlock->Bytes;
    if (!ByteReader(segment, IsBigEndian).contains(pos, kDateLength)) return false;
    // The position counts from 1, the string index from 0. Replacing 19 characters by 19 keeps
    // every later position right and leaves the closing NUL in place.
    segment.replace(static_cast<std::size_t>(pos - 1), kDateLength, exifDateText(*fields));
    return true;
}

StoredDates TImageInfo::DateValues() const {
    const ByteReader reader(Owner.Buffer, IsBigEndian);
    const auto entries = dateEntries(*this);
    StoredDates values;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].pos > 0)
            values[i] = {entries[i].pos, std::string(reader.upTo(entries[i].pos, entries[i].length))};
    return values;
}

void TImageInfo::WriteDateValues(const StoredDates& dates) {
    if (!Owner.ExifBlock) return;
    std::string& segment = Owner.ExifBlock->Bytes;
    const auto entries = dateEntries(*this);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const StoredDate& stored = dates[i];
        const auto count = static_cast<std::int64_t>(stored.Bytes.size());
        // A value is put back just where it was taken from: its position must still be the
        // entry's, and it must fit both the entry's length and the segment. One that does not
        // match is left out and the others are still written.
        if (stored.Pos == 0 || stored.Pos != entries[i].pos || count > entries[i].length ||
            !ByteReader(segment, IsBigEndian).contains(stored.Pos, count))
            continue;
        segment.replace(static_cast<std::size_t>(stored.Pos - 1), stored.Bytes.size(), stored.Bytes);
    }
}

void TImageInfo::AdjustDimensions(int height, int width) {
    // Without a known old size there is nothing to correct. PixelWidth and PixelHeight are not
    // updated afterwards, so they go on describing the size that was read.
    if (PixelHeight <= 0 || PixelWidth <= 0) return;
    if (width == PixelWidth && height == PixelHeight) return;
    writeSize(*this, HeightPos, height);
    writeSize(*this, WidthPos, width);
}

bool TImageInfo::WriteOrientation(int value) {
    // Changes an existing value and does not add an entry, so a block without a readable
    // orientation gives false and stays unchanged.
    if (!Owner.ExifBlock || OrientationPos <= 0 || Orientation == 0 || value < 1 || value > 8) return false;
    if (!WriteU16(Owner.ExifBlock->Bytes, OrientationPos, static_cast<std::uint16_t>(value))) return false;
    Orientation = value;
    return true;
}

namespace {

// The entries after the pointer and the link to the next directory move up
// one place; the twelve bytes they leave are zero.
void removePointerEntry(TImageInfo& info, std::string& segment) {
    const ByteReader reader(segment, info.IsBigEndian);
    const std::int64_t directory = info.GpsPointerDirectory;
    const std::int64_t entry = info.GpsPointerPos;
    if (directory <= 0 || !reader.contains(directory, 2)) return;
    const std::int64_t count = reader.u16(directory);
    // One past the four-byte link to the next directory. A directory at 9 with 3 entries has them
    // at 11 to 46 and the link at 47 to 50, so end is 51.
    const std::int64_t end = directory + 2 + 12 * count + 4;
    if (count == 0 || entry < directory + 2 || entry + 12 > end - 4 || !reader.contains(directory, end - directory))
        return;
    // In that example an entry at 23 is removed by moving bytes 35 to 50 to 23 to 38, after which
    // 39 to 50 are zeroed and the count becomes 2. A forward copy is right for overlapping ranges
    // here because the target lies before the source.
    std::copy(segment.begin() + (entry + 12 - 1), segment.begin() + (end - 1), segment.begin() + (entry - 1));
    std::fill(segment.begin() + (end - 12 - 1), segment.begin() + (end - 1), '\0');
    info.WriteU16(segment, directory, static_cast<std::uint16_t>(count - 1));
    // These positions point into entries, and those behind the removed one have moved up by
    // twelve. Without this a later AdjustDimensions or WriteOrientation would hit the wrong bytes.
    // Date positions need no change, as a date's value lies outside the directory.
    for (int* pos : {&info.WidthPos, &info.HeightPos, &info.OrientationPos})
        if (*pos > entry && *pos < end) *pos -= 12;
}

}  // namespace

bool TImageInfo::RemoveLocation() {
    if (!Owner.ExifBlock || GpsDirectoryPos <= 0) return false;
    std::string& segment = Owner.ExifBlock->Bytes;
    const ByteReader reader(segment, IsBigEndian);
    const auto blank = [&segment, &reader](std::int64_t pos, std::int64_t count) {
        if (count <= 0 || !reader.contains(pos, count)) return;
        std::fill_n(segment.begin() + (pos - 1), count, '\0');
    };
    if (!reader.contains(GpsDirectoryPos, 2)) return false;
    const std::int64_t count = reader.u16(GpsDirectoryPos);
    std::int64_t entries = 0;
    // Stops at the first entry that is not wholly inside the segment, so a count that is too large
    // does no harm and entries holds the number really there.
    for (; entries < count && reader.contains(GpsDirectoryPos + 2 + 12 * entries, 12); ++entries) {
        const std::int64_t entryPos = GpsDirectoryPos + 2 + 12 * entries;
        const std::int64_t byteCount = static_cast<std::int64_t>(reader.u32(entryPos + 4)) * TypeSize(reader.u16(entryPos + 2));
        // Values longer than four bytes, such as a latitude of three rationals with 24 bytes, lie
        // elsewhere and are blanked through their offset. This must happen before the directory is
        // blanked, since the offsets are read from it. Shorter values lie in the entries and go
        // with them.
        if (byteCount > 4) blank(static_cast<std::int64_t>(reader.u32(entryPos + 8)) + GpsBase, byteCount);
    }
    blank(GpsDirectoryPos, 2 + 12 * entries);
    removePointerEntry(*this, segment);
    // Position 0 means that there is no GPS directory, so a second call returns false without
    // touching the segment.
    GpsDirectoryPos = 0;
    HasLocation = false;
    return true;
}

void TImageInfo::WalkMakerNote(std::string_view note, const std::vector<TTagEntry>& table, std::int64_t ifdOffset,
                               std::int64_t adjustment, std::int64_t outsideBase) {
    // From here on ReadU16 and ReadU32 read the note instead of the segment, so this object has to
    // exist before the count is read.
    const NoteBuffer buffer(*this, note);
    try {
        const std::int64_t count = ReadU16(ifdOffset + 1);
        for (std::int64_t k = 0; k < count; ++k)
            walkMakerEntry(*this, buffer, table, ifdOffset + 3 + 12 * k, ifdOffset, adjustment, outsideBase);
    } catch (const std::exception& error) {
        // Tags added before the error stay in the list, and the walk of the Exif directory that
        // led here can go on.
        Owner.StatusText = std::string("Error Detected = ") + error.what();
    }
}

void TImageInfo::AddMakerTag(std::string_view name, std::string_view text, int format) {
    if (!(ListMode & kTagList)) return;
    TTagEntry entry;
    entry.Origin = 1;
    // The sub-values share this one tag number, so a single one can be found by its name but not
    // by its number.
    entry.Tag = kMakerSubValueTag;
    entry.Name = name;
    entry.Caption = name;
    entry.Text = text;
    entry.RawBytes = text;
    entry.ByteCount = static_cast<std::int32_t>(text.size());
    entry.Format = static_cast<std::uint16_t>(format);
    AddTag(entry);
}

int TImageInfo::AddTag(const TTagEntry& entry) {
    // An entry that would exceed the limit is left out, though a smaller one after it may still
    // fit. keptBytes_ never passes the limit, so the subtraction cannot wrap. The return value is
    // then the index of the last entry already in the list, or -1 if it is empty.
    if (entry.Tag == 0 || entry.RawBytes.size() > kMaxTagListBytes - keptBytes_) return TagCount() - 1;
    Tags.push_back(entry);
    keptBytes_ += entry.RawBytes.size();
    return TagCount() - 1;
}

void TImageInfo::ReleaseListing(std::span<const std::string_view> keptTags) {
    // Assigning an empty string would keep the old buffer.
    const auto release = [](std::string& text) { std::string().swap(text); };
    release(TraceText);
    release(MakerTrace);
    release(MakerNoteBytes);
    release(UserCommentText);
    // Names are compared without regard to case, and duplicates of a kept name all stay in their
    // old order, so IndexOfName still finds the same one first.
    std::erase_if(Tags, [keptTags](const TTagEntry& entry) {
        return std::none_of(keptTags.begin(), keptTags.end(),
                            [&entry](std::string_view name) { return EqualsIgnoringAsciiCase(entry.Name, name); });
    });
    for (TTagEntry& entry : Tags) {
        release(entry.Caption);
        release(entry.ValueMap);
        release(entry.Pattern);
        // ValueOfName computes numbers from these bytes for integers and rationals. For other
        // types NumericValue returns 0 whatever the bytes are, so they can go; the display text
        // stays in each case.
        if (!IsIntegerType(entry.Format) && entry.Format != kRational && entry.Format != kSRational)
            release(entry.RawBytes);
    }
    Tags.shrink_to_fit();
}

int TImageInfo::IndexOfName(std::string_view name) const {
    const auto found = std::find_if(Tags.begin(), Tags.end(),
                                    [name](const TTagEntry& entry) { return EqualsIgnoringAsciiCase(entry.Name, name); });
    return found == Tags.end() ? -1 : static_cast<int>(found - Tags.begin());
}

std::string TImageInfo::TextOfName(std::string_view name) const {
    const int index = IndexOfName(name);
    return index < 0 ? std::string() : Tags[static_cast<std::size_t>(index)].Text;
}

// A missing tag and a stored 0 both give 0. IndexOfName tells them apart where that matters.
double TImageInfo::ValueOfName(std::string_view name) const {
    const int index = IndexOfName(name);
    if (index < 0) return 0;
    const TTagEntry& entry = Tags[static_cast<std::size_t>(index)];
    return NumericValue(entry.RawBytes, entry.Format);
}

int TImageInfo::IntValueOfName(std::string_view name) const { return RoundToInt(ValueOfName(name)); }

std::string TImageInfo::FormatValue(std::string_view raw, int type, std::string_view valueMap,
                                    std::string_view pattern) const {
    const int size = TypeSize(type);
    if (size == 0) return "0";
    // Bytes left over after the last full element are ignored: five bytes of SHORT values give two
    // elements.
    const std::size_t count = std::min(raw.size() / static_cast<std::size_t>(size), kMaxFormattedElements);
    std::string text;
    for (std::size_t k = 0; k < count; ++k) {
        if (k > 0) text += ", ";
        const std::string_view element = raw.substr(k * static_cast<std::size_t>(size), static_cast<std::size_t>(size));
        if (IsIntegerType(type)) {
            // The map is searched with the decimal text of each element, so an array has its
            // numbers mapped one by one.
            const std::string value = std::to_string(BytesToInt(element));
            text += valueMap.empty() ? value : MapText(valueMap, value);
        } else if (type == kRational || type == kSRational) {
            text += std::to_string(BytesToInt(element.substr(0, 4))) + "/" + std::to_string(BytesToInt(element.substr(4)));
            if (!valueMap.empty()) text += MapText(valueMap, text);
        } else if (type == kFloat || type == kDouble) {
            // Floating-point values are not decoded; this fixed text stands in for each of them.
            text += "-9999.99";
        } else {
            text += "?";
        }
    }
    if (pattern.empty()) return text;
    // A pattern with "%s" takes the finished text, so "%s mm" makes "35/1 mm" of 35/1. Any other
    // pattern is a number format for the value itself, so "%5.2f" gives "35.00", and the text
    // built above is dropped.
    const auto slot = pattern.find("%s");
    if (slot != std::string_view::npos)
        return std::string(pattern.substr(0, slot)) + text + std::string(pattern.substr(slot + 2));
    return FormatReal(pattern, NumericValue(raw, type));
}

void TImageInfo::Derive35mm() {
    // A value stored by the camera takes precedence. The entry added at the end carries the same
    // name apart from case, so a second call stops here as well.
    if (IndexOfName("FocalLengthin35mmFilm") >= 0) return;
    int unit = IntValueOfName("FocalPlaneResolutionUnit");
    if (unit <= 0) unit = IntValueOfName("ResolutionUnit");
    // In Exif, unit 2 is the inch and 3 the centimetre, here in millimetres. With any other unit
    // the sensor's size cannot be worked out.
    const double factor = unit == 2 ? 25.4 : unit == 3 ? 10 : 0;
    const double focalLength = ValueOfName("FocalLength");
    if (factor == 0 || focalLength == 0) return;
    const int x = IntValueOfName("FocalPlaneXResolution");
    // Pixels divided by pixels per unit give the sensor's width: 3600 pixels at 4000 per inch are
    // 22.86 mm, and 2400 pixels high are 15.24 mm. The diagonal is then 27.47 mm and the ratio
    // about 1.575, so a 50 mm lens comes out as 78.74.
    const double sensorWidth = x > 0 ? factor * PixelWidth / x : 0;
    const int y = IntValueOfName("FocalPlaneYResolution");
    const double sensorHeight = y > 0 ? factor * PixelHeight / y : 0;
    // The product is 0 when either side is unknown, which would leave a diagonal too short or a
    // division by zero below.
    if (!(sensorWidth * sensorHeight > 0)) return;
    // The diagonal of a 36 x 24 mm frame over the sensor's diagonal.
    const double ratio = 43.26661531 / std::sqrt(sensorWidth * sensorWidth + sensorHeight * sensorHeight);
    const TTagEntry* definition = FindExifTagByName("FocalLengthIn35mmFilm");
    if (!definition) return;
    TTagEntry entry = *definition;
    entry.Format = kSRational;
    entry.Text = FormatReal("%5.2f", focalLength * ratio);
    // The result exists as text alone. With no raw bytes ValueOfName gives 0 for this entry, so
    // readers have to use TextOfName.
    entry.RawBytes.clear();
    entry.Pattern = "%s mm";
    AddTag(entry);
    TraceText += "\r\n" + entry.Caption + " = " + entry.Text;
}

}  // namespace kavel
