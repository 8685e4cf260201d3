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

// Starts `programme` (looked up on PATH when it has no "/") with the split
// `parameters` and waits, without a time limit, for it to end. Returns its
// exit status (128 + the signal number when a signal ended it), or -1 when it
// could not be started. The command line, programme path, one blank and the
// parameters, is cut to its first 511 characters first. No shell is involved.
std::int32_t RunAndWait(const std::string& programme, const std::string& parameters);

// Starts `programme` with the split `parameters` in `workingDirectory` and
// returns at once; the programme runs on independently. False when it could
// not be started.
bool StartDetached(const std::string& programme, const std::string& parameters,
                   const std::string& workingDirectory);

// The parameter strings of the configured commands, placeholders replaced
// without regard to case.
std::string ResampleParameters(const std::string& parameters, const std::string& path, int width, int height);
std::string RotateParameters(const std::string& parameters, const std::string& path);
std::string ViewParameters(const std::string& parameters, const std::string& fileName);

}  // namespace kavel
