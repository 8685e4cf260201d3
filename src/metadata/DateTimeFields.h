#pragma once

#include <optional>

namespace kavel {

// The calendar fields of a date-time value. Date-time values count days since
// 30 December 1899, 00:00, with the time of day as the fraction; the day of a
// value is its floor, so the scale runs on evenly through that zero date.
struct DateTimeFields {
    int Year = 0;
    int Month = 0;
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;

    // None when a field is out of range or the date does not exist (years
    // 1 to 9999 only).
    std::optional<double> ToValue() const;

    // The value is rounded to the millisecond first, ties to even. None for a
    // value that is not finite or lies outside the years 1 to 9999.
    static std::optional<DateTimeFields> FromValue(double value);
};

}  // namespace kavel
