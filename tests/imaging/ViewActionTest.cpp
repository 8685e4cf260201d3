/*
 * Checks how the viewer is started for the current photo: its working directory, its arguments and
 * what is reported when it cannot start. A helper programme stands in for the viewer and writes
 * what it received to a file named by an environment variable, which the fixture sets before each
 * test. The tests wait for that file, as the viewer runs as a process of its own.
 */
#include "imaging/ViewAction.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "support/GalleryFixture.h"
#include "support/RecordingUserInterface.h"

namespace kavel {
namespace {

class ViewActionTest : public test::GalleryFixture {
protected:
    ViewActionTest() { setenv("KAVEL_TEST_RECORD", record.c_str(), 1); }
    ~ViewActionTest() override { unsetenv("KAVEL_TEST_RECORD"); }

    // Polls for up to 500 × 10 ms, about 5 seconds. The closing "---" guards against reading a
    // half-written record; on a timeout the empty string makes the caller's comparison fail.
    std::string waitForRecord() const {
        for (int i = 0; i < 500; ++i) {
            if (std::filesystem::exists(record)) {
                const std::string text = test::readFile(record);
                if (text.find("---") != std::string::npos) return text;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {};
    }

    std::string record = home.file("record.txt");
    test::RecordingUserInterface ui;
};

TEST_F(ViewActionTest, StartsTheViewerOnTheBareNameInTheImageDirectory) {
    add("IMG 1.jpg");
    list.MakeCurrent("IMG 1.jpg");
    preferences.ViewCommand = KAVEL_TEST_PROGRAMME;
    EXPECT_TRUE(ActionViewExecute(list, preferences, ui));  // ViewParam keeps its first-start default
    std::string directory = photos.path().string();
    EXPECT_EQ(waitForRecord(), "cwd=" + directory + "\narg=IMG 1.jpg\n---\n");
    EXPECT_TRUE(ui.Statuses.empty());
}

TEST_F(ViewActionTest, QuotesInTheNameStayInTheOneArgument) {
    // Put between plain quotes in a command line, this name would read as "a" "b.jpg", two
    // arguments.
    const std::string name = "a\" \"b.jpg";
    add(name);
    list.MakeCurrent(name);
    preferences.ViewCommand = KAVEL_TEST_PROGRAMME;
    EXPECT_TRUE(ActionViewExecute(list, preferences, ui));
    EXPECT_EQ(waitForRecord(), "cwd=" + photos.path().string() + "\narg=" + name + "\n---\n");
}

TEST_F(ViewActionTest, NothingWithoutAViewerOrACurrentEntry) {
    add("a.jpg");
    preferences.ViewCommand = KAVEL_TEST_PROGRAMME;
    // A viewer is set but no entry is current; below it is the other way round.
    EXPECT_FALSE(ActionViewExecute(list, preferences, ui));
    list.MakeCurrent("a.jpg");
    preferences.ViewCommand.clear();
    EXPECT_FALSE(ActionViewExecute(list, preferences, ui));
    EXPECT_FALSE(std::filesystem::exists(record));
    EXPECT_TRUE(ui.Statuses.empty());
}

// The first-start viewer is the desktop's own; one that is not there says so.
TEST_F(ViewActionTest, AViewerThatCannotStartIsNamedInTheStatus) {
    // Has to come before the command is overwritten below.
    EXPECT_EQ(preferences.ViewCommand, "xdg-open");
    add("a.jpg");
    list.MakeCurrent("a.jpg");
    const std::string missing = home.file("no-such-viewer");
    preferences.ViewCommand = missing;
    EXPECT_FALSE(ActionViewExecute(list, preferences, ui));
    EXPECT_EQ(ui.Statuses, std::vector<std::string>{"Could not start the viewer " + missing});
}

}  // namespace
}  // namespace kavel
