#include "base/TextFile.h"

#include <cstdint>
#include <system_error>
#include <vector>

#include "base/AtomicFile.h"
#include "base/RegularFile.h"

namespace kavel {

// Opened as a regular file only: a FIFO or a device under the name of a
// template or a preferences file would otherwise hold the program up or be
// read without end.
std::optional<std::string> ReadWholeFile(const std::string& path) {
    try {
        const std::vector<std::uint8_t> bytes = RegularFile::readWhole(path);
        return std::string(bytes.begin(), bytes.end());
    } catch (const std::system_error& error) {
        if (error.code() == std::errc::no_such_file_or_directory || error.code() == std::errc::not_a_directory)
            return std::nullopt;
        throw;
    }
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
}

std::string CrLfText(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void WriteLinesFile(const std::string& path, const std::vector<std::string>& lines) {
    AtomicFile::writeFile(path, CrLfText(lines), LinkAtTarget::Replace);
}

}  // namespace kavel
