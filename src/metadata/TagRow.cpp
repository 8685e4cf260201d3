/*
 * Expands compact table rows into tag definitions that own copies of their strings; fields a row
 * cannot carry keep their defaults.
 */
#include "metadata/TagRow.h"

#include "metadata/ExifTagTable.h"

namespace kavel {

std::vector<TTagEntry> TagEntries(std::span<const TagRow> rows, CaptionSource captions) {
    std::vector<TTagEntry> entries;
    entries.reserve(rows.size());
    for (const TagRow& row : rows) {
        TTagEntry& entry = entries.emplace_back();
        entry.Tag = row.tag;
        // Must not be null, since std::string cannot be assigned from a null pointer.
        entry.Name = row.name;
        entry.Caption = row.details.caption;
        // A caption given as "" counts as absent too.
        if (entry.Caption.empty())
            entry.Caption = captions == CaptionSource::SplitName ? SplitCaption(entry.Name) : entry.Name;
        entry.ValueMap = row.details.valueMap;
        entry.Pattern = row.details.pattern;
        entry.Formatter = row.details.formatter;
        entry.SubValues = row.details.subValues;
    }
    return entries;
}

}  // namespace kavel
