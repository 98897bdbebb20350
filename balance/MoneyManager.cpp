/*
 * Shortens amounts for display by dividing them through a list of units and appending the name of
 * the last unit reached. The constructors fill one list for Korean and one for other languages,
 * from CSV assets or from the caller, and sort both, since getMoney divides in list order.
 * getMoney picks the list and the decimals, then formatNumber rounds on decimal text.
 */
#include "balance/MoneyManager.h"

#include "base/CSVReader.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "i18n/I18NManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// A missing list is not fatal: with no units the loop in getMoney does nothing and the plain
// amount is written.
std::vector<CurrencyUnit> loadUnits(std::string_view path) {
    const std::optional<std::string> text = engine::loadTextAsset(path);
    if (!text) {
        engine::logError(std::string("MoneyManager: unit list \"") + std::string(path) +
                         "\" is missing; amounts are written unscaled");
        return {};
    }
    return MoneyManager::parseUnits(*text, path);
}

} // namespace

MoneyManager::MoneyManager() : unitKr(loadUnits("config/unitKr")), unitEn(loadUnits("config/unitEn")) {
    sortUnits();
}

MoneyManager::MoneyManager(std::vector<CurrencyUnit> kr, std::vector<CurrencyUnit> en)
    : unitKr(std::move(kr)), unitEn(std::move(en)) {
    sortUnits();
}

// getMoney stops at the first unit that brings the amount below 1, so a list out of order would
// end the scaling at the wrong place.
void MoneyManager::sortUnits() {
    auto byOrder = [](const CurrencyUnit& a, const CurrencyUnit& b) { return a.order < b.order; };
    std::stable_sort(unitKr.begin(), unitKr.end(), byOrder);
    std::stable_sort(unitEn.begin(), unitEn.end(), byOrder);
}

std::vector<CurrencyUnit> MoneyManager::parseUnits(std::string_view csvText, std::string_view source) {
    std::vector<int> lines;
    const std::vector<CSVRow> rows = CSVReader::ReadText(csvText, &lines);
    std::vector<CurrencyUnit> units;
    for (size_t r = 0; r < rows.size(); ++r) {
        CurrencyUnit u;
        int32_t order = 0;
        double factor = 0;
        // The cells were typed on reading, so an order written as 1.0 became a float, comes back
        // as "1" and is accepted. A unit of zero is refused because getMoney divides by it.
        if (!CSVReader::parseInt32(CSVReader::cellText(rows[r], "order"), order) ||
            !CSVReader::parseFloat64(CSVReader::cellText(rows[r], "unit"), factor) || !(factor > 0) ||
            !std::isfinite(factor)) {
            engine::logError("MoneyManager: " + std::string(source) + " line " + std::to_string(lines[r]) +
                             " needs a whole order and a positive unit; the row is left out");
            continue;
        }
        u.order = order;
        u.unit = factor;
        u.unitName = CSVReader::cellText(rows[r], "unitName");
        u.nationCode = CSVReader::cellText(rows[r], "nationCode");
        units.push_back(std::move(u));
    }
    return units;
}

std::string MoneyManager::formatNumber(double value, int minDecimals, int maxDecimals) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "∞" : "-∞";
    const bool negative = value < 0;
    // Fifteen significant digits d0.d1...d14 times 10^exp.
    char buf[40];
    // The fixed layout gives the offsets below: 1234.56 becomes 1.23456000000000e+03, with the
    // first digit at 0, fourteen more from 2 and the exponent from 17, so intDigits is 4.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    std::string digits;
    digits.push_back(buf[0]);
    digits.append(buf + 2, 14);
    int intDigits = std::atoi(buf + 17) + 1; // digits before the decimal point
    if (value == 0) intDigits = 1, digits = std::string(15, '0');

    // Keep the digits up to the last shown decimal, rounding the first dropped digit half away from zero.
    const int keep = intDigits + maxDecimals;
    if (keep < 0) {
        digits.assign(1, '0');
        intDigits = 1;
    } else if (keep < static_cast<int>(digits.size())) {
        const bool up = digits[static_cast<size_t>(keep)] >= '5';
        digits.resize(static_cast<size_t>(keep));
        if (up) {
            int i = keep - 1;
            for (; i >= 0; --i) {
                if (digits[static_cast<size_t>(i)] == '9') {
                    digits[static_cast<size_t>(i)] = '0';
                } else {
                    ++digits[static_cast<size_t>(i)];
                    break;
                }
            }
            // The carry ran off the front: 9.96 with one decimal keeps 99, turns to 00, then 100
            // with two integer digits, giving 10. With keep 0 the same step makes 0.06 into 0.1.
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++intDigits;
            }
        }
    }
    // digits[i] has the place value 10^(intDigits - 1 - i); places outside the kept digits are zeros.
    auto digitAt = [&](int i) {
        return i >= 0 && i < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(i)] : '0';
    };
    std::string intPart, fracPart;
    for (int i = 0; i < intDigits; ++i) intPart.push_back(digitAt(i));
    for (int j = 0; j < maxDecimals; ++j) fracPart.push_back(digitAt(intDigits + j));
    const size_t firstNonZero = intPart.find_first_not_of('0');
    intPart = firstNonZero == std::string::npos ? "0" : intPart.substr(firstNonZero);
    while (static_cast<int>(fracPart.size()) > minDecimals && fracPart.back() == '0') fracPart.pop_back();

    // Drops the sign when rounding leaves nothing: -0.04 with one decimal is 0, not -0.
    const bool zero = intPart == "0" && fracPart.find_first_not_of('0') == std::string::npos;
    std::string out = (negative && !zero) ? "-" : "";
    out += intPart;
    if (!fracPart.empty()) out += "." + fracPart;
    return out;
}

std::string MoneyManager::getMoney(double money, int type) const {
    int minDecimals = 0, maxDecimals = 1;
    switch (type) {
    case MoneyType_Zero: maxDecimals = 0; break;
    case MoneyType_Two: minDecimals = 1, maxDecimals = 2; break;
    case MoneyType_Three: minDecimals = 2, maxDecimals = 3; break;
    default: break; // MoneyType_One and anything else: "0.#"
    }
    const std::vector<CurrencyUnit>& units =
        I18NManager::currentLanguage == I18NManager::Korean ? unitKr : unitEn;
    double value = money;
    const CurrencyUnit* chosen = nullptr;
    for (const CurrencyUnit& u : units) {
        // Divides on from the last result: with steps of 1000 named K and M, 1500000 goes to 1500,
        // then 1.5, and is written 1.5M.
        money = money / u.unit;
        // Written as a negation so that NaN stops here too; negative amounts also stop at the
        // first unit and stay unscaled.
        if (!(money >= 1)) break;
        value = money;
        chosen = &u;
    }
    std::string text = formatNumber(value, minDecimals, maxDecimals);
    if (chosen) text += chosen->unitName;
    return text;
}
