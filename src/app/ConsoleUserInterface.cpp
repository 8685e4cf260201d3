/*
 * Carries on the program's conversation over one input and one output stream. Ask and ShowError
 * wipe the progress line before they print, so their text starts on an empty row. SetStatus and
 * SetProgress each store one half of that line and redraw it, and the end of the busy state
 * removes it. The flag progressLineShown_ ties these together: it is set by a draw and lets a
 * clear do nothing when no line stands.
 */
#include "app/ConsoleUserInterface.h"

#include <iostream>
#include <istream>
#include <ostream>
#include <vector>

#include <unistd.h>

namespace kavel {

namespace {

struct Choice {
    DialogAnswer answer;
    char key;
    const char* name;
};

// The order of the list is the order of the letters in the prompt, and its keys are the ones Ask
// accepts.
std::vector<Choice> choicesFor(DialogButtons buttons) {
    switch (buttons) {
        case DialogButtons::YesNo:
            return {{DialogAnswer::Yes, 'y', "yes"}, {DialogAnswer::No, 'n', "no"}};
        case DialogButtons::YesNoCancel:
            return {{DialogAnswer::Yes, 'y', "yes"}, {DialogAnswer::No, 'n', "no"},
                    {DialogAnswer::Cancel, 'c', "cancel"}};
        case DialogButtons::OK:
            break;
    }
    return {{DialogAnswer::OK, 'o', "ok"}};
}

const char* nameOf(DialogAnswer answer, const std::vector<Choice>& choices) {
    for (const Choice& choice : choices)
        if (choice.answer == answer) return choice.name;
    return "ok";
}

// The default's letter is shown in upper case: a yes/no question with default No gives "[y/N] ".
std::string promptFor(const std::vector<Choice>& choices, DialogAnswer defaultAnswer) {
    std::string prompt = "[";
    for (const Choice& choice : choices) {
        // The opening bracket alone has size 1, so the slash is left out before the first letter
        // only.
        if (prompt.size() > 1) prompt += '/';
        // The sum needs lower-case ASCII keys: 'n' - 'a' + 'A' is 'N'.
        prompt += choice.answer == defaultAnswer ? static_cast<char>(choice.key - 'a' + 'A') : choice.key;
    }
    return prompt + "] ";
}

}  // namespace

ConsoleUserInterface::ConsoleUserInterface(std::istream& input, std::ostream& output, bool inputIsTerminal,
                                           bool outputIsTerminal)
    : input_(input), output_(output), inputIsTerminal_(inputIsTerminal), outputIsTerminal_(outputIsTerminal) {}

ConsoleUserInterface::ConsoleUserInterface()
    : ConsoleUserInterface(std::cin, std::cerr, isatty(0) == 1, isatty(2) == 1) {}

DialogAnswer ConsoleUserInterface::Ask(const std::string& text, const std::string& caption, DialogButtons buttons,
                                       DialogIcon, DialogAnswer defaultAnswer) {
    const std::vector<Choice> choices = choicesFor(buttons);
    clearProgressLine();
    output_ << caption << ": " << text << '\n';
    // Without a terminal nothing is read from the input; the answer taken is printed, so the
    // output still shows how the run went on.
    if (!inputIsTerminal_) {
        output_ << "(answered " << nameOf(defaultAnswer, choices) << ")\n";
        return defaultAnswer;
    }
    for (;;) {
        output_ << promptFor(choices, defaultAnswer) << std::flush;
        std::string line;
        // At the end of input every further read would fail too, so the loop has to end here with
        // the default.
        if (!std::getline(input_, line)) return defaultAnswer;
        if (line.empty()) return defaultAnswer;
        // Only the first character counts, so "Y" and "yes" are the same answer; any other letter
        // asks again. The cast to unsigned char is needed because tolower is undefined for
        // negative values.
        const char key = static_cast<char>(std::tolower(static_cast<unsigned char>(line[0])));
        for (const Choice& choice : choices)
            if (choice.key == key) return choice.answer;
    }
}

void ConsoleUserInterface::ShowError(const std::string& message) {
    clearProgressLine();
    output_ << "kavel: " << message << std::endl;
}

void ConsoleUserInterface::SetStatus(const std::string& text) {
    // Only the first line of the text is kept, since the erase sequence clears a single row.
    status_ = text.substr(0, text.find_first_of("\r\n"));
    drawProgressLine();
}

void ConsoleUserInterface::SetProgress(int, int, const std::string& text) {
    progress_ = text;
    drawProgressLine();
}

// "\r" and erase-to-end-of-line redraw the one line in place.
void ConsoleUserInterface::drawProgressLine() {
    if (!outputIsTerminal_) return;
    // A status without progress text draws nothing; it waits in status_ until SetProgress supplies
    // some.
    if (progress_.empty()) {
        clearProgressLine();
        return;
    }
    output_ << "\r\x1b[K" << progress_ << "  " << status_ << std::flush;
    progressLineShown_ = true;
}

void ConsoleUserInterface::clearProgressLine() {
    if (!progressLineShown_) return;
    output_ << "\r\x1b[K" << std::flush;
    progressLineShown_ = false;
}

void ConsoleUserInterface::SetTitle(const std::string& title) { title_ = title; }

// The progress line lives as long as the busy state.
void ConsoleUserInterface::SetBusy(bool busy) {
    if (busy) return;
    progress_.clear();
    clearProgressLine();
}

void ConsoleUserInterface::ProcessEvents() {}

void ConsoleUserInterface::CloseWindow() { closeRequested_ = true; }

void ConsoleUserInterface::Minimise() {}

void ConsoleUserInterface::OpenPreferences() {}

}  // namespace kavel
