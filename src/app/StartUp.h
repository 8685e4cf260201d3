#pragma once

#include <string>
#include <vector>

#include "model/Session.h"

namespace kavel {

struct StartUpResult {
    // A directory argument was given: the batch run is to follow.
    bool BatchStart = false;
    // The batch run saves after scanning (false after -x/--no-save).
    bool BatchSave = true;
    bool CommandLineError = false;
    bool HelpRequested = false;
    bool VersionRequested = false;
    bool Minimise = false;
    // The batch-mode hint is shown: the preferences will not be written back.
    bool ShowBatchHint = false;
};

// Reads the command line into the session: preferences, window flags, log and
// working settings. `arguments` is the whole argument vector, program path
// first. A command-line error has been shown through the session's front end
// when the result says so; no batch run follows it.
StartUpResult StartUp(Session& session, const std::vector<std::string>& arguments);

}  // namespace kavel
