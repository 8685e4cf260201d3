/*
 * Checks the percentage text of a position out of a count: halves go to the even neighbour, so 1/8
 * (12.5) gives 12 but 3/8 (37.5) gives 38, and a count of zero gives 0 %.
 */
#include "base/ProgressText.h"

#include <gtest/gtest.h>

namespace kavel {
namespace {

TEST(ProgressText, RoundsHalvesToEven) {
    const struct {
        int position, count;
        const char* text;
    } cases[] = {
        {0, 3, "0 %"}, {1, 3, "33 %"}, {2, 3, "67 %"}, {1, 8, "12 %"}, {3, 8, "38 %"},
        {5, 8, "62 %"}, {8, 8, "100 %"}, {1, 200, "0 %"}, {3, 200, "2 %"}, {0, 0, "0 %"},
    };
    for (const auto& c : cases) EXPECT_EQ(ProgressText(c.position, c.count), c.text) << c.position << "/" << c.count;
}

}  // namespace
}  // namespace kavel
