#include "metadata/TmsInfo.h"

#include <cstdint>
#include <optional>

#include "metadata/MakerNoteTables.h"
#include "metadata/TImageInfo.h"

namespace kavel {

namespace {

// Where a layout's directory lies and how its value offsets count: the
// directory starts at byte `ifdOffset` of the note, a value offset m points
// at note position m + ifdOffset - adjustment + 2, and a value that does not
// fit the note is looked for at Exif segment position outsideBase + m.
struct NoteLayout {
    MakerLayout layout;
    std::int64_t ifdOffset;
    std::int64_t adjustment;
    std::int64_t outsideBase;
};

std::string upperKey(const std::string& make) {
    std::string key = make.substr(0, 5);
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return key;
}

// The character after the first blank of the model, or its first character
// when it has no blank; 0 when there is none.
char modelLetter(const std::string& model) {
    const auto blank = model.find(' ');
    const std::size_t at = blank == std::string::npos ? 0 : blank + 1;
    return at < model.size() ? model[at] : '\0';
}

}  // namespace

bool TmsInfo::DecodeMakerNote() {
    MakerKey = upperKey(info_.MakeText);
    const std::string& note = info_.MakerNoteBytes;
    const std::int64_t n = info_.MakerNotePos;
    std::optional<NoteLayout> found;
    bool intelOrder = false;
    if (MakerKey == "NIKON") {
        const bool laterVersion = info_.ExifVersionText > "0210" ||
                                  (info_.ExifVersionText.empty() && modelLetter(info_.ModelText) == 'D' && fromTiff_);
        if (laterVersion)
            found = NoteLayout{MakerLayout::NikonLater, 18, 9, 0};
        else if (note.starts_with("Nikon"))
            found = NoteLayout{MakerLayout::NikonFirst, 8, n, 0};
        else
            found = NoteLayout{MakerLayout::NikonLater, 0, n - 8, 0};
    } else if (MakerKey == "OLYMP") {
        found = NoteLayout{MakerLayout::Olympus, 8, n, 9};
    } else if (MakerKey == "CASIO") {
        if (note.starts_with("QVC"))
            found = NoteLayout{MakerLayout::CasioQvc, 6, n - 2, 0};
        else
            found = NoteLayout{MakerLayout::CasioFirst, 0, n - 8, 0};
    } else if (MakerKey == "FUJIF") {
        // Fujifilm writes its note in Intel order whatever the block's order is.
        found = NoteLayout{MakerLayout::Fujifilm, 12, 13, 0};
        intelOrder = true;
    } else if (MakerKey == "CANON") {
        found = NoteLayout{MakerLayout::Canon, 0, n - 8, 0};
    } else if (MakerKey == "SEIKO") {
        found = NoteLayout{MakerLayout::Seiko, 8, n, 0};
    } else if (MakerKey == "SANYO") {
        found = NoteLayout{MakerLayout::Sanyo, 8, n, 0};
    } else if (MakerKey == "MINOL") {
        found = NoteLayout{MakerLayout::Minolta, 0, n - 8, 0};
    }
    if (!found) return false;

    const bool blockOrder = info_.IsBigEndian;
    if (intelOrder) info_.IsBigEndian = false;
    info_.WalkMakerNote(note, MakerTable(found->layout), found->ifdOffset, found->adjustment, found->outsideBase);
    info_.IsBigEndian = blockOrder;
    MakerKey = info_.MakeText;
    return true;
}

}  // namespace kavel
