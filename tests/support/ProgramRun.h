#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace kavel::test {

// How a run of the real program ended.
struct ProgramOutcome {
    int ExitStatus = -1;  // -1 when it did not exit by itself
    bool TimedOut = false;
    std::string Output;  // standard output
    std::string Errors;  // standard error
    long PeakKilobytes = 0;
};

// Starts the program with the arguments as they are (no shell between), HOME
// set to `home`, the other variables that locate the preferences file and
// the display removed, standard input empty. A run that takes longer than
// `limit` is killed, so a hang fails the test instead of stopping the suite.
class ProgramRun {
public:
    explicit ProgramRun(std::string home) : home_(std::move(home)) {}

    ProgramRun& Environment(const std::string& name, const std::string& value);
    ProgramRun& WorkingDirectory(const std::string& directory);
    ProgramRun& Limit(std::chrono::milliseconds limit);

    ProgramOutcome Run(const std::vector<std::string>& arguments) const;

private:
    std::string home_;
    std::map<std::string, std::string> environment_;
    std::string workingDirectory_;
    std::chrono::milliseconds limit_{std::chrono::seconds(60)};
};

}  // namespace kavel::test
