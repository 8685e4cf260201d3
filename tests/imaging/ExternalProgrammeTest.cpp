/*
 * Checks how an external command is put together and run: variables in the programme path are
 * expanded, the parameter text is split into arguments, and then placeholders are replaced inside
 * the arguments. The first tests call these steps alone with tables of texts. The RunTest ones
 * start a real helper programme, which writes its working directory and arguments to a record file
 * named by an environment variable, and compare that record with what was passed.
 */
#include "imaging/ExternalProgramme.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace kavel {
namespace {

using test::readFile;
using test::TempDir;

TEST(ExternalProgramme, ExpandsDefinedVariablesOnly) {
    setenv("KAVEL_TEST_DIR", "/opt/tools", 1);
    unsetenv("KAVEL_UNDEFINED");
    // A percent sign that opens no defined variable stays as text and the search goes on behind
    // it. In 50%%KAVEL_TEST_DIR% the first sign is kept and the second opens the name, which gives
    // 50%/opt/tools.
    const struct {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"%KAVEL_TEST_DIR%/bin/tool", "/opt/tools/bin/tool"},
        {"%KAVEL_UNDEFINED%/tool", "%KAVEL_UNDEFINED%/tool"},
        {"50%%KAVEL_TEST_DIR%", "50%/opt/tools"},
        {"%KAVEL_TEST_DIR%%KAVEL_TEST_DIR%", "/opt/tools/opt/tools"},
        {"100% sure", "100% sure"},
        {"%%", "%%"},
    };
    for (const auto& c : cases) EXPECT_EQ(ExpandProgramPath(c.text), c.expanded) << c.text;
}

TEST(ExternalProgramme, SplitsParametersByQuotingRules) {
    // Quotes may open in the middle of an argument and keep blanks together. Inside them a doubled
    // quote stands for one quote, an empty pair gives an empty argument, and an unclosed quote
    // runs to the end of the text.
    const struct {
        const char* parameters;
        std::vector<std::string> arguments;
    } cases[] = {
        {"", {}},
        {"  a  b\tc ", {"a", "b", "c"}},
        {"\"/photos/my gallery/a_th.jpg\" /one", {"/photos/my gallery/a_th.jpg", "/one"}},
        {"/convert=\"/a b/c.jpg\"", {"/convert=/a b/c.jpg"}},
        {"\"say \"\"hi\"\"\" x", {"say \"hi\"", "x"}},
        {"\"\"", {""}},
        {"\"unclosed rest", {"unclosed rest"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitParameters(c.parameters), c.arguments) << c.parameters;
}

TEST(ExternalProgramme, SplitsFirstThenPutsEachValueIntoItsArgument) {
    const std::string defaults = "\"$$NAME$$\" /resize=($$WIDTH$$,$$HEIGHT$$) /resample /convert=\"$$NAME$$\"";
    // Put into the quoted placeholder before splitting, this name would close the quote and fall
    // apart into /p/evil, victim.jpg and z.jpg. Splitting first keeps it one argument.
    const std::string hostile = "/p/evil\" \"victim.jpg\" \"z.jpg";
    const struct {
        const char* name;
        std::string parameters;
        Placeholders placeholders;
        std::vector<std::string> arguments;
    } cases[] = {
        {"defaults", defaults, ResamplePlaceholders("/p/gallery/img_0042_th.jpg", 150, 113),
         {"/p/gallery/img_0042_th.jpg", "/resize=(150,113)", "/resample", "/convert=/p/gallery/img_0042_th.jpg"}},
        {"any case", "$$name$$ $$Width$$x$$height$$", ResamplePlaceholders("f", 3, 4), {"f", "3x4"}},
        {"quotes in the name", "-resize $$WIDTH$$x$$HEIGHT$$ \"$$NAME$$\"", ResamplePlaceholders(hostile, 150, 100),
         {"-resize", "150x100", hostile}},
        {"quotes in a quoted part", defaults, ResamplePlaceholders(hostile, 150, 100),
         {hostile, "/resize=(150,100)", "/resample", "/convert=" + hostile}},
        {"blanks without quotes", "$$NAME$$ /one", ViewPlaceholders("a b\tc.jpg"), {"a b\tc.jpg", "/one"}},
        {"doubled quotes in the name", "\"$$NAME$$\"", RotatePlaceholders("/p/a\"\"b.jpg"), {"/p/a\"\"b.jpg"}},
        {"placeholder text in the name", "$$NAME$$ $$WIDTH$$", ResamplePlaceholders("/p/$$WIDTH$$.jpg", 3, 4),
         {"/p/$$WIDTH$$.jpg", "3"}},
        {"rotate leaves the size", "$$NAME$$ $$WIDTH$$", RotatePlaceholders("/p/a.jpg"), {"/p/a.jpg", "$$WIDTH$$"}},
        {"view", "\"$$NAME$$\" /one", ViewPlaceholders("IMG_0042.JPG"), {"IMG_0042.JPG", "/one"}},
        {"empty name", "$$NAME$$ x", ViewPlaceholders(""), {"", "x"}},
    };
    for (const auto& c : cases) EXPECT_EQ(CommandArguments(c.parameters, c.placeholders), c.arguments) << c.name;
}

// The variable for the record file is set before each test and removed after it, so a started
// programme inherits the path of this test's own temporary directory.
class RunTest : public ::testing::Test {
protected:
    RunTest() { setenv("KAVEL_TEST_RECORD", record.c_str(), 1); }
    ~RunTest() override {
        unsetenv("KAVEL_TEST_RECORD");
        unsetenv("KAVEL_TEST_EXIT");
    }
    // Must stay declared before record, whose initialiser calls dir.file; members are initialised
    // in the order of their declaration.
    TempDir dir;
    std::string record = dir.file("record.txt");
};

TEST_F(RunTest, PassesSplitArgumentsAndReturnsTheExitStatus) {
    setenv("KAVEL_TEST_EXIT", "7", 1);
    // No shell takes part: the variable, the backquotes and the semicolon reach the programme as
    // plain arguments.
    EXPECT_EQ(RunAndWait(KAVEL_TEST_PROGRAMME, "\"a b\" $HOME `x` ; c"), 7);
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(readFile(record), "cwd=" + cwd + "\narg=a b\narg=$HOME\narg=`x`\narg=;\narg=c\n---\n");
}

TEST_F(RunTest, CutsTheCommandLineAt511Characters) {
    const std::string programme = KAVEL_TEST_PROGRAMME;
    const std::string parameters(600, 'p');
    RunAndWait(programme, parameters);
    // The limit counts the programme, one blank and the parameters together. With a programme path
    // of 40 characters, 511 - 40 - 1 = 470 of the 600 letters arrive.
    EXPECT_EQ(readFile(record), "cwd=" + std::filesystem::current_path().string() + "\narg=" +
                                    std::string(511 - programme.size() - 1, 'p') + "\n---\n");
}

TEST_F(RunTest, AFileNameIsExactlyOneArgumentWhateverItHolds) {
    const std::string hostile = dir.file("evil\" \"victim.jpg\" \"z.jpg");
    RunAndWait(KAVEL_TEST_PROGRAMME, "-resize $$WIDTH$$x$$HEIGHT$$ \"$$NAME$$\"",
               ResamplePlaceholders(hostile, 150, 100));
    EXPECT_EQ(readFile(record), "cwd=" + std::filesystem::current_path().string() +
                                    "\narg=-resize\narg=150x100\narg=" + hostile + "\n---\n");
}

TEST_F(RunTest, ALongValueIsNeverCut) {
    // The name has 1 + 600 + 4 = 605 characters, more than the 511 at which a command line without
    // placeholders is cut.
    const std::string name = "/" + std::string(600, 'n') + ".jpg";
    RunAndWait(KAVEL_TEST_PROGRAMME, "\"$$NAME$$\" /one", ViewPlaceholders(name));
    EXPECT_EQ(readFile(record), "cwd=" + std::filesystem::current_path().string() + "\narg=" + name +
                                    "\narg=/one\n---\n");
}

TEST_F(RunTest, AMissingProgrammeGivesMinusOne) {
    EXPECT_EQ(RunAndWait(dir.file("no-such-programme"), "x"), -1);
    // An empty programme name fails in the same way as a path that does not exist.
    EXPECT_EQ(RunAndWait("", "x"), -1);
}

TEST_F(RunTest, DetachedStartRunsInTheGivenDirectory) {
    // A failed start ends the test here, as waiting for a record would be pointless.
    ASSERT_TRUE(StartDetached(KAVEL_TEST_PROGRAMME, "\"IMG 1.JPG\"", {}, dir.path().string()));
    // Nothing waits for a detached programme, so the test polls: up to 200 times 10 ms, about two
    // seconds, for the file to appear.
    for (int i = 0; i < 200 && !std::filesystem::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The file can exist before it is fully written; the dashes are its last line, so their
    // presence means that the record is complete.
    for (int i = 0; i < 200 && readFile(record).find("---") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(readFile(record), "cwd=" + dir.path().string() + "\narg=IMG 1.JPG\n---\n");
}

}  // namespace
}  // namespace kavel
