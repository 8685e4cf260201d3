/*
 * Builds a text report from a container without changing it. The status always comes first;
 * without an Exif block the report ends right after it, so the reference to the image data is
 * bound only once the block is known to exist. Entries and traces then pass through small helpers
 * that each return finished, indented lines.
 */
#include "metadata/ExifListing.h"

#include <cstdio>
#include <string_view>

#include "metadata/TimgData.h"

namespace kavel {

namespace {

// The position in the array is the format code, so the order matters. A code outside 0 to 12 is
// shown as its number.
const char* const kTypeNames[] = {"0",     "BYTE",  "ASCII",  "SHORT", "LONG",  "RATIONAL", "SBYTE",
                                  "UNDEF", "SSHORT", "SLONG", "SRATIONAL", "FLOAT", "DOUBLE"};

std::string typeName(int format) {
    return format >= 0 && format < static_cast<int>(std::size(kTypeNames)) ? kTypeNames[format] : std::to_string(format);
}

std::string hex(unsigned tag) {
    // "0x", four digits and the terminator take seven bytes; snprintf cuts off a longer number
    // instead of writing past the array.
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", tag);
    return text;
}

std::string entryLine(const TTagEntry& entry) {
    return "  " + hex(entry.Tag) + (entry.Origin == 1 ? " maker " : " ") + entry.Name + " (" + typeName(entry.Format) +
           ") = " + entry.Text + "\n";
}

// A trace holds lines that each begin with CR LF.
std::string traceLines(std::string_view trace) {
    std::string lines;
    while (!trace.empty()) {
        // Each round strips one leading CR LF and leaves the next one in place for the following
        // round.
        if (trace.starts_with("\r\n")) trace.remove_prefix(2);
        const auto end = trace.find("\r\n");
        lines += "  " + std::string(trace.substr(0, end)) + "\n";
        // The last line has no CR LF after it, and removing npos characters would be out of range.
        if (end == std::string_view::npos) break;
        trace.remove_prefix(end);
    }
    return lines;
}

}  // namespace

std::string ExifListing(const TimgData& data) {
    std::string text = "Status: " + data.StatusText + "\n";
    if (!data.ExifData) return text + "No Exif block\n";
    const TImageInfo& info = *data.ExifData;
    text += std::string("Byte order: ") + (info.IsBigEndian ? "Motorola" : "Intel") + "\n";
    text += "Make: " + info.MakeText + "\nModel: " + info.ModelText + "\n";
    if (!info.MakerNoteBytes.empty())
        text += std::string("Maker note: ") + std::to_string(info.MakerNoteBytes.size()) + " bytes, " +
                (info.MakerNoteKnown ? "known layout" : "unknown layout") + "\n";
    text += "\nTag list (" + std::to_string(info.TagCount()) + " entries):\n";
    for (const TTagEntry& entry : info.Tags) text += entryLine(entry);
    text += "\nTrace:\n" + traceLines(info.TraceText);
    if (!info.MakerTrace.empty()) text += "\nMaker trace:\n" + traceLines(info.MakerTrace);
    return text;
}

}  // namespace kavel
