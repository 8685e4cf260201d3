#pragma once

#include <string>
#include <string_view>

namespace kavel {

// "&", "<", ">", double and single quotes as entities; nothing else.
std::string HtmlEncode(std::string_view text);

// Every byte but ASCII letters and digits as "%" and two upper-case
// hexadecimal digits; names are UTF-8, so these are the bytes of the file
// names written.
std::string UrlEncode(std::string_view text);

// Drops "<" ">" and everything between them, nesting counted.
std::string StripTags(std::string_view text);

// The comment on one line: CR LF, LF CR, LF and CR each become one blank,
// and the text ends before its first NUL.
std::string NormaliseComment(std::string_view comment);

// The name without its extension: the last "." and what follows it, unless a
// "/" follows that ".".
std::string WithoutExtension(std::string_view name);

// Decimal with at least three digits after the sign ("007", "-001", "1234").
std::string ThreeDigits(int number);

}  // namespace kavel
