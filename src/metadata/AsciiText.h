/*
 * Compares ASCII text without regard to case; only A to Z are folded, so the bytes of UTF-8
 * sequences must match exactly.
 */
#pragma once

#include <algorithm>
#include <string_view>

namespace kavel {

inline char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

}  // namespace kavel
