/*
 * Turns seconds into padded clock texts; the time formats all pass through wholeSeconds, so
 * fractions are cut off, not rounded.
 */
#include "menu/MenuText.h"

#include <cmath>
#include <limits>

#include "balance/MoneyManager.h"

namespace MenuText {

namespace {
// At least two digits: a leading zero below 10.
std::string two(long long n) {
    std::string s = std::to_string(n);
    return n >= 0 && n < 10 ? "0" + s : s;
}
} // namespace

int wholeSeconds(double seconds) {
    // NaN fails both comparisons below, and converting it to int is undefined, so it is caught
    // first.
    if (std::isnan(seconds)) return 0;
    if (seconds >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (seconds <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(seconds);
}

std::string bracketedMinutes(double seconds) {
    return "(" + minutes(seconds) + ")";
}

std::string minutes(double seconds) {
    const long long s = wholeSeconds(seconds);
    return two(s / 60) + ":" + two(s % 60);
}

std::string hours(double seconds) {
    const long long s = wholeSeconds(seconds);
    // For 7507 s: 7507 / 3600 = 2, the remaining 307 / 60 = 5, and 7507 % 60 = 7.
    return two(s / 3600) + ":" + two((s % 3600) / 60) + ":" + two(s % 60);
}

std::string plain(double value) {
    return MoneyManager::formatNumber(value, 0, 15);
}

} // namespace MenuText
