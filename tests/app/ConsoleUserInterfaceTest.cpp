#include "app/ConsoleUserInterface.h"

#include <sstream>

#include <gtest/gtest.h>

namespace kavel {
namespace {

TEST(ConsoleUserInterface, WithoutATerminalTheDefaultIsTakenAndSaid) {
    std::istringstream input("n\n");
    std::ostringstream output;
    ConsoleUserInterface console(input, output, false);
    EXPECT_EQ(console.Ask("Line one\r\nline two", "Confirm generation", DialogButtons::YesNo, DialogIcon::Question,
                          DialogAnswer::Yes),
              DialogAnswer::Yes);
    EXPECT_EQ(output.str(), "Confirm generation: Line one\r\nline two\n(answered yes)\n");
}

TEST(ConsoleUserInterface, OnATerminalTheAnswerIsRead) {
    const struct {
        const char* typed;
        DialogAnswer answer;
    } cases[] = {
        {"n\n", DialogAnswer::No},
        {"Yes\n", DialogAnswer::Yes},
        {"c\n", DialogAnswer::Cancel},
        {"\n", DialogAnswer::No},              // Enter takes the default
        {"maybe\ny\n", DialogAnswer::Yes},     // asked again until the answer is one of the buttons
        {"", DialogAnswer::No},                // end of input takes the default
    };
    for (const auto& c : cases) {
        std::istringstream input(c.typed);
        std::ostringstream output;
        ConsoleUserInterface console(input, output, true);
        EXPECT_EQ(console.Ask("Save?", "Files Skipped", DialogButtons::YesNoCancel, DialogIcon::Information,
                              DialogAnswer::No),
                  c.answer)
            << c.typed;
        EXPECT_NE(output.str().find("[y/N/c]"), std::string::npos);
    }
}

TEST(ConsoleUserInterface, ErrorsAndProgressGoToTheStream) {
    std::istringstream input;
    std::ostringstream output;
    ConsoleUserInterface console(input, output, false);
    console.ShowError("Directory does not exist! (/x)");
    console.SetProgress(0, 3, "0 %");
    console.SetProgress(0, 3, "0 %");
    console.SetProgress(1, 3, "33 %");
    console.CloseWindow();
    EXPECT_EQ(output.str(), "kavel: Directory does not exist! (/x)\n0 %\n33 %\n");
    EXPECT_TRUE(console.CloseRequested());
}

}  // namespace
}  // namespace kavel
