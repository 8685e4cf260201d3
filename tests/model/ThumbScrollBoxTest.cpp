/*
 * Checks the list of thumbnails: moving, sorting, removing and selecting entries, stacking their
 * tiles and scrolling to the current one. fill() writes small photos and adds them as A.jpg, B.jpg
 * and so on, after which order() and tops() reduce the list to a string of letters and the tile
 * positions. Changes to the order or to an entry's state show in the tiles, partly at once and
 * partly only after Arrange().
 */
#include "model/ThumbScrollBox.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "prefs/Preferences.h"
#include "support/LocaleEnvironment.h"
#include "support/PhotoFiles.h"
#include "support/RecordingUserInterface.h"
#include "support/TempDir.h"

namespace kavel {
namespace {

using test::TempDir;

const char* const kRemoveQuestion =
    "Do your really want to remove currently inactive thumbs from the list?\r\n(NO files will be deleted)";

class ThumbScrollBoxTest : public testing::Test {
protected:
    // With no limit on the height, the width of 150 alone decides the size of a tile.
    ThumbScrollBoxTest() {
        list.Directory = photos.path().string();
        list.SetMaxWidth(150);
        list.SetMaxHeight(0);
    }

    // Entries named "A.jpg", "B.jpg", …; a "-" in states makes that entry
    // inactive. Each photo is 300 x 200, so each tile is 150 x 100.
    void fill(const std::string& states) {
        // Encoded once and shared by all tests, as every entry uses the same picture.
        static const std::string photo = test::encodeJpeg(test::photoLike(300, 200));
        for (std::size_t i = 0; i < states.size(); ++i) {
            const std::string name = std::string(1, static_cast<char>('A' + i)) + ".jpg";
            test::writeFile(photos.file(name), photo);
            // The state is set for active entries too. After Clear() the list may hand back an
            // entry it had set aside, and that one still has its former state.
            list.AddFile(name).SetActive(states[i] != '-');
        }
    }

    std::string order() const {
        std::string names;
        for (int i = 0; i < list.Count(); ++i) names += list.Items(i).Filename()[0];
        return names;
    }

    std::vector<int> tops() const {
        std::vector<int> result;
        // Hidden entries are left out, so the number of values also tells how many tiles are
        // shown.
        for (int i = 0; i < list.Count(); ++i)
            if (list.Items(i).Visible) result.push_back(list.Items(i).Top);
        return result;
    }

    TempDir home;
    TempDir photos;
    TPreferences preferences{home.file("Kavel.ini")};
    // The list gets a function returning the preferences, not a copy, so a test can change a
    // setting later and the list sees it.
    TThumbScrollBox list{[this]() -> TPreferences& { return preferences; }};
    test::RecordingUserInterface ui;
};

// Ignoring inactive entries means swapping with the nearest active one, and those between stay
// where they are: in "+-+" moving C up gives CBA, while a plain move gives ACB. With no active
// entry in that direction nothing moves, as for A in "+--".
TEST_F(ThumbScrollBoxTest, MovesSwapWithTheNearestEntryOrTheNearestActiveOne) {
    struct Case {
        std::string states;  // "+" active, "-" inactive
        char current;
        bool up;
        bool ignoreInactive;
        std::string expected;
    };
    const Case cases[] = {
        {"+++", 'A', true, false, "ABC"},  {"+++", 'C', false, false, "ABC"}, {"+++", 'A', false, false, "BAC"},
        {"+++", 'B', true, false, "BAC"},  {"+-+", 'C', true, true, "CBA"},   {"+-+", 'C', true, false, "ACB"},
        {"+-+", 'A', false, true, "CBA"},  {"+--", 'A', false, true, "ABC"},  {"-++", 'B', true, true, "ABC"},
        {"-++", 'B', true, false, "BAC"},  {"+--", 'A', false, false, "BAC"}, {"--+", 'C', true, true, "ABC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.states + " " + c.current + (c.up ? " up" : " down") + (c.ignoreInactive ? " ignoring" : ""));
        list.Clear();
        fill(c.states);
        list.MakeCurrent(std::string(1, c.current) + ".jpg");
        if (c.up)
            list.MoveCurrentUp(c.ignoreInactive);
        else
            list.MoveCurrentDown(c.ignoreInactive);
        EXPECT_EQ(order(), c.expected);
        // The selection follows the entry, not the position it had before the move.
        EXPECT_EQ(list.CurrentEntry()->Filename()[0], c.current);
    }
}

TEST_F(ThumbScrollBoxTest, SecondMoveUpPastTheOnlyActiveEntryDoesNothing) {
    fill("+-+");
    list.MakeCurrent("C.jpg");
    list.MoveCurrentUp(true);
    // C is at the top after the first move, so nothing is left above it to swap with.
    list.MoveCurrentUp(true);
    EXPECT_EQ(order(), "CBA");
}

TEST_F(ThumbScrollBoxTest, SelectAllAndToggleSelection) {
    fill("+-+-");
    std::vector<std::string> changed;
    list.OnThumbChange = [&](TThumb& entry) { changed.push_back(entry.Filename()); };

    list.ToggleSelection();
    std::string states;
    for (int i = 0; i < list.Count(); ++i) states += list.Items(i).Active() ? '+' : '-';
    EXPECT_EQ(states, "-+-+");
    // Every entry reports its change once, in list order.
    EXPECT_EQ(changed, (std::vector<std::string>{"A.jpg", "B.jpg", "C.jpg", "D.jpg"}));

    list.SelectAll();
    for (int i = 0; i < list.Count(); ++i) EXPECT_TRUE(list.Items(i).Active());
}

// An empty list asks nothing. A list without inactive entries still asks, but has nothing to
// remove.
TEST_F(ThumbScrollBoxTest, RemoveInactiveAsksFirstAndTouchesNoFile) {
    list.RemoveInactive(ui);
    EXPECT_TRUE(ui.Questions.empty());

    fill("+++");
    list.RemoveInactive(ui);
    ASSERT_EQ(ui.Questions.size(), 1u);
    EXPECT_EQ(ui.Questions[0].Text, kRemoveQuestion);
    EXPECT_EQ(ui.Questions[0].Caption, "Removing files from the list...");
    EXPECT_EQ(ui.Questions[0].Buttons, DialogButtons::YesNo);
    EXPECT_EQ(ui.Questions[0].Icon, DialogIcon::Information);
    EXPECT_EQ(order(), "ABC");

    list.Items(0).SetActive(false);
    list.Items(2).SetActive(false);
    // The current entry is one of those to be removed, so a Yes must leave the list without a
    // current entry and not with a dangling one.
    list.MakeCurrent("C.jpg");
    ui.Answers = {DialogAnswer::No};
    list.RemoveInactive(ui);
    EXPECT_EQ(order(), "ABC");

    ui.Answers = {DialogAnswer::Yes};
    list.RemoveInactive(ui);
    EXPECT_EQ(order(), "B");
    EXPECT_EQ(list.CurrentEntry(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(photos.file("A.jpg")));
    // B moves up to the place at the top that A had.
    EXPECT_EQ(tops(), std::vector<int>{5});
}

TEST_F(ThumbScrollBoxTest, TilesStackInListOrderAndHiddenOnesTakeNoRoom) {
    fill("++++");
    // The first tile starts at 5, and each further one lies the height of 100 plus a gap of 5
    // below the one before: 5, 110, 215, 320.
    EXPECT_EQ(tops(), (std::vector<int>{5, 110, 215, 320}));

    // Inactive entries are not hidden yet at this point, so the setting that follows needs
    // Arrange() to take effect on the tiles.
    list.Items(1).SetActive(false);
    list.SetHideInactive(true);
    list.Arrange();
    EXPECT_EQ(tops(), (std::vector<int>{5, 110, 215}));
    EXPECT_FALSE(list.Items(1).Visible);

    // Switching an entry off while inactive entries are hidden closes the gap at once.
    list.Items(0).SetActive(false);
    EXPECT_EQ(tops(), (std::vector<int>{5, 110}));
    list.Items(0).SetActive(true);
    EXPECT_EQ(tops(), (std::vector<int>{5, 110, 215}));

    list.SetHideInactive(false);
    list.Arrange();
    EXPECT_EQ(tops(), (std::vector<int>{5, 110, 215, 320}));
}

TEST_F(ThumbScrollBoxTest, ExchangeOutOfRangeDoesNothing) {
    fill("+++");
    // A pair of equal positions is also refused when it lies outside the list, as 3 does with
    // three entries.
    for (const auto& [i, j] : {std::pair{-1, 0}, std::pair{0, 3}, std::pair{3, 3}}) list.Exchange(i, j);
    EXPECT_EQ(order(), "ABC");
    list.Exchange(0, 2);
    EXPECT_EQ(order(), "CBA");
}

TEST_F(ThumbScrollBoxTest, SortByAComparisonAndRemove) {
    fill("+++");
    list.Sort(SortComparison(SortKey::Name, SortDirection::Descending));
    EXPECT_EQ(order(), "CBA");
    // An empty comparison leaves the order as it is.
    list.Sort({});
    EXPECT_EQ(order(), "CBA");
    list.Remove(list.Items(1));
    EXPECT_EQ(order(), "CA");
    EXPECT_EQ(list.Find("B.jpg"), nullptr);
    EXPECT_EQ(tops(), (std::vector<int>{5, 110}));
}

// Two lists of the same entries, one sorted by the comparison pair by pair and
// one by keys read once, go through every key and direction in turn; ties in
// every key show that both keep the order they had where the keys agree.
TEST_F(ThumbScrollBoxTest, SortingByKeysGivesTheComparisonsOrder) {
    const test::UserLocale german("de_DE.UTF-8");
    // The names differ in case, accents, digits and ß, and one is not valid UTF-8. The literal
    // with ß is split because the e behind it is a hex digit and would otherwise be read as part
    // of the escape.
    const std::vector<std::string> names = {"b.jpg",     "B.jpg",  "a10.jpg",   "a2.jpg",        "Émile.jpg",
                                            "emile.jpg", "\xff.jpg", "zoe.jpg", "stra\xc3\x9f" "e.jpg", "strasse.jpg"};
    TThumbScrollBox byKeys{[this]() -> TPreferences& { return preferences; }};
    byKeys.Directory = list.Directory;
    const std::string photo = test::encodeJpeg(test::photoLike(30, 20));
    for (std::size_t i = 0; i < names.size(); ++i) {
        test::writeFile(photos.file(names[i]), photo);
        for (TThumbScrollBox* sorted : {&list, &byKeys}) {
            TThumb& entry = sorted->AddFile(names[i]);
            // The values repeat on purpose: sizes run 0, 1, 2, timestamps alternate between 0 and
            // 1.5, and creation times run 0, 3, 2, 1. Every one of these keys therefore has ties
            // among the ten entries.
            entry.Size = static_cast<std::int64_t>(i % 3);
            entry.FileTimestamp = static_cast<double>(i % 2) * 1.5;
            entry.FileCreationTime = static_cast<double>(i * 7 % 4);
        }
    }
    const auto orderOf = [](const TThumbScrollBox& sorted) {
        std::vector<std::string> result;
        for (int i = 0; i < sorted.Count(); ++i) result.push_back(sorted.Items(i).Filename());
        return result;
    };
    for (const SortKey key :
         {SortKey::Name, SortKey::Size, SortKey::ShotDate, SortKey::FileTimestamp, SortKey::CreationTime})
        for (const SortDirection direction : {SortDirection::Descending, SortDirection::Ascending}) {
            SCOPED_TRACE(static_cast<int>(key) * 2 + static_cast<int>(direction));
            // Neither list is reset between rounds, so the order left by one key decides the ties
            // of the next, and a difference would carry on.
            list.Sort(SortComparison(key, direction));
            byKeys.Sort(key, direction);
            EXPECT_EQ(orderOf(byKeys), orderOf(list));
        }
}

TEST_F(ThumbScrollBoxTest, LimitsApplyToEveryEntryWithoutRemakingPreviews) {
    fill("+-+");
    list.SetHideInactive(true);
    list.Arrange();
    // Only the stated dimensions shrink: 300 x 200 limited to a width of 100 gives 100 x 67,
    // rounded from 66.7. The preview keeps its height of 100.
    list.SetMaxOrigWidth(100);
    for (int i = 0; i < list.Count(); ++i) {
        const TThumb& entry = list.Items(i);
        EXPECT_EQ(entry.MaxOrigWidth, 100);
        EXPECT_EQ(entry.DimensionX, 100);
        EXPECT_EQ(entry.DimensionY, 67);
        EXPECT_EQ(entry.FittedHeight(), 100);
    }
    // Until the next arrangement every tile, hidden or not, is 10 pixels below the last.
    EXPECT_EQ(list.Items(1).Top, 115);
    EXPECT_EQ(list.Items(2).Top, 225);
    list.SetMaxWidth(50);
    EXPECT_EQ(list.Items(0).MaxWidth, 50);
    // The new limit is stored in the entry, but the preview keeps its old width until it is made
    // again.
    EXPECT_EQ(list.Items(0).FittedWidth(), 150);
}

TEST_F(ThumbScrollBoxTest, MakeCurrentScrollsTheTileIntoView) {
    fill("++++");
    list.ViewHeight = 200;
    list.MakeCurrent("C.jpg");  // top 215, bottom 315: bottom goes 5 above the view's bottom edge
    EXPECT_EQ(list.ScrollPosition, 120);
    EXPECT_EQ(list.CurrentEntry(), &list.Items(2));
    list.MakeCurrent("B.jpg");  // 110 .. 210 lies inside 120 .. 320? Its top does not: 5 below the top edge
    EXPECT_EQ(list.ScrollPosition, 105);
    list.MakeCurrent("A.jpg");
    EXPECT_EQ(list.ScrollPosition, 0);
    // An unknown name keeps the entry that was current.
    list.MakeCurrent("nothing.jpg");
    EXPECT_EQ(list.CurrentEntry(), &list.Items(0));
}

TEST_F(ThumbScrollBoxTest, MakeCurrentBringsTheWholeFixedSizeCanvasIntoView) {
    fill("+++");
    preferences.ThumbFixSizeActive = true;
    preferences.ThumbConstrWidth = 150;
    preferences.ThumbConstrHeight = 160;
    list.Arrange();  // tiles 150 x 100, but the layout steps by the 160 of the canvas: tops 5, 170, 335
    ASSERT_EQ(list.Items(1).Top, 170);
    list.ViewHeight = 200;
    list.MakeCurrent("B.jpg");  // canvas bottom 330 goes 5 above the view's bottom edge
    EXPECT_EQ(list.ScrollPosition, 135);
}

TEST_F(ThumbScrollBoxTest, FailedAddLeavesTheListUnchanged) {
    // Two good entries come first, to show that neither the order nor the tiles are disturbed by
    // the failure.
    fill("++");
    test::writeFile(photos.file("broken.jpg"), "no JPEG");
    EXPECT_ANY_THROW(list.AddFile("broken.jpg"));
    EXPECT_EQ(order(), "AB");
    EXPECT_EQ(tops(), (std::vector<int>{5, 110}));
}

TEST_F(ThumbScrollBoxTest, ClearSetsEntriesAsideForTakeover) {
    fill("+-");
    // The pointers are compared after Clear(), which keeps the objects alive for the next scan.
    TThumb* first = &list.Items(0);
    TThumb* second = &list.Items(1);
    list.MakeCurrent("A.jpg");
    list.SetHideInactive(true);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.CurrentEntry(), nullptr);
    EXPECT_FALSE(list.HideInactive());
    EXPECT_EQ(list.Find("A.jpg"), nullptr);
    EXPECT_EQ(list.Find("A.jpg", true), first);

    // The same object comes back into the list with its old inactive state. It is visible all the
    // same, because Clear() has switched off the hiding, and it can no longer be found among those
    // set aside.
    EXPECT_EQ(&list.AddFile("B.jpg"), second);
    EXPECT_TRUE(list.Items(0).Visible);
    EXPECT_FALSE(list.Items(0).Active());
    EXPECT_EQ(list.Find("B.jpg", true), nullptr);
}

}  // namespace
}  // namespace kavel
