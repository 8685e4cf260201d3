/*
 * Tries clicks on the save options and checks the menu flags, the stored slide show preference and
 * the label built from the flags. Every click case starts with fresh working settings but shares
 * one preferences object. The label is then read once with no option set and once with all three.
 */
#include "gallery/SaveOptions.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace kavel {
namespace {

struct ClickCase {
    bool onlyOriginals, onlyThumbs, slideshow;
    SaveOption clicked;
    bool expectOnlyOriginals, expectOnlyThumbs, expectSlideshow;
};

TEST(SaveOptions, ClicksToggleAndKeepTheExclusiveEntriesApart) {
    // A click flips its entry; if that sets it, the other exclusive entry is cleared. With both
    // set, clicking OnlyOriginals therefore just clears it and leaves OnlyThumbs on.
    const ClickCase cases[] = {
        {false, false, false, SaveOption::OnlyOriginals, true, false, false},
        {false, true, false, SaveOption::OnlyOriginals, true, false, false},
        {true, false, false, SaveOption::OnlyThumbs, false, true, false},
        {true, true, false, SaveOption::Slideshow, false, true, true},  // both set by the command line
        {true, true, true, SaveOption::OnlyOriginals, false, true, true},
        {false, false, true, SaveOption::Slideshow, false, false, false},
    };
    test::TempDir dir;
    TPreferences preferences(dir.file("k.ini"));
    for (const ClickCase& c : cases) {
        WorkingSettings settings;
        settings.MenuOnlyOriginals = c.onlyOriginals;
        settings.MenuOnlyThumbs = c.onlyThumbs;
        settings.MenuSlideshow = c.slideshow;
        // The preferences outlive the row, so the value must match the row's start each time.
        preferences.Slideshow = c.slideshow;
        ClickSaveOption(settings, preferences, c.clicked);
        EXPECT_EQ(settings.MenuOnlyOriginals, c.expectOnlyOriginals);
        EXPECT_EQ(settings.MenuOnlyThumbs, c.expectOnlyThumbs);
        EXPECT_EQ(settings.MenuSlideshow, c.expectSlideshow);
        EXPECT_EQ(preferences.Slideshow, c.expectSlideshow);
    }
}

TEST(SaveOptions, LabelListsCheckedEntriesSlideShowFirst) {
    WorkingSettings settings;
    EXPECT_EQ(SaveOptionsLabel(settings), "Save options: ");
    // Set in another order than the label lists them, so the label's order is its own.
    settings.MenuOnlyThumbs = true;
    settings.MenuOnlyOriginals = true;
    settings.MenuSlideshow = true;
    EXPECT_EQ(SaveOptionsLabel(settings),
              "Save options: Also create a slide sh&ow   Do not create &thumbs (modify originals only)   "
              "Write thumbs and index file only (don't touch originals)   ");
}

}  // namespace
}  // namespace kavel
