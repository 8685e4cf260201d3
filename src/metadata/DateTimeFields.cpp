/*
 * Converts between calendar fields and a day count whose fraction is the time of day. ToValue
 * checks the fields, then adds the whole days since the zero date to the elapsed share of the day.
 * FromValue goes back through a whole number of milliseconds, so that the split into fields is
 * pure integer work.
 */
#include "metadata/DateTimeFields.h"

#include <chrono>
#include <cmath>

namespace kavel {

namespace {

using namespace std::chrono;

constexpr long long kMillisecondsPerDay = 86'400'000;
constexpr sys_days kZeroDate = sys_days{year{1899} / December / 30};

// Whole days from the zero date to the first and past the last day of year
// 9999: values outside cannot be decoded and are refused before conversion.
constexpr long long kFirstDay = (sys_days{year{1} / January / 1} - kZeroDate).count();
constexpr long long kLastDay = (sys_days{year{9999} / December / 31} - kZeroDate).count();

bool inRange(int value, int low, int high) { return value >= low && value <= high; }

}  // namespace

std::optional<double> DateTimeFields::ToValue() const {
    // The ranges are tested before the chrono types are built, because those hold a month or day
    // reliably only up to 255. Dates such as 30 February pass here and are caught by ok().
    if (!inRange(Year, 1, 9999) || !inRange(Month, 1, 12) || !inRange(Day, 1, 31)) return std::nullopt;
    const year_month_day date{year{Year}, month{static_cast<unsigned>(Month)}, day{static_cast<unsigned>(Day)}};
    if (!date.ok()) return std::nullopt;
    if (!inRange(Hour, 0, 23) || !inRange(Minute, 0, 59) || !inRange(Second, 0, 59) ||
        !inRange(Millisecond, 0, 999))
        return std::nullopt;
    const long long days = (sys_days{date} - kZeroDate).count();
    const long long milliseconds = ((Hour * 60LL + Minute) * 60 + Second) * 1000 + Millisecond;
    return static_cast<double>(days) + static_cast<double>(milliseconds) / kMillisecondsPerDay;
}

std::optional<DateTimeFields> DateTimeFields::FromValue(double value) {
    // Must come before the cast below: converting a NaN or an oversized double to long long is
    // undefined.
    if (!std::isfinite(value) || value < kFirstDay || value >= kLastDay + 1) return std::nullopt;
    const auto total = static_cast<long long>(std::nearbyint(value * kMillisecondsPerDay));
    long long days = total / kMillisecondsPerDay;
    long long rest = total % kMillisecondsPerDay;
    // Division truncates toward zero, so negative values need a floor. For -0.25 the total is
    // -21,600,000: day 0 becomes -1 and the rest 64,800,000, which is 29 December 1899, 18:00.
    if (rest < 0) {
        --days;
        rest += kMillisecondsPerDay;
    }
    if (days > kLastDay) return std::nullopt;  // rounding carried past the last day
    const year_month_day date{kZeroDate + std::chrono::days{days}};
    DateTimeFields fields;
    fields.Year = static_cast<int>(date.year());
    fields.Month = static_cast<int>(static_cast<unsigned>(date.month()));
    fields.Day = static_cast<int>(static_cast<unsigned>(date.day()));
    fields.Millisecond = static_cast<int>(rest % 1000);
    rest /= 1000;
    fields.Second = static_cast<int>(rest % 60);
    rest /= 60;
    fields.Minute = static_cast<int>(rest % 60);
    fields.Hour = static_cast<int>(rest / 60);
    return fields;
}

}  // namespace kavel
