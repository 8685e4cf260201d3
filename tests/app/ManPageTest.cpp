/*
 * Lays the generated manual pages out with the real groff and compares the resulting text with the
 * option table, the help texts and the output of the tool they describe. The fixture writes a page
 * into its scratch folder, runs groff through the shell and hands back exit status, text and
 * warnings. Because groff breaks and pads lines as it likes, running text is compared after
 * words() has flattened both sides to single blanks. The example commands are cut out of the
 * laid-out page and fed to the option parser. The escaping of single strings is tested apart,
 * without groff.
 */
#include "app/ManPage.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "app/CommandLineOptions.h"
#include "app/EGetoptException.h"
#include "app/Getopt.h"
#include "support/TempDir.h"

namespace kavel {
namespace {

using test::readFile;
using test::TempDir;

// A dot gets the guard \& only at the start of a line, where roff would take the line for a
// request; the dots in "a.b" and "three." stay bare. A backslash becomes \e, so the text \fB
// prints as three characters instead of switching to bold.
TEST(RoffText, PrintsEveryCharacterAsWritten) {
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"plain text, a.b", "plain text, a.b"},
        {"--logfile+", "\\-\\-logfile+"},
        {"C:\\photos", "C:\\ephotos"},
        {".jpg files", "\\&.jpg files"},
        {"one\n.two\nthree.", "one\n\\&.two\nthree."},
        {"'quoted' `cmd`", "\\(aqquoted\\(aq \\(gacmd\\(ga"},
        {"~/photos ^x", "\\(ti/photos \\(hax"},
        {"\\fB", "\\efB"},
    };
    for (const auto& [text, roff] : rows) EXPECT_EQ(RoffText(text), roff) << text;
}

// The page as groff lays it out for a terminal: plain text, no warnings.
class ManPageTest : public ::testing::Test {
protected:
    struct Rendering {
        int ExitStatus = -1;
        std::string Text;
        std::string Warnings;
    };

    Rendering render(const std::string& page = ManPage("2026-01-01")) {
        test::writeFile(dir.file("kavel.1"), page);
        // -ww turns on all of groff's warnings. The options after -P go to the terminal driver and
        // keep colour and overstriking sequences out of the text, which would otherwise split the
        // words searched for. The line length of 200 keeps most lines from being broken.
        const std::string command = "groff -man -ww -Tascii -P-cbou -rLL=200n '" + dir.file("kavel.1") + "' >'" +
                                    dir.file("out.txt") + "' 2>'" + dir.file("err.txt") + "'";
        const int status = std::system(command.c_str());
        // system() returns a wait status, so the exit code has to be extracted; -1 stands for a
        // shell that did not end normally.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(dir.file("out.txt")),
                readFile(dir.file("err.txt"))};
    }

    // Runs of blanks and line ends become one blank, as a reader sees them.
    static std::string words(const std::string& text) {
        std::istringstream in(text);
        std::string word, joined;
        while (in >> word) joined += (joined.empty() ? "" : " ") + word;
        return joined;
    }

    // The commands of the examples, continuation lines joined.
    static std::vector<std::string> exampleCommands(const std::string& text) {
        std::vector<std::string> commands;
        // The section reaches from its own heading to the FILES heading, so the page must keep
        // these two in this order.
        const auto begin = text.find("\nEXAMPLES\n");
        std::istringstream in(text.substr(begin, text.find("\nFILES\n") - begin));
        std::string line;
        bool continued = false;
        // A line starting with "kavel " opens a command, and a trailing backslash draws in the
        // next line: "kavel -q \" and "DIR" become one command. The doubled blank this leaves is
        // harmless, as the command is later split at white space.
        while (std::getline(in, line)) {
            const std::string trimmed = words(line);
            if (continued) commands.back() += " " + trimmed;
            else if (trimmed.rfind("kavel ", 0) == 0) commands.push_back(trimmed);
            else continue;
            continued = !commands.back().empty() && commands.back().back() == '\\';
            if (continued) commands.back().pop_back();
        }
        return commands;
    }

    TempDir dir;
};

TEST_F(ManPageTest, GroffLaysItOutWithoutAWarning) {
    const Rendering rendering = render();
    EXPECT_EQ(rendering.ExitStatus, 0);
    EXPECT_EQ(rendering.Warnings, "");
    for (const char* heading : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXAMPLES", "FILES", "ENVIRONMENT",
                                "EXIT STATUS"})
        EXPECT_NE(rendering.Text.find("\n" + std::string(heading) + "\n"), std::string::npos) << heading;
}

TEST_F(ManPageTest, TheExifToolsPageLaysOutWithoutAWarning) {
    const Rendering rendering = render(ExifToolManPage("2026-01-01"));
    EXPECT_EQ(rendering.ExitStatus, 0);
    EXPECT_EQ(rendering.Warnings, "");
    for (const char* heading : {"NAME", "SYNOPSIS", "DESCRIPTION", "EXAMPLES", "EXIT STATUS", "SEE ALSO"})
        EXPECT_NE(rendering.Text.find("\n" + std::string(heading) + "\n"), std::string::npos) << heading;
}

// The page teaches the call the tool itself answers a bare start with.
TEST_F(ManPageTest, TheExifToolsPageShowsTheUsageTheToolPrints) {
    const std::string command = std::string("'") + KAVEL_EXIF_TOOL + "' 2>'" + dir.file("usage.txt") + "'";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
    const std::string usage = readFile(dir.file("usage.txt"));
    // Must stop the test on failure, because substr(7) below cuts off exactly these seven
    // characters.
    ASSERT_EQ(usage.rfind("usage: ", 0), 0u) << usage;
    EXPECT_NE(words(render(ExifToolManPage("2026-01-01")).Text).find("SYNOPSIS " + words(usage.substr(7))),
              std::string::npos);
}

TEST_F(ManPageTest, SaysWhatHelpSays) {
    const std::string page = words(render().Text);
    EXPECT_NE(page.find(words(CommandLineSynopsis)), std::string::npos);
    EXPECT_NE(page.find(words(CommandLineDescription)), std::string::npos);
    for (const CommandLineOption& option : CommandLineOptionTable()) {
        const std::string entry = words(OptionUsage(option) + " " + option.Help);
        EXPECT_NE(page.find(entry), std::string::npos) << entry;
    }
}

// An option renamed in the table but not in an example would teach a command
// that fails.
TEST_F(ManPageTest, EveryExampleIsACommandLineTheProgramAccepts) {
    const std::vector<std::string> commands = exampleCommands(render().Text);
    // Without this minimum, a page whose examples were not found would pass with an empty loop.
    EXPECT_GE(commands.size(), 4u);
    for (const std::string& command : commands) {
        std::vector<std::string> arguments;
        std::istringstream in(command);
        for (std::string argument; in >> argument;) arguments.push_back(argument);
        TGetopt parser(arguments, LetterOptions);
        for (const CommandLineOption& option : CommandLineOptionTable()) {
            // An option with a short form is registered under its letter, the others by whether
            // they take an argument.
            if (option.Letter) parser.AddLongOption(option.Name, option.Letter);
            else parser.AddLongOption(option.Name, option.ArgumentKind);
        }
        try {
            while (parser.NextOption()) {
            }
        } catch (const EGetoptException& error) {
            ADD_FAILURE() << command << ": " << error.what() << " " << error.OptionText;
        }
        // One word may be left over, the image directory.
        EXPECT_LE(parser.NonOptions.size(), 1u) << command;
    }
}

}  // namespace
}  // namespace kavel
