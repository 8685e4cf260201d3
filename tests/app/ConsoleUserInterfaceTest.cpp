/*
 * Drives ConsoleUserInterface with string streams in place of the console, so that what it reads
 * and writes can be compared exactly. The two flags at the end of the constructor are set apart
 * from each other: the first lets questions be answered from the input, the second lets progress
 * be drawn.
 */
#include "app/ConsoleUserInterface.h"

#include <sstream>

#include <gtest/gtest.h>

namespace kavel {
namespace {

TEST(ConsoleUserInterface, WithoutATerminalTheDefaultIsTakenAndSaid) {
    // The input holds a "no" on purpose: the result is still the default Yes, which shows that
    // nothing was read.
    std::istringstream input("n\n");
    std::ostringstream output;
    ConsoleUserInterface console(input, output, false, false);
    EXPECT_EQ(console.Ask("Line one\r\nline two", "Confirm generation", DialogButtons::YesNo, DialogIcon::Question,
                          DialogAnswer::Yes),
              DialogAnswer::Yes);
    EXPECT_EQ(output.str(), "Confirm generation: Line one\r\nline two\n(answered yes)\n");
}

TEST(ConsoleUserInterface, OnATerminalTheAnswerIsRead) {
    // Answers may be a letter or a whole word, in either case. "maybe" fits no button, so the
    // question is asked again and the "y" on the next line counts.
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
        ConsoleUserInterface console(input, output, true, false);
        EXPECT_EQ(console.Ask("Save?", "Files Skipped", DialogButtons::YesNoCancel, DialogIcon::Information,
                              DialogAnswer::No),
                  c.answer)
            << c.typed;
        // The capital letter in the prompt marks the default, here No.
        EXPECT_NE(output.str().find("[y/N/c]"), std::string::npos);
    }
}

TEST(ConsoleUserInterface, ProgressIsShownOnlyOnATerminal) {
    std::istringstream input;
    std::ostringstream output;
    ConsoleUserInterface quiet(input, output, false, false);
    quiet.SetProgress(1, 3, "33 %");
    quiet.ShowError("Directory does not exist! (/x)");
    quiet.CloseWindow();
    // The progress call has left no trace, while the error is written with the program's name in
    // front.
    EXPECT_EQ(output.str(), "kavel: Directory does not exist! (/x)\n");
    EXPECT_TRUE(quiet.CloseRequested());
}

TEST(ConsoleUserInterface, OnATerminalProgressRedrawsOneLine) {
    std::istringstream input;
    std::ostringstream output;
    ConsoleUserInterface console(input, output, false, true);
    console.SetStatus("Saving file 001/002 (a.jpg)");
    console.SetProgress(0, 2, "50 %");
    console.ShowError("cannot write");
    console.SetProgress(1, 2, "100 %");
    console.SetBusy(false);
    console.SetStatus("Work done.\r\n\r\nThe last saved file for the slide show was: x");
    // Each redraw returns to the line start and erases to its end (\r, then ESC[K). A status alone
    // writes nothing; it appears after the next progress text. The error first clears the progress
    // line and ends with a line break, so the next redraw starts on a fresh line. The end of the
    // work clears the line, and the closing status of several lines adds no text.
    EXPECT_EQ(output.str(),
              "\r\x1b[K50 %  Saving file 001/002 (a.jpg)"
              "\r\x1b[Kkavel: cannot write\n"
              "\r\x1b[K100 %  Saving file 001/002 (a.jpg)"
              "\r\x1b[K");
}

}  // namespace
}  // namespace kavel
