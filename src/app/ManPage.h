#pragma once

#include <string>

namespace kavel {

// The manual page kavel(1) in the man macros of troff: the usage and the
// options of --help from the same table, then examples of batch use, the
// files the program reads and writes, its environment and its exit status.
// `date` goes into the title line.
std::string ManPage(const std::string& date);

// How kavel-exif is called; its usage message and its manual page show it.
inline constexpr const char* ExifToolSynopsis = "kavel-exif FILE...";

// The manual page kavel-exif(1), laid out like kavel(1): what the listing of
// each file holds, examples, the exit status.
std::string ExifToolManPage(const std::string& date);

// `text` as troff prints it literally: backslashes, minus signs, quotes,
// tildes and carets escaped, and every line that would start with a control
// character guarded.
std::string RoffText(const std::string& text);

}  // namespace kavel
