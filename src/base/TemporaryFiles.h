#pragma once

#include <string>

namespace kavel {

// The program's own temporary files and scratch directories. Their names
// are hidden, short whatever the name of the file they stand in for, and
// carry no image extension, so a directory scan never takes one for a photo:
// ".kavel-temp-" or ".kavel-scratch-" followed by six random letters and
// digits.

// A mkstemp pattern for a temporary file in directory.
std::string TemporaryFilePattern(const std::string& directory);

// Creates a new, empty scratch directory in directory and returns its path.
// Errors are std::system_error naming the directory.
std::string MakeScratchDirectory(const std::string& directory);

// Removes the regular files in a scratch directory and then the directory;
// whatever else it holds stays, and so does the directory then. Links are
// never followed. Failures are ignored.
void RemoveScratchDirectory(const std::string& path);

// Removes what a run that was killed left in directory: regular files named
// exactly like our temporary files and directories named exactly like our
// scratch directories (as RemoveScratchDirectory does). Links are never
// followed, and nothing else is touched. Failures are ignored.
void RemoveStaleTemporaries(const std::string& directory);

}  // namespace kavel
