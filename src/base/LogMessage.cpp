#include "base/LogMessage.h"

#include <exception>
#include <string>

#include "i18n/Translate.h"

namespace kavel {

namespace {

std::unique_ptr<TLogFileStream> activeLog;

std::string levelTag(int level) {
    switch (level) {
        case 1: return Translate("[Error  ] ");
        case 2: return Translate("[Warning] ");
        case 3: return Translate("[Hint   ] ");
        case 4: return Translate("  ");
        default: return {};
    }
}

// Every kind of line break is taken out, not only CR LF: a file name may
// hold a lone line feed or carriage return, and one left in would start a
// line of the log that looks like the program's own.
std::string withoutLineBreaks(const std::string& text) {
    std::string joined = text;
    std::erase_if(joined, [](char c) { return c == '\r' || c == '\n'; });
    return joined;
}

}  // namespace

bool LogMessage(const std::string& text, int level) {
    if (!activeLog) return false;
    try {
        activeLog->WriteLine(levelTag(level) + withoutLineBreaks(text), level);
    } catch (const std::exception&) {
        // A log that cannot be written is no log: the caller asks the user.
        return false;
    }
    return true;
}

TLogFileStream* ActiveLog() { return activeLog.get(); }

void OpenActiveLog(std::unique_ptr<TLogFileStream> log) { activeLog = std::move(log); }

void CloseActiveLog() { activeLog.reset(); }

}  // namespace kavel
