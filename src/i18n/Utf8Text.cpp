/*
 * Converts between UTF-8 bytes and code points. DecodeUtf8 holds the validity rules and
 * IsValidUtf8 steps through a text by the lengths it returns, while AppendUtf8 encodes the number
 * it is given without checking it.
 */
#include "i18n/Utf8Text.h"

namespace kavel {

// `i` must lie inside the text. When the result is 0, codePoint may hold a partial value and must
// not be used.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& codePoint) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        // Each following byte adds six bits: E2 82 AC starts with 2, becomes 0x82, then 0x20AC.
        codePoint = (codePoint << 6) | (byte(i + k) & 0x3F);
    }
    // Indexed by length. C0 80 decodes to 0, below the 0x80 a two-byte sequence must reach, and is
    // refused.
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < smallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

void AppendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // U+00E9 gives C3 A9: the top bits 3 go into the lead byte, the low six bits 0x29 into the
        // next.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t codePoint = 0;
        const std::size_t length = DecodeUtf8(text, i, codePoint);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string Latin1AsUtf8(std::string_view text) {
    std::string result;
    result.reserve(text.size() * 2);
    // Without the cast, a byte from 0x80 up would turn into a huge code point where char is
    // signed.
    for (const char c : text) AppendUtf8(static_cast<unsigned char>(c), result);
    return result;
}

}  // namespace kavel
