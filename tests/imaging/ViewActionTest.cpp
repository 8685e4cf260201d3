#include "imaging/ViewAction.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "support/GalleryFixture.h"

namespace kavel {
namespace {

class ViewActionTest : public test::GalleryFixture {
protected:
    ViewActionTest() { setenv("KAVEL_TEST_RECORD", record.c_str(), 1); }
    ~ViewActionTest() override { unsetenv("KAVEL_TEST_RECORD"); }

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
};

TEST_F(ViewActionTest, StartsTheViewerOnTheBareNameInTheImageDirectory) {
    add("IMG 1.jpg");
    list.MakeCurrent("IMG 1.jpg");
    preferences.ViewCommand = KAVEL_TEST_PROGRAMME;
    EXPECT_TRUE(ActionViewExecute(list, preferences));  // ViewParam keeps its first-start default
    std::string directory = photos.path().string();
    EXPECT_EQ(waitForRecord(), "cwd=" + directory + "\narg=IMG 1.jpg\narg=/one\n---\n");
}

TEST_F(ViewActionTest, QuotesInTheNameStayInTheOneArgument) {
    const std::string name = "a\" \"b.jpg";
    add(name);
    list.MakeCurrent(name);
    preferences.ViewCommand = KAVEL_TEST_PROGRAMME;
    EXPECT_TRUE(ActionViewExecute(list, preferences));
    EXPECT_EQ(waitForRecord(), "cwd=" + photos.path().string() + "\narg=" + name + "\narg=/one\n---\n");
}

TEST_F(ViewActionTest, NothingWithoutAViewerOrACurrentEntry) {
    add("a.jpg");
    preferences.ViewCommand = KAVEL_TEST_PROGRAMME;
    EXPECT_FALSE(ActionViewExecute(list, preferences));
    list.MakeCurrent("a.jpg");
    preferences.ViewCommand.clear();
    EXPECT_FALSE(ActionViewExecute(list, preferences));
    EXPECT_FALSE(std::filesystem::exists(record));
}

}  // namespace
}  // namespace kavel
