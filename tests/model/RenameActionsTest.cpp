/*
 * Checks the actions that rename all photos of a list: numbering them in list order, taking the
 * numbers off and turning names to lower case. Each test adds real files through the gallery
 * fixture, runs an action and compares the names held by the entries with the names in the
 * directory. The two must agree, also when a rename is refused.
 */
#include "model/RenameActions.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/GalleryFixture.h"

namespace kavel {
namespace {

class RenameActionsTest : public test::GalleryFixture {
protected:
    // The entries' names in list order, and the names in the directory, sorted.
    std::string names() const {
        std::string text;
        for (int i = 0; i < list.Count(); ++i) text += (i ? " " : "") + list.Items(i).Filename();
        return text;
    }
    // The directory iterator gives no particular order, so the names are sorted before they are
    // joined.
    std::string filesOnDisk() const {
        std::vector<std::string> files;
        for (const auto& file : std::filesystem::directory_iterator(photos.path()))
            files.push_back(file.path().filename().string());
        std::sort(files.begin(), files.end());
        std::string text;
        for (const std::string& file : files) text += (text.empty() ? "" : " ") + file;
        return text;
    }
};

TEST_F(RenameActionsTest, StoreOrderNumbersEntriesWithTheirState) {
    add("beach.jpg");
    add("house.jpg", "", false);
    add("tree.jpg");
    StoreOrder(list);
    EXPECT_EQ(names(), "01-beach.jpg 02x-house.jpg 03-tree.jpg");
    EXPECT_EQ(filesOnDisk(), "01-beach.jpg 02x-house.jpg 03-tree.jpg");
    // A second run finds every name already as it should be and must not stack a second prefix on
    // the first.
    StoreOrder(list);
    EXPECT_EQ(names(), "01-beach.jpg 02x-house.jpg 03-tree.jpg");

    // tree.jpg moved to the top: the old prefixes give way to the new ones.
    list.MakeCurrent("03-tree.jpg");
    // Two steps take the tree from place 3 to place 1. The house then becomes number 3 and keeps
    // the x, because the mark comes from the entry's state.
    list.MoveCurrentUp(false);
    list.MoveCurrentUp(false);
    StoreOrder(list);
    EXPECT_EQ(names(), "01-tree.jpg 02-beach.jpg 03x-house.jpg");
    EXPECT_TRUE(list.Items(0).Active());
    EXPECT_FALSE(list.Items(2).Active());
}

// The number of digits follows from the count of entries, with two as the minimum: 3 and 9 entries
// give two digits, 100 give three and 1000 give four. The entry's own number plays no part, so
// number 5 of 1000 becomes 0005.
TEST_F(RenameActionsTest, PrefixesAndTheirDigits) {
    struct Row {
        const char* name;
        int number;
        int count;
        bool active;
        const char* ordered;
    };
    const Row rows[] = {
        {"7X-house.jpg", 2, 3, false, "02x-house.jpg"},  // a prefix in upper case counts
        {"x-beach.jpg", 1, 3, false, "01x-x-beach.jpg"},  // no order prefix: kept in full
        {"007-beach.jpg", 1, 3, true, "01-beach.jpg"},
        {"beach.jpg", 9, 9, true, "09-beach.jpg"},
        {"beach.jpg", 1, 100, true, "001-beach.jpg"},
        {"beach.jpg", 100, 100, false, "100x-beach.jpg"},
        {"beach.jpg", 5, 1000, true, "0005-beach.jpg"},
        {"-beach.jpg", 1, 1, true, "01--beach.jpg"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(OrderedName(row.name, row.number, OrderPrefixDigits(row.count), row.active), row.ordered);
    }
}

// The width is the same for the whole list, so the first of 100 entries gets 001 and names sort on
// disk as they do in the list.
TEST_F(RenameActionsTest, AHundredEntriesGetThreeDigits) {
    for (int i = 0; i < 100; ++i) add("p" + std::to_string(i) + ".jpg");
    StoreOrder(list);
    EXPECT_EQ(list.Items(0).Filename(), "001-p0.jpg");
    EXPECT_EQ(list.Items(99).Filename(), "100-p99.jpg");
}

TEST_F(RenameActionsTest, RemoveOrderTakesOffOnlyOrderPrefixes) {
    add("02x-house.jpg", "", false);
    add("beach.jpg");
    add("x-tree.jpg");
    add("7X-sky.jpg", "", false);
    // x-tree.jpg keeps its x because an order prefix needs at least one digit.
    RemoveOrder(list);
    EXPECT_EQ(names(), "house.jpg beach.jpg x-tree.jpg sky.jpg");
    EXPECT_EQ(filesOnDisk(), "beach.jpg house.jpg sky.jpg x-tree.jpg");
    // The state is not derived from the new name.
    EXPECT_FALSE(list.Items(0).Active());
    EXPECT_FALSE(list.Items(3).Active());
}

TEST_F(RenameActionsTest, LowerCaseRenamesOnlyWhatChanges) {
    add("IMG_0042.JPG");
    add("img_0043.jpg");
    add("ÉTÉ.JPG");
    RenameAllToLowerCase(list);
    EXPECT_EQ(names(), "img_0042.jpg img_0043.jpg été.jpg");
    EXPECT_EQ(filesOnDisk(), "img_0042.jpg img_0043.jpg été.jpg");
}

TEST_F(RenameActionsTest, RefusedRenamesChangeNothingAndTheWalkGoesOn) {
    add("IMG.JPG");
    add("img.jpg");  // on this file system another photo
    add("B.JPG");
    // Kept to prove that lowering IMG.JPG did not write over the photo that already has that name.
    const std::string bytes = test::readFile(photos.file("img.jpg"));
    RenameAllToLowerCase(list);
    EXPECT_EQ(names(), "IMG.JPG img.jpg b.jpg");
    EXPECT_EQ(test::readFile(photos.file("img.jpg")), bytes);

    // 01-a.jpg is taken by a file outside the list.
    add("a.jpg");
    test::writeFile(photos.file("04-a.jpg"), "not in the list");
    StoreOrder(list);
    // The fourth entry wants 04-a.jpg, finds it taken and keeps its plain name, while the three
    // before it are numbered.
    EXPECT_EQ(names(), "01-IMG.JPG 02-img.jpg 03-b.jpg a.jpg");
    EXPECT_EQ(test::readFile(photos.file("04-a.jpg")), "not in the list");
}

}  // namespace
}  // namespace kavel
