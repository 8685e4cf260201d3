// Decodes arbitrary bytes as the comma text of a code block and checks that
// encoding is stable: once a block has been stored and read back, storing it
// again reads back the same lines. (The first round may drop trailing empty
// lines, since a trailing comma adds no line.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "prefs/CommaText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> decoded = kavel::DecodeCommaText({reinterpret_cast<const char*>(data), size});
    const std::vector<std::string> stored = kavel::DecodeCommaText(kavel::EncodeCommaText(decoded));
    if (kavel::DecodeCommaText(kavel::EncodeCommaText(stored)) != stored) std::abort();
    return 0;
}
