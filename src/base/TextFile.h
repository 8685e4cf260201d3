#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavel {

// The file's bytes, nothing for a file that is not there; any other failure
// to read it, a name that is no regular file included, is a
// std::system_error naming the path.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Lines end at CR LF, at a lone CR and at a lone LF; a break at the very end
// adds no empty line.
std::vector<std::string_view> SplitLines(std::string_view text);

// The lines, each followed by CR LF, as a text file holds them.
std::string CrLfText(const std::vector<std::string>& lines);

// Replaces the file atomically with the lines, each followed by CR LF; a
// link at its name is replaced, never followed, as suits generated pages.
// Errors are std::system_error naming the path.
void WriteLinesFile(const std::string& path, const std::vector<std::string>& lines);

}  // namespace kavel
