/*
 * Checks how money amounts become short text: an amount is divided down by the units of one list,
 * and the quotient is then rounded to the decimals its type allows. Small hand-made lists give
 * exact expected strings, while the default lists are checked for length over nearly the whole
 * range of a double. The list is picked through the global I18NManager::currentLanguage on each
 * getMoney call, so a test sets the language before it formats.
 */
#include "balance/MoneyManager.h"

#include "engine/core/Log.h"
#include "i18n/I18NManager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each size is relative to the unit before it, so M is 1000 K: 1500000 / 1000 / 1000 = 1.5.
std::vector<CurrencyUnit> kmUnits() {
    return {{2, 1000, "M", "en"}, {1, 1000, "K", "en"}};
}

// The language is static state shared by the whole process. Without the restore, a test that ends
// in Korean would change the results of whichever test runs next.
class Money : public ::testing::Test {
protected:
    void SetUp() override { m_savedLanguage = I18NManager::currentLanguage; }
    void TearDown() override { I18NManager::currentLanguage = m_savedLanguage; }
    I18NManager::LanguageType m_savedLanguage{};
};

TEST_F(Money, ScalesThenRounds) {
    I18NManager::currentLanguage = I18NManager::English;
    const MoneyManager m({}, kmUnits()); // given out of order: sorted by order
    ASSERT_EQ(m.unitEn[0].unitName, "K");
    struct Case {
        double money;
        int type;
        const char* text;
    };
    // The decimals kept are: Zero none, One up to one, Two up to two, Three at least two and up to
    // three. So 1.5 gives "2M", "1.5M", "1.5M" and "1.50M". Past the last unit the number just
    // grows: 5e12 / 1e6 = 5000000M.
    const Case cases[] = {
        {999, MoneyManager::MoneyType_One, "999"},
        {1500000, MoneyManager::MoneyType_One, "1.5M"},
        {1500000, MoneyManager::MoneyType_Two, "1.5M"},
        {1500000, MoneyManager::MoneyType_Three, "1.50M"},
        {1500000, MoneyManager::MoneyType_Zero, "2M"},
        {999999, MoneyManager::MoneyType_One, "1000K"}, // the unit is chosen before rounding
        {1000, MoneyManager::MoneyType_One, "1K"},
        {1250, MoneyManager::MoneyType_One, "1.3K"}, // a half rounds away from zero
        {1234, MoneyManager::MoneyType_Three, "1.234K"},
        {12345, MoneyManager::MoneyType_Two, "12.35K"},
        {0.05, MoneyManager::MoneyType_One, "0.1"},
        {0.04, MoneyManager::MoneyType_One, "0"},
        {0, MoneyManager::MoneyType_Three, "0.00"},
        {-1500000, MoneyManager::MoneyType_One, "-1500000"}, // negative amounts are never scaled
        {-0.04, MoneyManager::MoneyType_One, "0"},
        {2.675, MoneyManager::MoneyType_Two, "2.68"}, // decimal halves, as written
        {7.5, 99, "7.5"},                             // an unknown type writes like MoneyType_One
        {5e12, MoneyManager::MoneyType_One, "5000000M"},
    };
    for (const Case& c : cases) EXPECT_EQ(m.getMoney(c.money, c.type), c.text) << c.money << " " << c.type;
}

TEST_F(Money, FormatsLargeAndOddValues) {
    // The last two arguments are the fewest and the most decimals. Fifteen significant digits are
    // kept and the remaining places are filled with zeros.
    EXPECT_EQ(MoneyManager::formatNumber(123456789012345678.0, 0, 1), "123456789012346000");
    EXPECT_EQ(MoneyManager::formatNumber(9.96, 1, 1), "10.0");
    EXPECT_EQ(MoneyManager::formatNumber(9.95, 0, 0), "10");
    // Rounding to three decimals gives 0.000, and trailing zeros are then cut only down to the
    // minimum of two.
    EXPECT_EQ(MoneyManager::formatNumber(0.000123, 2, 3), "0.00");
    EXPECT_EQ(MoneyManager::formatNumber(0.0005, 2, 3), "0.001");
    EXPECT_EQ(MoneyManager::formatNumber(1e300, 0, 0), "1" + std::string(300, '0'));
    EXPECT_EQ(MoneyManager::formatNumber(HUGE_VAL, 0, 1), "∞");
    EXPECT_EQ(MoneyManager::formatNumber(std::nan(""), 0, 1), "NaN");
}

TEST_F(Money, LanguagePicksTheListOnEveryCall) {
    const MoneyManager m({{1, 10000, "만", "ko"}}, kmUnits());
    I18NManager::currentLanguage = I18NManager::English;
    // One object serves all three languages, so the list can't be fixed at construction. 25000 is
    // 25 x 1000 but 2.5 x 10000, and Japanese uses the English list.
    EXPECT_EQ(m.getMoney(25000, MoneyManager::MoneyType_One), "25K");
    I18NManager::currentLanguage = I18NManager::Korean;
    EXPECT_EQ(m.getMoney(25000, MoneyManager::MoneyType_One), "2.5만");
    I18NManager::currentLanguage = I18NManager::Japanese;
    EXPECT_EQ(m.getMoney(25000, MoneyManager::MoneyType_One), "25K");
    const MoneyManager empty({}, {});
    EXPECT_EQ(empty.getMoney(25000000, MoneyManager::MoneyType_One), "25000000");
}

TEST_F(Money, ShippedListsKeepEveryAmountShort) {
    const MoneyManager m;
    ASSERT_FALSE(m.unitKr.empty());
    ASSERT_FALSE(m.unitEn.empty());
    EXPECT_EQ(m.unitEn[0].unitName, "K");
    EXPECT_EQ(m.unitEn[4].unitName, "aa");
    for (auto lang : {I18NManager::English, I18NManager::Korean}) {
        I18NManager::currentLanguage = lang;
        // The factor 7.3 keeps the samples off round powers of ten. If the last step overflows to
        // infinity, the comparison fails and the loop ends. The length below is in bytes, so a
        // Korean unit sign counts as three in UTF-8.
        for (double v = 1; v < 1.7e308; v *= 7.3) {
            const std::string text = m.getMoney(v, MoneyManager::MoneyType_Two);
            EXPECT_LE(text.size(), 20u) << v << " -> " << text;
        }
    }
    I18NManager::currentLanguage = I18NManager::English;
    EXPECT_EQ(m.getMoney(1.5e9, MoneyManager::MoneyType_One), "1.5B");
    EXPECT_EQ(m.getMoney(2e15, MoneyManager::MoneyType_One), "2aa");
    I18NManager::currentLanguage = I18NManager::Korean;
    EXPECT_EQ(m.getMoney(1.2e8, MoneyManager::MoneyType_One), "1.2억");
}

TEST_F(Money, BadUnitRowsAreLeftOutWithALogLine) {
    engine::LogCapture log;
    const auto units = MoneyManager::parseUnits("order,unit,unitName,nationCode\n1,1000,K,en\nx,1000,M,en\n"
                                                "3,0,B,en\n4,-5,T,en\n5,abc,Q,en\n6,1000,aa,en\n",
                                                "config/test");
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[1].unitName, "aa");
    EXPECT_EQ(log.count("config/test line"), 4);
    EXPECT_TRUE(log.contains("line 3"));
}

} // namespace
