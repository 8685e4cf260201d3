/*
 * Formats the compiled-in version as text. The overloads without an argument pass BuiltVersion()
 * to those that take a version, so the formatting can be used with other values too.
 */
#include "i18n/VersionText.h"

namespace kavel {

// All four macros must be defined; with one missing there is no version and the texts show "err".
std::optional<ProgramVersion> BuiltVersion() {
#if defined(KAVEL_VERSION_MAJOR) && defined(KAVEL_VERSION_MINOR) && defined(KAVEL_VERSION_PATCH) && \
    defined(KAVEL_BUILD_NUMBER)
    return ProgramVersion{KAVEL_VERSION_MAJOR, KAVEL_VERSION_MINOR, KAVEL_VERSION_PATCH, KAVEL_BUILD_NUMBER};
#else
    return std::nullopt;
#endif
}

std::string VersionText(const std::optional<ProgramVersion>& version) {
    if (!version) return "err";
    // The build number is left out here; LongTitle adds it through BuildText.
    return std::to_string(version->Major) + "." + std::to_string(version->Minor) + "." +
           std::to_string(version->Release);
}

std::string VersionText() { return VersionText(BuiltVersion()); }

std::string BuildText(const std::optional<ProgramVersion>& version) {
    return version ? std::to_string(version->Build) : "err";
}

std::string BuildText() { return BuildText(BuiltVersion()); }

std::string LongTitle(const std::optional<ProgramVersion>& version) {
    return "Kavel v" + VersionText(version) + " (build " + BuildText(version) + ")";
}

std::string LongTitle() { return LongTitle(BuiltVersion()); }

}  // namespace kavel
