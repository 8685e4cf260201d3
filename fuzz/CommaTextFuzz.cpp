// Decodes arbitrary bytes as the comma text of a code block and checks that
// the lines survive being stored and read back, but for empty lines at the
// end, which the stored form cannot keep: a trailing comma adds no line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "prefs/CommaText.h"

namespace {

std::vector<std::string> withoutTrailingEmptyLines(std::vector<std::string> lines) {
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> lines = kavel::DecodeCommaText({reinterpret_cast<const char*>(data), size});
    const std::vector<std::string> stored = kavel::DecodeCommaText(kavel::EncodeCommaText(lines));
    if (withoutTrailingEmptyLines(stored) != withoutTrailingEmptyLines(lines)) std::abort();
    return 0;
}
