#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// The one conversion of a double to a 32-bit integer used by the balance code: truncation toward zero.
// NaN, infinities and every value whose truncation does not fit an int32 give -2147483648, so positive
// infinity becomes -2147483648 as the game's stored numbers expect.
constexpr int32_t toInt32(double v) {
    constexpr int32_t kIndefinite = std::numeric_limits<int32_t>::min();
    if (!(v > -2147483649.0 && v < 2147483648.0)) return kIndefinite; // also catches NaN
    return static_cast<int32_t>(v);
}

// 32-bit integer sums, differences and products as the game's stored numbers expect them: two's
// complement, wrapping silently at the ends of the range (a damaged record may hold any value).
constexpr int32_t wrapAdd32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t wrapSub32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t wrapMul32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// x raised to an integer power in 64-bit floating point, the exponent converted to a double.
inline double powi(double x, int32_t n) {
    return std::pow(x, static_cast<double>(n));
}

// An amount past the largest finite double stays at that double, so hit points, damage, coins and prices
// keep comparing, subtracting and saving as numbers: a unit at the top of the range still falls to a hit
// at the top of the range, and a purse at the top stays there instead of becoming infinite. NaN passes
// unchanged (no product of finite amounts gives it).
constexpr double saturate(double v) {
    constexpr double kMax = std::numeric_limits<double>::max();
    return v > kMax ? kMax : (v < -kMax ? -kMax : v);
}
// Saturating product, sum and integer power: the result is finite whenever the arguments are.
constexpr double mulSat(double a, double b) {
    return saturate(a * b);
}
constexpr double addSat(double a, double b) {
    return saturate(a + b);
}
inline double powSat(double x, int32_t n) {
    return saturate(powi(x, n));
}
