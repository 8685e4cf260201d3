#include "support/RecordingUserInterface.h"

namespace kavel::test {

DialogAnswer RecordingUserInterface::Ask(const std::string& text, const std::string& caption, DialogButtons buttons,
                                         DialogIcon icon, DialogAnswer defaultAnswer) {
    Questions.push_back({text, caption, buttons, icon, defaultAnswer});
    if (Answers.empty()) return defaultAnswer;
    const DialogAnswer answer = Answers.front();
    Answers.pop_front();
    return answer;
}

void RecordingUserInterface::SetProgress(int, int, const std::string& text) { ProgressTexts.push_back(text); }

void RecordingUserInterface::ProcessEvents() {
    if (OnProcessEvents) OnProcessEvents();
}

}  // namespace kavel::test
