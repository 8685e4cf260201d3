// Reads arbitrary bytes as a command line (arguments separated by NUL bytes)
// through the whole start-up: option parsing, conversions, preferences, log.
// Arguments holding "/" are skipped, so that every file an option names
// stays in the scratch directory the target works in.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "FuzzScratch.h"
#include "app/StartUp.h"
#include "base/LogMessage.h"
#include "model/Session.h"
#include "support/RecordingUserInterface.h"

namespace {

std::vector<std::string> argumentsOf(std::string_view bytes) {
    std::vector<std::string> arguments{"kavel"};
    if (bytes.empty()) return arguments;
    for (std::size_t start = 0; start <= bytes.size();) {
        const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
        arguments.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

bool staysInScratch(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments)
        if (argument.find('/') != std::string::npos) return false;
    return true;
}

// The default preferences location is the scratch directory too.
bool useScratchAsHome() {
    for (const char* variable : {"APPDATA", "USERPROFILE", "WINDIR"}) unsetenv(variable);
    return setenv("HOME", kavel::fuzz::ScratchDirectory().c_str(), 1) == 0;
}

// Relative names are read in the scratch directory while the object lives;
// the fuzzer's own relative paths are read outside it.
class InScratchDirectory {
public:
    InScratchDirectory() : previous_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (previous_ < 0 || chdir(kavel::fuzz::ScratchDirectory().c_str()) != 0) std::abort();
    }
    ~InScratchDirectory() {
        if (fchdir(previous_) != 0) std::abort();
        close(previous_);
    }
    InScratchDirectory(const InScratchDirectory&) = delete;
    InScratchDirectory& operator=(const InScratchDirectory&) = delete;

private:
    int previous_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool homeSet = useScratchAsHome();
    if (!homeSet) std::abort();
    const std::vector<std::string> arguments = argumentsOf({reinterpret_cast<const char*>(data), size});
    if (!staysInScratch(arguments)) return 0;
    const InScratchDirectory scratch;
    kavel::test::RecordingUserInterface ui;
    kavel::Session session(ui, std::make_unique<kavel::TPreferences>("Kavel.ini", [](const std::string&) {}));
    kavel::StartUp(session, arguments);
    kavel::CloseActiveLog();
    return 0;
}
