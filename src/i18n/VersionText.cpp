#include "i18n/VersionText.h"

namespace kavel {

std::string VersionText() {
#if defined(KAVEL_VERSION_MAJOR) && defined(KAVEL_VERSION_MINOR) && defined(KAVEL_VERSION_PATCH)
    return std::to_string(KAVEL_VERSION_MAJOR) + "." + std::to_string(KAVEL_VERSION_MINOR) + "." +
           std::to_string(KAVEL_VERSION_PATCH);
#else
    return "err";
#endif
}

int BuildNumber() {
#ifdef KAVEL_BUILD_NUMBER
    return KAVEL_BUILD_NUMBER;
#else
    return 0;
#endif
}

std::string LongTitle() { return "Kavel v" + VersionText() + " (build " + std::to_string(BuildNumber()) + ")"; }

}  // namespace kavel
