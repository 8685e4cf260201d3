#pragma once

#include <cstddef>
#include <string>

namespace kavel {

// What the rename dialog does to the name being typed. Positions and lengths
// count bytes of the UTF-8 text.

// Every blank becomes "_"; the text keeps its length, so a caret keeps its place.
std::string SpacesConverted(std::string text);

struct TextRange {
    std::size_t start = 0;
    std::size_t length = 0;
    bool operator==(const TextRange&) const = default;
};

// The part a user most likely wants to retype: for an active order prefix,
// the name and the extension ("007-beach.jpg" with ".jpg"), the part between
// them, letter case ignored; otherwise the whole text. An inactive prefix
// ("007x-") keeps the whole text selected.
TextRange IntelligentSelection(const std::string& text, const std::string& expectedExtension);

// The text with the expected extension appended unless its own extension
// (from its last ".", or the whole text without one) already is that one,
// letter case ignored. Applying it twice changes nothing more; an empty
// expected extension changes nothing.
std::string WithExpectedExtension(const std::string& text, const std::string& expectedExtension);

// The extension the dialog keeps when asked to expect `requested`: the
// current one for an empty or equal request, otherwise the request with a
// "." in front when it has none.
std::string ExpectedExtensionAfter(const std::string& current, const std::string& requested);

// The name the dialog hands back for `edited`, the UTF-8 text of the field,
// when it was filled with `original`, which showed as `shown` (bytes that
// are not UTF-8 become replacement characters there). The part the user
// kept at the front, all of it or all but what was appended (the
// extension), comes back as the original's own bytes; anything else is the
// field's UTF-8 text.
std::string EditedName(const std::string& original, const std::string& shown, const std::string& edited);

}  // namespace kavel
