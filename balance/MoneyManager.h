#pragma once

#include "base/Singleton.h"

#include <string>
#include <string_view>
#include <vector>

// One large-number unit: amounts are divided by `unit` (the step from the previous unit) and written with
// `unitName` after them. `order` sorts a list; `nationCode` is informational.
struct CurrencyUnit {
    int order = 0;
    double unit = 1;
    std::string unitName;
    std::string nationCode;
};

// Writes large amounts as short texts ("1.5M", "12.3억"). The unit lists ship as configured data in
// assets/config/unitKr.csv (used while the language is Korean) and unitEn.csv (every other language).
class MoneyManager : public Singleton<MoneyManager> {
public:
    enum GameType : int {
        MoneyType_One = 0,   // "0.#"
        MoneyType_Zero = 1,  // "##0"
        MoneyType_Two = 2,   // "0.0#"
        MoneyType_Three = 3, // "0.00#"
    };

    // Reads both unit lists from the assets and sorts them by order.
    MoneyManager();
    // Uses the given lists (tests, tools); they are sorted by order.
    MoneyManager(std::vector<CurrencyUnit> kr, std::vector<CurrencyUnit> en);

    std::vector<CurrencyUnit> unitKr;
    std::vector<CurrencyUnit> unitEn;

    // The amount scaled by the largest unit that keeps it at least 1, written in the format of `type`.
    std::string getMoney(double money, int type) const;

    // Writes a value with at least `minDecimals` and at most `maxDecimals` decimals, rounding halves away
    // from zero at the last place (the value first rounded to 15 significant digits), no separators.
    static std::string formatNumber(double value, int minDecimals, int maxDecimals);

    // Parses a unit list (columns order, unit, unitName, nationCode). Rows whose unit is not a positive
    // number are left out, each with a log line naming the line.
    static std::vector<CurrencyUnit> parseUnits(std::string_view csvText, std::string_view source);

private:
    void sortUnits();
};
