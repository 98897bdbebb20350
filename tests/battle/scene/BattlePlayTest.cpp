#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/DebugBattle.h"
#include "battle/actors/UnitObject.h"
#include "battle/flow/UnitManager.h"
#include "battle/flow/sceneGame.h"
#include "core/GameManager.h"
#include "core/LoadingManager.h"
#include "data/DataManager.h"
#include "data/save/SaveText.h"
#include "engine/core/Input.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/layout/Layout.h"
#include "engine/render/Font.h"
#include "engine/render/Sprite.h"
#include "engine/ui/EventSystem.h"
#include "tests/support/PlayRun.h"

namespace {

// The battle is entered at this tick through the path the menu's start buttons take; it shows about
// 40 ticks later, once the fade is dark.
constexpr std::int64_t kEnterTick = 100;

// A finger held on the field from `from` for `ticks`, sweeping between a few points where the units walk.
std::string sweep(std::int64_t from, std::int64_t ticks) {
    static const int points[][2] = {{200, 520}, {360, 440}, {520, 520}, {440, 640}, {280, 640}, {360, 360}};
    std::ostringstream s;
    s << from << " down 360 500\n";
    int i = 0;
    for (std::int64_t t = from + 15; t < from + ticks; t += 15, ++i)
        s << t << " move " << points[i % 6][0] << " " << points[i % 6][1] << "\n";
    s << from + ticks << " up 360 500\n";
    return s.str();
}

// Moves the held finger onto the first live unit (as a player's eye would follow it).
void aimAtAUnit() {
    UnitManager* units = UnitManager::instance();
    if (!units) return;
    for (const auto& h : units->m_arrUnitList) {
        const UnitObject* u = h.get();
        if (!u || u->isDead()) continue;
        const engine::Vec3 p = u->node()->position();
        const engine::Point2 screen = engine::EventSystem::camera().worldToScreen({p.x, p.y});
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::PointerMove;
        e.position = {screen.x, screen.y};
        engine::Input::queue(e);
        return;
    }
}

GameData storedRecord() {
    GameData r;
    EXPECT_TRUE(decodeSaveText(engine::prefs().getString("GameData"), r));
    return r;
}

TEST(BattlePlay, FiringAtTheUnitsClearsTheFirstStageAndSavesTheRewards) {
    PlayScript s;
    s.seed = 11;
    s.ticks = 1800;
    // A level-1 player, so the teacher (who helps only at level 0) stays away: every kill is the finger's.
    GameData r;
    DataManager::initGameData(r);
    r.lv = 1;
    r.lastSaveTime = kPlayStartTicks;
    s.record = r;
    // The finger goes down once the battle shows and stays down; the run moves it onto a unit every tenth
    // of a second.
    s.input = "150 down 360 500\n1790 up 360 500\n";
    s.actions = {{kEnterTick, [] { scheduleDebugBattle({GameDef::GameType_Normal, 0}); }}};
    for (std::int64_t t = 160; t < s.ticks; t += 6) s.actions.push_back({t, aimAtAUnit});
    bool checked = false;
    s.atEnd = [&] {
        checked = true;
        const GameData& cur = DataManager::cur();
        EXPECT_GE(cur.stageCur, 1) << "the first stage was cleared";
        EXPECT_GT(cur.coin, 0) << "kills paid coins";
        EXPECT_TRUE(cur.lv > 1 || cur.expCur > 0) << "kills paid experience";
        EXPECT_GT(cur.achievementFireCnt, 0);
        EXPECT_GT(cur.achievementKillEnermyCnt, 0);
        const GameData saved = storedRecord();
        EXPECT_EQ(saved.stageCur, cur.stageCur) << "the next stage was saved";
        EXPECT_GT(saved.coin, 0);
        EXPECT_EQ(GameManager::currentGameState, GameManager::GameState::Playing);
    };
    const PlayOutcome out = play(s);
    ASSERT_EQ(out.error, "");
    EXPECT_TRUE(checked);
    EXPECT_NE(out.summary.find("panel battle\n"), std::string::npos) << out.summary;
}

TEST(BattlePlay, RunningOutOfManaTwiceEndsTheBattleOnTheMenu) {
    PlayScript s;
    s.seed = 5;
    s.ticks = 2400;
    GameData r;
    DataManager::initGameData(r);
    // Strong units at a late stage and a level-1 player without the teacher: the mana runs out long
    // before the stage is cleared.
    r.stageCur = 300;
    r.stageMax = 300;
    r.lv = 1;
    r.ruby = 100;
    r.passAd = 0;
    r.lastSaveTime = kPlayStartTicks;
    s.record = r;
    // The finger stays down; the refill is bought with rubies when the retry popup first shows (its button
    // centre on the reference screen), then the mana runs out again.
    s.input = sweep(150, 2200);
    bool sawRefillOffer = false;
    s.actions.push_back({kEnterTick, [] { scheduleDebugBattle({GameDef::GameType_Normal, -1}); }});
    for (std::int64_t t = 160; t < 2400; t += 10)
        s.actions.push_back({t, [&] {
                                 sceneGame* game = sceneGame::instance();
                                 if (!game || !game->isRetryPopupOpen()) return;
                                 if (!sawRefillOffer) {
                                     sawRefillOffer = true;
                                     game->onClickPopupRetryAd();
                                 }
                             }});
    bool checked = false;
    s.atEnd = [&] {
        checked = true;
        const GameData& cur = DataManager::cur();
        EXPECT_EQ(cur.stageCur, 300) << "a lost battle does not advance the stage";
        EXPECT_LT(cur.ruby, 100) << "the refill was paid";
        EXPECT_EQ(storedRecord().stageCur, 300);
    };
    const PlayOutcome out = play(s);
    ASSERT_EQ(out.error, "");
    EXPECT_TRUE(checked);
    EXPECT_TRUE(sawRefillOffer) << "the first time the mana ran dry the retry popup offered a refill";
    EXPECT_NE(out.summary.find("panel menu\n"), std::string::npos) << out.summary;
    EXPECT_NE(out.summary.find("popups none\n"), std::string::npos) << out.summary;
}

// Quitting in the middle of a battle (units walking, shots and pooled effects out, pickups flying) and
// after it (back on the menu): the scene goes with everything on it and nothing is logged.
TEST(BattlePlay, TheSceneEndsQuietlyDuringAndAfterABattle) {
    for (const bool backOnTheMenu : {false, true}) {
        SCOPED_TRACE(backOnTheMenu ? "after the battle" : "during the battle");
        PlayScript s;
        s.seed = 3;
        s.ticks = backOnTheMenu ? 420 : 330;
        s.input = sweep(150, 170);
        s.actions = {{kEnterTick, [] { scheduleDebugBattle({GameDef::GameType_Normal, 119}); }}};
        if (backOnTheMenu)
            s.actions.push_back({330, [] {
                                     if (sceneGame* game = sceneGame::instance())
                                         game->onClickPopupRetryHome();
                                 }});
        std::vector<std::string> logged;
        size_t unitsOut = 0;
        s.atEnd = [&] {
            if (UnitManager* units = UnitManager::instance()) unitsOut = units->m_arrUnitList.size();
            engine::LogCapture teardown;
            engine::world().clear();
            logged = teardown.lines();
        };
        const PlayOutcome out = play(s);
        ASSERT_EQ(out.error, "");
        EXPECT_EQ(unitsOut > 0, !backOnTheMenu) << "the battle was on when the scene ended";
        EXPECT_EQ(logged, std::vector<std::string>{});
    }
}

// Counts what is decoded and rasterised: every picture is a small square, every glyph a small box.
struct CountingDecoder : engine::ImageDecoder {
    int decoded = 0;
    bool decode(const std::filesystem::path&, float, engine::Bitmap& out, int& w, int& h,
                std::string&) override {
        ++decoded;
        out = engine::Bitmap(4, 4, {255, 255, 255, 255});
        w = h = 4;
        return true;
    }
};
struct CountingFont : engine::FontRasterizer {
    std::set<std::tuple<char32_t, int, bool>> rendered;
    std::string error() const override { return {}; }
    engine::FontMetrics metrics(int px, bool) override { return {px, -px / 4, px + px / 4}; }
    bool renderGlyph(char32_t cp, int px, bool bold, engine::GlyphBitmap& out) override {
        rendered.emplace(cp, px, bold);
        out = engine::GlyphBitmap{};
        out.width = out.height = 2;
        out.advance = px / 2;
        out.coverage.assign(4, 255);
        return true;
    }
};

// Once the loading scene has opened the menu, a battle with units walking in, shots, hits, effects and
// damage numbers reads no template and decodes no picture; the damage digits are rasterised already.
TEST(BattlePlay, AfterTheLoadingSceneABattleLoadsNothingMore) {
    CountingDecoder decoder;
    CountingFont font;
    engine::ImageDecoder* previousDecoder = engine::imageDecoder();
    engine::FontRasterizer* previousFont = engine::fontRasterizer();
    engine::setImageDecoder(&decoder);
    engine::setFontRasterizer(&font);

    PlayScript s;
    s.seed = 11;
    s.ticks = 900;
    GameData r;
    DataManager::initGameData(r);
    r.lv = 1;
    r.lastSaveTime = kPlayStartTicks;
    s.record = r;
    s.input = "150 down 360 500\n890 up 360 500\n";
    int decodedAtMenu = -1;
    uint64_t parsedAtMenu = 0;
    std::set<std::tuple<char32_t, int, bool>> glyphsAtMenu;
    s.actions = {{kEnterTick, [&] {
                      decodedAtMenu = decoder.decoded;
                      parsedAtMenu = engine::Layout::parseCount();
                      glyphsAtMenu = font.rendered;
                      scheduleDebugBattle({GameDef::GameType_Normal, 0});
                  }}};
    for (std::int64_t t = 160; t < s.ticks; t += 6) s.actions.push_back({t, aimAtAUnit});
    bool checked = false;
    s.atEnd = [&] {
        checked = true;
        EXPECT_GT(DataManager::cur().achievementKillEnermyCnt, 0) << "shots hit and killed";
        EXPECT_GT(decodedAtMenu, 100) << "the loading scene decoded the battle's pictures";
        EXPECT_EQ(decoder.decoded, decodedAtMenu) << "pictures decoded during the battle";
        EXPECT_EQ(engine::Layout::parseCount(), parsedAtMenu) << "templates read during the battle";
        const int damagePx =
            int(std::lround(float(LoadingManager::DAMAGE_TEXT_SIZE) * engine::spriteRasterScale()));
        auto isDamageGlyph = [&](const std::tuple<char32_t, int, bool>& g) {
            return std::get<1>(g) == damagePx && std::get<2>(g) &&
                   LoadingManager::DAMAGE_GLYPHS.find(char(std::get<0>(g))) != std::string_view::npos;
        };
        size_t damageGlyphsAtMenu = 0;
        for (const auto& g : glyphsAtMenu) damageGlyphsAtMenu += isDamageGlyph(g) ? 1 : 0;
        EXPECT_EQ(damageGlyphsAtMenu, LoadingManager::DAMAGE_GLYPHS.size()) << "every damage glyph preloaded";
        for (const auto& g : font.rendered)
            EXPECT_FALSE(!glyphsAtMenu.count(g) && isDamageGlyph(g))
                << "damage glyph rasterised in the battle: " << char(std::get<0>(g));
    };
    const PlayOutcome out = play(s);
    engine::setImageDecoder(previousDecoder);
    engine::setFontRasterizer(previousFont);
    ASSERT_EQ(out.error, "");
    EXPECT_TRUE(checked);
}

} // namespace
