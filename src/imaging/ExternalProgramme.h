#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kavel {

// Replaces every %NAME% whose NAME is a defined environment variable by its
// value; anything else, references to undefined variables included, stays.
std::string ExpandProgramPath(const std::string& text);

// Splits a parameter string into arguments: blanks and tabs separate them,
// double quotes group (and are removed), and "" inside quotes stands for one
// double quote.
std::vector<std::string> SplitParameters(const std::string& parameters);

// A placeholder of a parameter string ("$$NAME$$") and what stands for it.
struct Placeholder {
    std::string name;
    std::string value;
};
using Placeholders = std::vector<Placeholder>;

// The placeholders of the configured commands.
Placeholders ResamplePlaceholders(const std::string& path, int width, int height);
Placeholders RotatePlaceholders(const std::string& path);
Placeholders ViewPlaceholders(const std::string& fileName);

// The arguments of a parameter string: split first, then every placeholder
// in each argument replaced without regard to case. A value is never split
// or scanned again, so a file name is always one argument and the whole of
// it, whatever characters it holds.
std::vector<std::string> CommandArguments(const std::string& parameters, const Placeholders& placeholders);

// Starts `programme` (looked up on PATH when it has no "/") with the
// arguments of `parameters` and waits, without a time limit, for it to end.
// Returns its exit status (128 + the signal number when a signal ended it),
// or -1 when it could not be started. The command line as configured,
// programme path, one blank and the parameter string, is cut to its first
// 511 characters before the placeholders are replaced, so that no value is
// ever cut short. No shell is involved.
std::int32_t RunAndWait(const std::string& programme, const std::string& parameters,
                        const Placeholders& placeholders = {});

// Starts `programme` as RunAndWait does, in `workingDirectory`, and returns
// once it runs; the programme runs on independently. False when it could
// not be started: no such programme, or the working directory is gone.
bool StartDetached(const std::string& programme, const std::string& parameters, const Placeholders& placeholders,
                   const std::string& workingDirectory);

}  // namespace kavel
