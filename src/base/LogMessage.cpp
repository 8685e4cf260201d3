#include "base/LogMessage.h"

#include <exception>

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

std::string withoutLineBreaks(const std::string& text) {
    std::string joined;
    joined.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "\r\n") == 0) {
            ++i;
            continue;
        }
        joined += text[i];
    }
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
