/*
 * Opens the active log in a form that tests can compare, and splits text into lines.
 */
#include "support/TestLog.h"

#include <memory>

#include "base/LogFileStream.h"
#include "base/LogMessage.h"

namespace kavel::test {

void OpenTestLog(const std::string& path, int threshold) {
    OpenActiveLog(std::make_unique<TLogFileStream>(path, true));
    // These settings go to the active log, so it has to be opened first.
    ActiveLog()->Level = static_cast<std::uint8_t>(threshold);
    ActiveLog()->Timestamps = false;
}

std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    // Text behind the last CR LF is left out: "a", CR LF, "b" gives just "a".
    for (std::size_t from = 0, end; (end = text.find("\r\n", from)) != std::string::npos; from = end + 2)
        lines.push_back(text.substr(from, end - from));
    return lines;
}

}  // namespace kavel::test
