#pragma once

namespace kavel {

struct Session;

enum class GenerateOutcome {
    Scanned,   // the directory was listed and every name was tried
    Declined,  // a question ended the action before anything was loaded
    Aborted,   // Abort, or the user abandoned the directory after a load error
};

// The Generate action: a fresh image list from the working settings'
// directory, its JPEG files in case-insensitive name order, leaving out files
// named like thumbnails and taking over the previous scan's entries of
// unchanged files. Every question goes to the log first and is asked only
// when no log took it. Throws std::runtime_error "Directory does not exist!
// (…)" when the directory is missing; the list is unchanged then.
GenerateOutcome Generate(Session& session);

}  // namespace kavel
