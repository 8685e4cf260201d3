/*
 * Checks that ready-made strings replace the format fields of a text one after the other.
 */
#include "i18n/FormatText.h"

#include <gtest/gtest.h>

namespace kavel {
namespace {

TEST(FormatText, FillsFieldsLeftToRight) {
    EXPECT_EQ(FormatText("Processing file %s (%d of %d)", {"a.jpg", "1", "3"}), "Processing file a.jpg (1 of 3)");
    EXPECT_EQ(FormatText("Saving file %.3d/%.3d (%s)", {"001", "002", "b.jpg"}), "Saving file 001/002 (b.jpg)");
    // An inserted text is not scanned again, so the "%d" in this file name survives.
    EXPECT_EQ(FormatText("File %s could not be loaded.", {"100%d.jpg"}), "File 100%d.jpg could not be loaded.");
    // A field without an argument stays as written.
    EXPECT_EQ(FormatText("%s and %s", {"one"}), "one and %s");
    EXPECT_EQ(FormatText("no fields", {"x"}), "no fields");
}

}  // namespace
}  // namespace kavel
