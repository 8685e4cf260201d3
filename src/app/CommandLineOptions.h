#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/Session.h"

namespace kavel {

// What reading the options leaves for the later start-up steps.
struct OptionEffects {
    explicit OptionEffects(Session& session) : session(session) {}

    Session& session;
    int LogLevel = 2;
    bool LogOpenedByOption = false;
    bool NoSave = false;
    bool Minimized = false;
    bool SavePreferences = false;
    bool HelpRequested = false;
    bool VersionRequested = false;
    // Limit switches an option set; start-up leaves these alone.
    std::optional<bool> ThumbWidthEnabled;
    std::optional<bool> ThumbHeightEnabled;
    std::optional<bool> OrigWidthEnabled;
    std::optional<bool> OrigHeightEnabled;
};

// One row of the option table: it registers the option with the parser,
// applies its effect and describes it in the help text.
struct CommandLineOption {
    const char* Name;
    char Letter;        // 0 for a long-only option
    int ArgumentKind;   // long-only options: 0 none, 1 required
    const char* ArgumentName;
    const char* Help;
    void (*Apply)(OptionEffects& effects, const std::string& argument);
};

inline constexpr const char* LetterOptions = "o:h:p:s:qx";

// The letter options' long aliases first, then the long-only options.
const std::vector<CommandLineOption>& CommandLineOptionTable();

const CommandLineOption* FindLetterOption(char letter);
const CommandLineOption* FindLongOption(const std::string& name);

// The usage line and the description that --help and the manual page open with.
inline constexpr const char* CommandLineSynopsis = "kavel [OPTION]... [IMAGE-DIRECTORY]";
inline constexpr const char* CommandLineDescription =
    "Make a web gallery of the JPEG photos in IMAGE-DIRECTORY. With a directory the run\n"
    "scans, saves and, with -q, quits; with --logfile it asks nothing.";

// How the option is written: "-o, --output-directory DIR", "--index".
std::string OptionUsage(const CommandLineOption& option);

std::string CommandLineHelp();

}  // namespace kavel
