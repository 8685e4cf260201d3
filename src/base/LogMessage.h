#pragma once

#include <memory>
#include <string>

#include "base/LogFileStream.h"

namespace kavel {

// Hands a message to the one open log: line breaks (CR LF, a lone CR, a lone
// LF) are taken out, joining the parts without a separator; the level's tag
// goes in front (0 progress: none, 1 "[Error  ] ", 2 "[Warning] ",
// 3 "[Hint   ] ", 4 two blanks). True when a log took it,
// also when its threshold dropped the line; false without a log or when the
// write failed. Callers ask the user only on false.
bool LogMessage(const std::string& text, int level);

// The process-wide open log, nullptr when there is none.
TLogFileStream* ActiveLog();
// Makes log the open log, closing any that was open before.
void OpenActiveLog(std::unique_ptr<TLogFileStream> log);
void CloseActiveLog();

}  // namespace kavel
