#pragma once

#include <string>

// Texts the menu writes: the countdown formats of its timers and plain numbers.
namespace MenuText {

// Whole seconds of a timer, truncated toward zero (a damaged, huge value is held inside the int range).
int wholeSeconds(double seconds);
// "(" minutes ":" seconds ")", minutes not wrapped at 60: (125:07) for 7507 s.
std::string bracketedMinutes(double seconds);
// minutes ":" seconds: 04:05 for 245 s.
std::string minutes(double seconds);
// hours ":" minutes ":" seconds: 02:05:07 for 7507 s.
std::string hours(double seconds);
// A number in its shortest decimal form, no grouping and no unit: 12, 12.5, 0.25.
std::string plain(double value);

} // namespace MenuText
