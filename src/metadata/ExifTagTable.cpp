#include "metadata/ExifTagTable.h"

#include <algorithm>
#include <vector>

#include "metadata/AsciiText.h"

namespace kavel {

namespace {

bool isCapital(char c) { return c >= 'A' && c <= 'Z'; }

TTagEntry row(std::uint16_t tag, std::string name, std::string valueMap = {}, std::string pattern = {},
              std::string caption = {}) {
    TTagEntry entry;
    entry.Tag = tag;
    entry.Name = std::move(name);
    entry.ValueMap = std::move(valueMap);
    entry.Pattern = std::move(pattern);
    entry.Caption = std::move(caption);
    return entry;
}

std::vector<TTagEntry> withCaptions(std::vector<TTagEntry> rows) {
    for (TTagEntry& entry : rows)
        if (entry.Caption.empty()) entry.Caption = SplitCaption(entry.Name);
    return rows;
}

const char* const kResolutionUnits = "1:None Specified,2:Inch,3:Centimeter";

// The rows the reader and the derived focal length rely on; the last row is
// the default definition.
const std::vector<TTagEntry>& exifTable() {
    static const std::vector<TTagEntry> table = withCaptions({
        row(0x0100, "ImageWidth"),
        row(0x0101, "ImageLength"),
        row(0x010F, "Make"),
        row(0x0110, "Model"),
        row(0x0128, "ResolutionUnit", kResolutionUnits),
        row(0x0132, "DateTime"),
        row(0x014A, "SubIFDs"),
        row(0x8769, "ExifOffset"),
        row(0x8825, "GPSInfo"),
        row(0x9000, "ExifVersion"),
        row(0x9003, "DateTimeOriginal"),
        row(0x9004, "DateTimeDigitized"),
        row(0x9209, "Flash"),
        row(0x920A, "FocalLength", {}, "%5.2f mm"),
        row(0x920E, "FocalPlaneXResolution"),
        row(0x920F, "FocalPlaneYResolution"),
        row(0x9210, "FocalPlaneResolutionUnit", kResolutionUnits),
        row(0x927C, "MakerNote"),
        row(0x9286, "UserComment"),
        row(0xA002, "ExifImageWidth"),
        row(0xA003, "ExifImageLength"),
        row(0xA005, "InteroperabilityOffset"),
        row(0xA20E, "FocalPlaneXResolution"),
        row(0xA20F, "FocalPlaneYResolution"),
        row(0xA210, "FocalPlaneResolutionUnit", kResolutionUnits),
        row(0xA405, "FocalLengthin35mmFilm", {}, "%5.2f mm", "Focal Length in 35mm Film"),
        row(0x0000, "Unknown"),
    });
    return table;
}

const std::vector<TTagEntry>& gpsTable() {
    static const std::vector<TTagEntry> table = withCaptions({
        row(0x0000, "GPSVersionID"),
        row(0x0001, "GPSLatitudeRef"),
        row(0x0002, "GPSLatitude"),
        row(0x0003, "GPSLongitudeRef"),
        row(0x0004, "GPSLongitude"),
        row(0x0005, "GPSAltitudeRef", "0:Sealevel"),
        row(0x0006, "GPSAltitude"),
        row(0x001E, "GPSDifferential"),
    });
    return table;
}

const TTagEntry& lastRowWithTag(const std::vector<TTagEntry>& rows, std::size_t searched, std::uint16_t tag,
                                const TTagEntry& fallback) {
    const auto end = rows.begin() + static_cast<std::ptrdiff_t>(searched);
    const auto found = std::find_if(std::make_reverse_iterator(end), rows.rend(),
                                    [tag](const TTagEntry& entry) { return entry.Tag == tag; });
    return found == rows.rend() ? fallback : *found;
}

}  // namespace

const TTagEntry& FindTag(std::uint16_t tag, int kind) {
    const std::vector<TTagEntry>& exif = exifTable();
    const TTagEntry& fallback = exif.back();
    if (kind == kExifDirectory) return lastRowWithTag(exif, exif.size() - 1, tag, fallback);
    if (kind == kGpsDirectory) return lastRowWithTag(gpsTable(), gpsTable().size(), tag, fallback);
    return fallback;
}

const TTagEntry* FindExifTagByName(std::string_view name) {
    const std::vector<TTagEntry>& exif = exifTable();
    const auto found = std::find_if(exif.begin(), exif.end(),
                                    [name](const TTagEntry& entry) { return EqualsIgnoringAsciiCase(entry.Name, name); });
    return found == exif.end() ? nullptr : &*found;
}

std::string SplitCaption(std::string_view name) {
    std::string caption;
    bool previousCapital = true;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool capital = isCapital(c) || i == 0;
        if (i > 0 && capital && !previousCapital) caption += ' ';
        caption += c;
        previousCapital = capital;
    }
    return caption;
}

}  // namespace kavel
