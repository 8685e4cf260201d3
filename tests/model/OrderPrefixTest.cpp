/*
 * Checks how a file name carries its place in the order and its inactive state. One table gives
 * each name to two independent functions, one telling the state and one returning the rest of the
 * name or nothing.
 */
#include "model/OrderPrefix.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace kavel {
namespace {

struct NameCase {
    std::string name;
    bool inactive;
    std::optional<std::string> withoutPrefix;
};

// The two answers need not agree. "x-beach.jpg" is inactive although it has no digits and so no
// prefix to take off, while "12-" has digits but nothing behind them, so no name would remain.
TEST(OrderPrefixTest, StateAndPrefixOfNames) {
    const NameCase cases[] = {
        {"007x-beach.jpg", true, "beach.jpg"},
        {"7X-beach.jpg", true, "beach.jpg"},
        {"x-beach.jpg", true, std::nullopt},
        {"X-beach.jpg", true, std::nullopt},
        {"007-beach.jpg", false, "beach.jpg"},
        {"beach.jpg", false, std::nullopt},
        {"xx-beach.jpg", false, std::nullopt},
        {"01-x-beach.jpg", false, "x-beach.jpg"},
        {"01x-x-beach.jpg", true, "x-beach.jpg"},
        {"12-", false, std::nullopt},
        {"x-", false, std::nullopt},
        {"12x", false, std::nullopt},
        {"beach-01-x.jpg", false, std::nullopt},
        {"2024-05-01.jpg", false, "05-01.jpg"},
        // Whatever follows the prefix is the name, a line break included.
        {"007-sea\nside.jpg", false, "sea\nside.jpg"},
        {"007x-\nside.jpg", true, "\nside.jpg"},
        {"\n007-side.jpg", false, std::nullopt},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsInactiveName(c.name), c.inactive);
        EXPECT_EQ(NameWithoutOrderPrefix(c.name), c.withoutPrefix);
    }
}

}  // namespace
}  // namespace kavel
