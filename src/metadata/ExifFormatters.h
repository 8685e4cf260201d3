#pragma once

#include <string>

namespace kavel {

// The formatters of the tag tables. Each takes the display text the value
// got from its type and returns a better one; one that cannot read its input
// raises std::invalid_argument.

// "YCbCr" for the bytes 01 02 03 00: the four bytes after the opening quote.
std::string FormatComponentsConfiguration(const std::string& text);

// An APEX shutter value as seconds, with the fraction of a second for short times.
std::string FormatShutterSpeed(const std::string& text);

// The flash bits in words: "On, auto mode" for 25.
std::string FormatFlash(const std::string& text);

// The text after the eight bytes that name the character code.
std::string FormatUserComment(const std::string& text);

// The byte list of a Windows XP text tag (UTF-16LE) as text: the low byte of
// each character, as a Latin-1 character written in UTF-8.
std::string FormatWindowsText(const std::string& text);

// Three fractions degrees, minutes, seconds, as whole numbers of each.
std::string FormatGpsAngle(const std::string& text);

// Three fractions hours, minutes, seconds as "h:m:s".
std::string FormatGpsTime(const std::string& text);

}  // namespace kavel
