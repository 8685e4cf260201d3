/*
 * Without an open log, or when writing to it fails, LogMessage returns false and the question
 * reaches the user; a message below the log's threshold still counts as taken.
 */
#include "base/LoggedQuestion.h"

#include "base/LogMessage.h"

namespace kavel {

DialogAnswer AskUnlessLogged(UserInterface& ui, const std::string& message, int level, const std::string& question,
                             const std::string& caption, DialogButtons buttons, DialogIcon icon,
                             DialogAnswer defaultAnswer) {
    if (LogMessage(message, level)) return defaultAnswer;
    return ui.Ask(question, caption, buttons, icon, defaultAnswer);
}

}  // namespace kavel
