/*
 * Turns the template's lines into one HTML page per gallery entry. NumberSlides has to run before
 * any page is built: it stores each entry's slide number, and both the file's own name and the
 * links to neighbouring slides are made from that number. WriteSlide then has BuildSlide treat
 * each template line on its own, as a marker line replaced by profile code or as a plain line with
 * variables, and writes the result. The positions point into the entry list without owning
 * anything, so the entries must outlive them.
 */
#include "gallery/SlidePages.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "base/TextFile.h"
#include "base/UserInterface.h"
#include "gallery/TemplateVariables.h"
#include "gallery/TextEncoders.h"
#include "i18n/FormatText.h"
#include "i18n/TextCase.h"
#include "i18n/Translate.h"
#include "model/Thumb.h"
#include "model/ThumbScrollBox.h"
#include "prefs/Preferences.h"

namespace kavel {

namespace {

// Blank, tab, LF, CR and FF; the vertical tab is not white space here.
constexpr std::string_view WhiteSpace = " \t\n\r\f";

bool isWhiteSpace(char c) { return WhiteSpace.find(c) != std::string_view::npos; }

char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool startsWithAsciiIgnoringCase(std::string_view text, std::string_view start) {
    if (text.size() < start.size()) return false;
    for (std::size_t i = 0; i < start.size(); ++i)
        if (asciiUpper(text[i]) != asciiUpper(start[i])) return false;
    return true;
}

// The sizes must agree as well, so "IMGS" is not taken for "IMG" but falls through to the unknown
// words.
bool isWord(std::string_view word, std::string_view upperCaseWord) {
    return word.size() == upperCaseWord.size() && startsWithAsciiIgnoringCase(word, upperCaseWord);
}

// The word of a marker line as written, nothing for any other line. Matched
// by hand rather than with std::regex, whose matcher recurses per character
// and can exhaust the stack on a long template line.
std::optional<std::string_view> markerWord(std::string_view line) {
    constexpr std::string_view CommentOpening = "<!--";
    constexpr std::string_view MarkerStart = "KAVEL_";
    // min() turns npos into the line's length, for which substr() gives an empty view; npos itself
    // would make it throw std::out_of_range on a blank line.
    std::size_t at = std::min(line.find_first_not_of(WhiteSpace), line.size());
    if (line.substr(at, CommentOpening.size()) != CommentOpening) return std::nullopt;
    at = std::min(line.find_first_not_of(WhiteSpace, at + CommentOpening.size()), line.size());
    if (!startsWithAsciiIgnoringCase(line.substr(at), MarkerStart)) return std::nullopt;
    at += MarkerStart.size();
    // The "-" also ends the word, so a marker without blanks works: in "<!--KAVEL_IMG-->" the word
    // starts at 10, the "-" is found at 13, and "IMG" remains.
    const std::size_t end = std::min(line.find_first_of(" \t\n\r\f-", at), line.size());
    // "KAVEL_" with no word after it leaves the line a plain one.
    if (end == at) return std::nullopt;
    return line.substr(at, end - at);
}

// Whether the line holds `opening` ("$$NEXT_", any letter case) followed by
// at least one character that is neither white space nor "$".
bool holdsPrefixedVariable(std::string_view line, std::string_view opening) {
    // The bound guarantees a character after the opening, so a line ending in "$$NEXT_" gives
    // false without reading past its end. Adding on the left also avoids an unsigned underflow
    // when the line is shorter than the opening.
    for (std::size_t i = 0; i + opening.size() < line.size(); ++i) {
        const char following = line[i + opening.size()];
        if (startsWithAsciiIgnoringCase(line.substr(i), opening) && following != '$' && !isWhiteSpace(following))
            return true;
    }
    return false;
}

std::string markerCode(std::string_view word, std::string_view line, const SlidePosition& position,
                       const TPreferences& preferences) {
    if (isWord(word, "IMG")) return preferences.SlideshowImg;
    if (isWord(word, "PREV")) return position.Number == 1 ? preferences.SlideshowPrevFirst : preferences.SlideshowPrev;
    if (isWord(word, "NEXT"))
        return position.Number == position.Count ? preferences.SlideshowNextLast : preferences.SlideshowNext;
    if (isWord(word, "FIRST")) return preferences.SlideshowFirstSlide;
    if (isWord(word, "LAST")) return preferences.SlideshowLastSlide;
    // An unknown word keeps its line: markerLine puts the marker comment in front of the whole
    // original line, and the variables in it are still filled in.
    return std::string(line);
}

std::string markerLine(std::string_view word, std::string_view line, const TThumb& entry,
                       const SlidePosition& position, const TPreferences& preferences) {
    std::string code = markerCode(word, line, position, preferences);
    // The unprefixed pass leaves "$$NEXT_NAME$$" alone, because "$$NAME$$" does not occur in it;
    // the passes below fill in such names from the other entries.
    code = SubstituteEntryVariables(code, entry, "", preferences);
    if (isWord(word, "FIRST")) code = SubstituteEntryVariables(code, *position.First, "FIRST_", preferences);
    if (isWord(word, "LAST")) code = SubstituteEntryVariables(code, *position.Last, "LAST_", preferences);
    // A pass works out all values of the neighbour, so it is skipped when the code names none of
    // them. On the last slide there is no neighbour, and "$$NEXT_" variables stay as written;
    // "$$PREV_" ones do the same on slide 1.
    if (position.Number < position.Count && position.Next && holdsPrefixedVariable(code, "$$NEXT_"))
        code = SubstituteEntryVariables(code, *position.Next, "NEXT_", preferences);
    if (position.Number > 1 && position.Previous && holdsPrefixedVariable(code, "$$PREV_"))
        code = SubstituteEntryVariables(code, *position.Previous, "PREV_", preferences);
    return "<!-- KAVEL_" + std::string(word) + " --> " + code;
}

std::string plainLine(std::string_view line, const TThumb& entry, const SlidePosition& position,
                      const TPreferences& preferences) {
    // The counters go first, so a comment that happens to contain "$$IMGCOUNT$$" is inserted as it
    // is. Marker lines get no counters, and prefixed variables on plain lines stay unreplaced.
    std::string text = ReplaceAllIgnoringCase(line, "$$IMGCOUNT$$", std::to_string(position.Count));
    text = ReplaceAllIgnoringCase(text, "$$IMGNUMBER$$", std::to_string(position.Number));
    return SubstituteEntryVariables(text, entry, "", preferences);
}

std::optional<std::string> readableText(const std::string& path) {
    try {
        return ReadWholeFile(path);
    } catch (const std::system_error&) {
        // Only a std::system_error counts as an unreadable file; other exceptions, such as
        // std::bad_alloc, pass through to the caller.
        return std::nullopt;
    }
}

bool goOnWithoutTemplate(const std::string& path, UserInterface& ui) {
    const std::string text = FormatText(Translate("%s not found.\r\nContinue anyway?"), {path});
    return ui.Ask(text, Translate("Failure"), DialogButtons::YesNo, DialogIcon::None, DialogAnswer::Yes) ==
           DialogAnswer::Yes;
}

}  // namespace

SlideTemplateLoad LoadSlideTemplate(const std::string& path, UserInterface& ui) {
    // A file that can be read but is empty is still a template and raises no question.
    if (const auto text = readableText(path)) {
        SlideTemplate slideTemplate;
        for (const auto line : SplitLines(*text)) slideTemplate.Lines.emplace_back(line);
        return {false, std::move(slideTemplate)};
    }
    // The answer is negated: Yes gives Declined false and no template, so the run goes on without
    // slides; No gives Declined true.
    return {!goOnWithoutTemplate(path, ui), std::nullopt};
}

std::string SlideFileName(const TThumb& entry, const TPreferences& preferences) {
    // With the prefix "Slide", number 7, the image "IMG_1.JPG" and both options on, the name grows
    // from "Slide007" to "Slide007-IMG_1.html" and ends as "slide007-img_1.html".
    std::string name = preferences.SlidePrefix + ThreeDigits(entry.SlideNumber);
    if (preferences.ImageNamesInSlideNames) name += "-" + WithoutExtension(entry.Filename());
    name += ".html";
    return preferences.LowerCaseSaving ? LowerCase(name) : name;
}

std::vector<SlidePosition> NumberSlides(TThumbScrollBox& list) {
    std::vector<TThumb*> active;
    for (int i = 0; i < list.Count(); ++i) {
        TThumb& entry = list.Items(i);
        // Clears the number of an earlier run, which an entry that has since left the gallery
        // would otherwise keep.
        entry.SlideNumber = -1;
        if (entry.InGallery()) {
            active.push_back(&entry);
            // The entry is already in the vector, so the size is its number counted from 1.
            entry.SlideNumber = static_cast<int>(active.size());
        }
    }
    std::vector<SlidePosition> positions;
    const int count = static_cast<int>(active.size());
    for (int r = 1; r <= count; ++r) {
        // Slide r is active[r - 1], hence the previous one is active[r - 2] and the next
        // active[r]: with three entries, slide 2 gets active[0] and active[2]. With no active
        // entry the loop does not run, so front() and back() are not called on an empty vector.
        positions.push_back({.Number = r,
                             .Count = count,
                             .Previous = r > 1 ? active[r - 2] : nullptr,
                             .Next = r < count ? active[r] : nullptr,
                             .First = active.front(),
                             .Last = active.back()});
    }
    return positions;
}

std::vector<std::string> BuildSlide(const SlideTemplate& slideTemplate, const TThumb& entry,
                                    const SlidePosition& position, const TPreferences& preferences) {
    std::vector<std::string> lines;
    lines.reserve(slideTemplate.Lines.size());
    // Each template line gives exactly one element, in the template's order, even when the
    // profile's code for a marker is empty.
    for (const auto& line : slideTemplate.Lines) {
        if (const auto word = markerWord(line))
            lines.push_back(markerLine(*word, line, entry, position, preferences));
        else
            lines.push_back(plainLine(line, entry, position, preferences));
    }
    return lines;
}

std::string WriteSlide(const SlideTemplate& slideTemplate, const TThumb& entry, const SlidePosition& position,
                       const TPreferences& preferences) {
    // The two parts are joined without a separator, so the directory has to end with its own.
    const std::string path = entry.SaveToDirName() + SlideFileName(entry, preferences);
    WriteLinesFile(path, BuildSlide(slideTemplate, entry, position, preferences));
    return path;
}

}  // namespace kavel
