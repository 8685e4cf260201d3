#pragma once

#include <exception>
#include <string>

namespace kavel {

class TPreferences;
class TThumb;
class TThumbScrollBox;

enum class RotateDirection { Left, Right };

// Whether a turn that way runs the configured programme (its switch is on and
// its command is not empty) rather than the built-in lossless turn.
bool RotatesWithProgramme(const TPreferences& preferences, RotateDirection direction);

// Turns the file of the entry named `name` by 90 degrees in place and reloads
// the entry, then arranges the list; nothing when no entry has exactly that
// name. The built-in turn works in the DCT domain and keeps every marker
// segment; the entry is reloaded from the turned image at full decoding
// quality. A programme's result is not checked: the entry is reloaded from
// whatever it left. Errors of reading, turning or writing reach the caller
// with the file as it was and the entry not reloaded. The entry turned, or
// nullptr.
TThumb* RotateEntry(TThumbScrollBox& list, const TPreferences& preferences, const std::string& name,
                    RotateDirection direction);

// What the user is told when the turn of the file named `name` failed: the
// file, then why.
std::string TurnFailureText(const std::string& name, const std::exception& error);

}  // namespace kavel
