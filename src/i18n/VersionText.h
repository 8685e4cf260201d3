#pragma once

#include <optional>
#include <string>

namespace kavel {

// The four numbers of a program version: major.minor.release and the build.
struct ProgramVersion {
    int Major = 0;
    int Minor = 0;
    int Release = 0;
    int Build = 0;
};

// The version the build compiled in; empty when it carries none.
std::optional<ProgramVersion> BuiltVersion();

// Major, minor and release joined by ".", or "err" without version information.
std::string VersionText(const std::optional<ProgramVersion>& version);
std::string VersionText();
// The build number, or "err".
std::string BuildText(const std::optional<ProgramVersion>& version);
std::string BuildText();
// "Kavel v0.1.0 (build 1)".
std::string LongTitle(const std::optional<ProgramVersion>& version);
std::string LongTitle();

}  // namespace kavel
