#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kavel {

// Decodes the code point that starts at byte `i`; its length in bytes, 0 for
// a sequence that is not UTF-8 (overlong, a surrogate, beyond U+10FFFF, cut
// short).
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& codePoint);

void AppendUtf8(char32_t codePoint, std::string& out);

bool IsValidUtf8(std::string_view text);

// Each byte read as the Latin-1 character of that number, written in UTF-8.
std::string Latin1AsUtf8(std::string_view text);

}  // namespace kavel
