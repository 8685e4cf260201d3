/*
 * Lower-cases UTF-8 text one code point at a time and builds the comparisons on the result, so
 * both sides are lowered in full before their bytes are compared. ReplaceAllIgnoringCase works on
 * single bytes instead and folds only ASCII letters.
 */
#include "i18n/TextCase.h"

#include <cwctype>

#include <locale.h>
#include <wctype.h>

#include "i18n/Utf8Text.h"

namespace kavel {

namespace {

// glibc's built-in C.UTF-8 locale carries the full Unicode case tables and
// needs no generated locales on the machine.
locale_t unicodeLocale() {
    // Created on the first call and kept for the life of the process. If it is null,
    // lowerCodePoint still maps ASCII and returns other characters unchanged.
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

char32_t lowerCodePoint(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    const locale_t locale = unicodeLocale();
    if (locale == static_cast<locale_t>(nullptr)) return c;
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), locale));
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace

std::string LowerCase(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t codePoint = 0;
        const std::size_t length = DecodeUtf8(text, i, codePoint);
        if (length == 0) {
            // Only one byte is passed over, so decoding resumes right behind it and a valid
            // character there is still lowered.
            result += text[i++];
            continue;
        }
        AppendUtf8(lowerCodePoint(codePoint), result);
        i += length;
    }
    return result;
}

int CompareTextIgnoringCase(std::string_view a, std::string_view b) {
    return LowerCase(a).compare(LowerCase(b));
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) { return CompareTextIgnoringCase(a, b) == 0; }

std::string ReplaceAllIgnoringCase(std::string_view text, std::string_view pattern, std::string_view replacement) {
    // An empty pattern would match at each position without advancing i, and the loop would not
    // end.
    if (pattern.empty()) return std::string(text);
    std::string result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // Keeps text[i + k] in range near the end of the text.
        bool match = i + pattern.size() <= text.size();
        for (std::size_t k = 0; match && k < pattern.size(); ++k)
            match = asciiLower(text[i + k]) == asciiLower(pattern[k]);
        if (match) {
            result += replacement;
            i += pattern.size();
        } else {
            result += text[i++];
        }
    }
    return result;
}

}  // namespace kavel
