/*
 * Checks the conversion between calendar fields and a day count whose zero is 30 December 1899.
 * Fields go to a value and back, and both directions return an empty result for what is no date,
 * so a caller has to test before using it.
 */
#include "metadata/DateTimeFields.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace kavel {
namespace {

TEST(DateTimeFields, ValuesCountDaysFromTheZeroDate) {
    struct Case {
        DateTimeFields fields;
        double value;
    } cases[] = {
        {{1899, 12, 30, 0, 0, 0, 0}, 0},
        {{1899, 12, 31, 12, 0, 0, 0}, 1.5},
        {{1899, 12, 29, 6, 0, 0, 0}, -0.75},
        {{1900, 3, 1, 0, 0, 0, 0}, 61},
        {{2005, 1, 2, 3, 4, 5, 0}, 38354 + (3 * 3600 + 4 * 60 + 5) / 86400.0},
    };
    for (const Case& c : cases) {
        // The time is added to the day number before the zero date too: 29 December 1899 at 6:00
        // is -1 + 0.25 = -0.75.
        EXPECT_DOUBLE_EQ(c.fields.ToValue().value(), c.value);
        const DateTimeFields back = DateTimeFields::FromValue(c.value).value();
        EXPECT_EQ(back.ToValue(), c.fields.ToValue());
    }
}

TEST(DateTimeFields, RoundsToTheMillisecondBeforeTakingFields) {
    // A time 0.6 ms past the last millisecond of 2004 rounds up, and the carry runs through to the
    // year.
    const double almostMidnight = DateTimeFields{2004, 12, 31, 23, 59, 59, 999}.ToValue().value() + 0.6 / 86400000;
    const DateTimeFields fields = DateTimeFields::FromValue(almostMidnight).value();
    EXPECT_EQ(fields.Year, 2005);
    EXPECT_EQ(fields.Month, 1);
    EXPECT_EQ(fields.Day, 1);
    EXPECT_EQ(fields.Hour + fields.Minute + fields.Second + fields.Millisecond, 0);
}

TEST(DateTimeFields, RefusesWhatIsNoDate) {
    const DateTimeFields invalid[] = {{0, 1, 1, 0, 0, 0, 0},     {10000, 1, 1, 0, 0, 0, 0}, {2005, 2, 29, 0, 0, 0, 0},
                                      {2005, 13, 1, 0, 0, 0, 0}, {2005, 1, 1, 24, 0, 0, 0}, {2005, 1, 1, 0, 60, 0, 0},
                                      {2005, 1, 1, 0, 0, 60, 0}, {2005, 1, 1, 0, 0, 0, 1000}};
    for (const DateTimeFields& f : invalid) EXPECT_FALSE(f.ToValue()) << f.Year << "-" << f.Month << "-" << f.Day;
    for (const double v : {std::nan(""), std::numeric_limits<double>::infinity(), 1e7, -1e7})
        EXPECT_FALSE(DateTimeFields::FromValue(v)) << v;
}

}  // namespace
}  // namespace kavel
