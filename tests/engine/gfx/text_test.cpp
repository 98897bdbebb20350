#include "engine/platform/sdl_gfx.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/RichText.h"
#include "engine/render/TextLayout.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace engine;

// A run without a colour holds nullopt, and a six-digit colour gets alpha 1. Closing an inner tag
// brings back the outer colour: in the nested case z is red again after the yellow y. A tag left
// open colours the rest of the text.
TEST(RichText, ColourTags) {
    const Color yellow{1, 1, 0, 1}, red{1, 0, 0, 1};
    struct Case {
        const char* text;
        std::vector<TextRun> runs;
    } cases[] = {
        {"plain", {{U"plain", std::nullopt}}},
        {"a<color='#ffff00ff'>1,000</color>b",
         {{U"a", std::nullopt}, {U"1,000", yellow}, {U"b", std::nullopt}}},
        {"<color='#ff0000'>hit</color>", {{U"hit", red}}},
        {"<color='#FF0000'>x<color='#ffff00ff'>y</color>z</color>",
         {{U"x", red}, {U"y", yellow}, {U"z", red}}},
        {"<color='#ff0000'>to the end", {{U"to the end", red}}},
        // Not the tag form: kept as written.
        {"<color=#ff0000>x</color>", {{U"<color=#ff0000>x</color>", std::nullopt}}},
        {"<color='#ff00'>x", {{U"<color='#ff00'>x", std::nullopt}}},
        {"a</color>", {{U"a</color>", std::nullopt}}},
        {"한<color='#ff0000'>日</color>", {{U"한", std::nullopt}, {U"日", red}}},
    };
    for (const Case& c : cases) EXPECT_EQ(parseRichText(c.text), c.runs) << c.text;
}

TEST(RichText, Utf8DecodingReplacesMalformedBytes) {
    EXPECT_EQ(decodeUtf8("a\xed\x95\x9c"), U"a한");
    // Both literals are split before the b because a hex escape takes in every hex digit that
    // follows, b included.
    EXPECT_EQ(decodeUtf8("\xff"
                         "b"),
              U"\xfffd"
              U"b");
    // These are the first two bytes of the three-byte 日, and each stray byte gives its own
    // replacement character.
    EXPECT_EQ(decodeUtf8("\xe6\x97"), U"\xfffd\xfffd"); // cut short
    EXPECT_EQ(decodeUtf8("\xc0\x80"), U"\xfffd\xfffd"); // overlong
    // Covers sequences of one, three and four bytes.
    EXPECT_EQ(encodeUtf8(U"a한日😀"), "a\xed\x95\x9c\xe6\x97\xa5\xf0\x9f\x98\x80");
}

// Lines of `text` broken at `width` with every character one unit wide, trailing spaces dropped.
static std::vector<std::u32string> brokenLines(std::u32string_view text, float width) {
    // breakLines gets a bare pointer with no length, so there must be one advance for each
    // character of the text.
    std::vector<float> advances(text.size(), 1.0f);
    std::vector<LineSpan> spans;
    breakLines(text, advances.data(), width, spans);
    std::vector<std::u32string> lines;
    for (const LineSpan& l : spans) {
        std::u32string line(text.substr(l.begin, l.end - l.begin));
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// With unit advances the width is a character count. In 楽しみください。 at width 7 the first seven
// characters would fit, but that would leave 。 to start a line, so い moves down with it. In the
// mixed case "English 日本" fills exactly 10.
TEST(LineBreaking, KoreanAtSpacesJapaneseBetweenCharactersKeepingPunctuation) {
    struct Case {
        const char* what;
        std::u32string_view text;
        float width;
        std::vector<std::u32string> lines;
    } cases[] = {
        {"english words", U"alpha beta gamma", 11, {U"alpha beta", U"gamma"}},
        {"korean words stay whole",
         U"적당히 쉬어 가며 즐겨 주세요.",
         8,
         {U"적당히 쉬어", U"가며 즐겨", U"주세요."}},
        {"korean word wider than the line", U"가나다라마바사", 3, {U"가나다", U"라마바", U"사"}},
        {"long english word", U"ab abcdefgh", 4, {U"ab", U"abcd", U"efgh"}},
        {"kana and kanji anywhere", U"休憩しながら", 4, {U"休憩しな", U"がら"}},
        {"no closing mark at a line start", U"楽しみください。", 7, {U"楽しみくださ", U"い。"}},
        {"no opening bracket at a line end", U"あいう「えお」", 4, {U"あいう", U"「えお」"}},
        {"no small kana at a line start", U"あいうっえ", 3, {U"あい", U"うっえ"}},
        {"full-width exclamation", U"日本語！", 3, {U"日本", U"語！"}},
        {"mixed scripts", U"한국어 English 日本語", 10, {U"한국어", U"English 日本", U"語"}},
        {"latin then kanji", U"Lv日本", 3, {U"Lv日", U"本"}},
        {"hangul next to kana breaks", U"점수スコア", 3, {U"점수ス", U"コア"}},
        {"newlines", U"a\nb c", 10, {U"a", U"b c"}},
        {"no width, no wrap", U"alpha beta", 0, {U"alpha beta"}},
    };
    for (const Case& c : cases) EXPECT_EQ(brokenLines(c.text, c.width), c.lines) << c.what;
}

class TextLayoutTest : public ::testing::Test {
protected:
    // An empty string means success; a failure here keeps the test body from running.
    void SetUp() override { ASSERT_EQ(installSdlMedia(), ""); }
    TextLayoutResult lay(const char* text, TextStyle style = {}, float w = 600, float h = 100) {
        TextLayoutResult r;
        layoutText(parseRichText(text), style, w, h, 1.0f, r);
        return r;
    }
};

TEST_F(TextLayoutTest, MixedScriptsLinesAndColours) {
    TextLayoutResult r = lay("한국어 English <color='#ff0000'>日本語</color>\n둘째");
    EXPECT_EQ(r.missingGlyphs, 0);
    EXPECT_EQ(r.lines, 2);
    // Spaces and the newline place no glyph, so the terms are 한국어, English, 日本語 and 둘째.
    ASSERT_EQ(r.glyphs.size(), 3u + 7u + 3u + 2u);
    EXPECT_FALSE(r.glyphs[0].color);
    // Index 10 follows 3 Hangul and 7 Latin glyphs, so it is the first one inside the colour tag.
    EXPECT_TRUE(r.glyphs[10].color && r.glyphs[10].color->r == 1 && r.glyphs[10].color->g == 0);
    EXPECT_GT(r.glyphs.back().rect.y, r.glyphs[0].rect.y + 20); // second line below
    // Stops at 13, the first glyph of the second line, where x goes back to the left.
    for (size_t i = 1; i < 13; ++i) EXPECT_GT(r.glyphs[i].rect.x, r.glyphs[i - 1].rect.x);
}

TEST_F(TextLayoutTest, WrapsAtSpacesAndBetweenCjkAndAligns) {
    TextLayoutResult words = lay("alpha beta gamma", {}, 110);
    EXPECT_GE(words.lines, 2);
    for (const PlacedGlyph& g : words.glyphs) EXPECT_LE(g.rect.x + g.rect.w, 112.0f);
    // There are no spaces here, so the lines can only come from breaks inside the word.
    TextLayoutResult cjk = lay("가나다라마바사아자차카타파하", {}, 100);
    EXPECT_GE(cjk.lines, 3);

    TextStyle centred;
    centred.horizontal = HorizontalAlign::Center;
    centred.vertical = VerticalAlign::Middle;
    TextLayoutResult left = lay("Mid"), mid = lay("Mid", centred);
    ASSERT_FALSE(mid.glyphs.empty());
    // Centring shifts a glyph by half of the free space in lay's default 600 by 100 box.
    EXPECT_NEAR(mid.glyphs[0].rect.x - left.glyphs[0].rect.x, (600 - left.width) / 2, 1.0);
    EXPECT_NEAR(mid.glyphs[0].rect.y - left.glyphs[0].rect.y, (100 - left.height) / 2, 1.0);
    TextStyle noWrap;
    noWrap.wrap = false;
    EXPECT_EQ(lay("alpha beta gamma", noWrap, 50).lines, 1);
}

TEST_F(TextLayoutTest, MinSizeShrinksALabelUntilItFitsItsBox) {
    TextStyle plain;
    plain.size = 24;
    plain.bold = true;
    TextStyle style = plain;
    const float wide = lay("Achievements", style).width;
    ASSERT_GT(wide, 120.0f);
    // A word wider than its box: the plain layout splits it over two lines, the shrinking one keeps it
    // whole on one line.
    style.minSize = 12;
    EXPECT_EQ(lay("Achievements", plain, 120, 60).lines, 2);
    TextLayoutResult fitted = lay("Achievements", style, 120, 60);
    EXPECT_EQ(fitted.lines, 1);
    EXPECT_LE(fitted.width, 120.25f);
    EXPECT_LT(fitted.glyphs[0].rect.h, lay("Achievements", style).glyphs[0].rect.h);
    // Too many lines for the height shrinks too; a text that fits keeps its size.
    EXPECT_LE(lay("Register Nickname", style, 120, 40).height, 40.25f);
    EXPECT_EQ(lay("Shop", style, 120, 60).width, lay("Shop", plain, 120, 60).width);
    // A katakana word is kept whole too, though it may break anywhere.
    EXPECT_EQ(lay("デビルストーン", plain, 136, 72).lines, 2);
    EXPECT_EQ(lay("デビルストーン", style, 136, 72).lines, 1);
    // It stops at the smallest size even when that does not fit.
    style.minSize = 20;
    TextStyle twenty = plain;
    twenty.size = 20;
    EXPECT_EQ(lay("Achievements", style, 40, 300).height, lay("Achievements", twenty, 40, 300).height);
}

TEST_F(TextLayoutTest, KoreanWarningWrapsBetweenWords) {
    // The loading screen's health warning: each line must end where a word ends.
    const char* text = "장시간 게임을 하면 건강을 해칠 수 있습니다. 적당히 쉬어 가며 즐겨 주세요.";
    // Holds the number of glyphs seen before each space, which is also the index of the next
    // word's first glyph: after 장시간 it stores 3, the index of 게.
    std::vector<size_t> wordEnds;
    size_t glyphs = 0;
    for (char32_t c : decodeUtf8(text)) {
        if (c == ' ')
            wordEnds.push_back(glyphs);
        else
            ++glyphs;
    }
    wordEnds.push_back(glyphs);
    for (float width : {200.0f, 260.0f, 330.0f, 450.0f}) {
        TextLayoutResult r = lay(text, {}, width, 300);
        ASSERT_EQ(r.glyphs.size(), glyphs);
        // Without a wrap the loop below would have no line start to check.
        ASSERT_GE(r.lines, 2);
        for (size_t i = 1; i < r.glyphs.size(); ++i) {
            if (r.glyphs[i].rect.x >= r.glyphs[i - 1].rect.x) continue; // a new line starts back at the left
            EXPECT_NE(std::find(wordEnds.begin(), wordEnds.end(), i), wordEnds.end())
                << "width " << width << ": a line starts at glyph " << i;
        }
    }
}

TEST_F(TextLayoutTest, GlyphsAreCachedInSharedPages) {
    // Fills the atlas first, so that the counts taken next already include these glyphs and any
    // later growth comes from a cache miss.
    lay("Cache 캐시 キャッシュ");
    const uint64_t textures = TextureStore::instance().createdCount();
    const size_t glyphs = GlyphAtlas::instance().glyphCount();
    lay("Cache 캐시 キャッシュ");
    lay("캐시 Cache");
    EXPECT_EQ(TextureStore::instance().createdCount(), textures);
    EXPECT_EQ(GlyphAtlas::instance().glyphCount(), glyphs);
    TextStyle bold;
    bold.bold = true;
    lay("Cache", bold);
    EXPECT_GT(GlyphAtlas::instance().glyphCount(), glyphs); // bold glyphs are separate entries
}
