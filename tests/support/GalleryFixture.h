#pragma once

#include <string>

#include <gtest/gtest.h>

#include "model/Thumb.h"
#include "model/ThumbScrollBox.h"
#include "prefs/Preferences.h"
#include "support/TempDir.h"

namespace kavel::test {

// An image list over a scratch directory of small photographs, with a
// preferences store of its own whose names are written as they are
// (LowerCaseSaving off).
class GalleryFixture : public testing::Test {
protected:
    GalleryFixture();

    // Writes a 40x30 photograph of that name and adds it to the list: its
    // preview is 20x15, its Size is set to 3 KB.
    TThumb& add(const std::string& name, const std::string& comment = "", bool active = true);

    TempDir home;
    TempDir photos;
    TPreferences preferences{home.file("Kavel.ini")};
    TThumbScrollBox list{[this]() -> TPreferences& { return preferences; }};
};

}  // namespace kavel::test
