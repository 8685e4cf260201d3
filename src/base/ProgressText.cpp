/*
 * The rounding uses integers alone, so a tie is detected exactly.
 */
#include "base/ProgressText.h"

namespace kavel {

std::string ProgressText(int position, int count) {
    if (count <= 0) return "0 %";
    const long long scaled = static_cast<long long>(position) * 100;
    long long percent = scaled / count;
    const long long twiceRemainder = 2 * (scaled % count);
    // 1 of 8 leaves 12 remainder 4, a tie, and 12 is even, so it stays; 3 of 8 leaves 37 remainder
    // 4 and becomes 38.
    if (twiceRemainder > count || (twiceRemainder == count && percent % 2 == 1)) ++percent;
    return std::to_string(percent) + " %";
}

}  // namespace kavel
