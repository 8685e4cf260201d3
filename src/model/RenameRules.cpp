/*
 * Works out what a rename field selects, completes and hands back, as functions on byte strings
 * that keep no state between calls.
 */
#include "model/RenameRules.h"

#include <algorithm>

#include "i18n/TextCase.h"

namespace kavel {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The length of a leading run of digits and a "-", 0 when there is none.
std::size_t activePrefixLength(const std::string& text) {
    std::size_t digits = 0;
    while (digits < text.size() && isDigit(text[digits])) ++digits;
    // Digits that run to the end of the text, or are followed by anything but a dash, give 0.
    if (digits == 0 || digits >= text.size() || text[digits] != '-') return 0;
    return digits + 1;
}

}  // namespace

std::string SpacesConverted(std::string text) {
    std::replace(text.begin(), text.end(), ' ', '_');
    return text;
}

TextRange IntelligentSelection(const std::string& text, const std::string& expectedExtension) {
    const std::size_t prefix = activePrefixLength(text);
    const std::size_t extension = expectedExtension.size();
    // The length test has to come first: it keeps the subtractions from wrapping below zero and
    // the prefix from overlapping the extension. "007-beach.jpg" with ".jpg" has 13 bytes, 4 of
    // prefix and 4 of extension, so the selection starts at 4 and is 5 long.
    if (prefix == 0 || text.size() < prefix + extension ||
        !SameTextIgnoringCase(text.substr(text.size() - extension), expectedExtension))
        return {0, text.size()};
    return {prefix, text.size() - prefix - extension};
}

std::string WithExpectedExtension(const std::string& text, const std::string& expectedExtension) {
    if (expectedExtension.empty()) return text;
    const std::size_t dot = text.rfind('.');
    const std::string extension = dot == std::string::npos ? text : text.substr(dot);
    if (SameTextIgnoringCase(extension, expectedExtension)) return text;
    return text + expectedExtension;
}

std::string ExpectedExtensionAfter(const std::string& current, const std::string& requested) {
    if (requested.empty() || requested == current) return current;
    // An empty request has already returned, so front() has a character to read.
    return requested.front() == '.' ? requested : "." + requested;
}

std::string EditedName(const std::string& original, const std::string& shown, const std::string& edited) {
    if (!edited.starts_with(shown)) return edited;
    return original + edited.substr(shown.size());
}

}  // namespace kavel
