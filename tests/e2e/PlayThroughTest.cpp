#include <gtest/gtest.h>

#include <string>

#include "core/GameManager.h"
#include "core/Scenes.h"
#include "core/sceneManager.h"
#include "data/DataManager.h"
#include "engine/core/Clock.h"
#include "engine/core/Input.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/OpenUrl.h"
#include "engine/core/World.h"
#include "tests/support/PlayRun.h"

namespace {

// Where the message box's buttons are on the 720x1280 screen, as a player sees them.
constexpr const char* kTapNo = "500 770";
constexpr const char* kTapYes = "220 770";
// The dark backdrop above the message box, outside its panel.
constexpr const char* kTapBackdrop = "360 200";

// The menu, a battle and back: the 101st return to the menu asks for a review (the battle's entry has no
// button yet, so the run calls it). The message box opens at tick 160.
PlayScript reviewRun(std::string input) {
    PlayScript s;
    s.ticks = 240;
    s.input = std::move(input);
    s.actions = {
        {0, [] { engine::prefs().setInt(sceneManager::KEY_REVIEW_CNT, 100); }},
        {120, [] { sceneManager::instance()->gotoGame(); }},
        {160, [] { sceneManager::instance()->gotoMenu(); }},
    };
    return s;
}

GameData playedRecord() {
    GameData r;
    DataManager::initGameData(r);
    r.stageCur = 41;
    r.stageMax = 57;
    r.coin = 1234567.5;
    r.ruby = 321;
    r.lv = 12;
    r.achievementKillEnermyCnt = 9876;
    r.achievementKillBossCnt = 12;
    r.lastSaveTime = kPlayStartTicks;
    return r;
}

TEST(PlayThrough, NewPlayerComesToTheMenuWithAnEmptyRecord) {
    PlayScript s;
    s.ticks = 120;
    const PlayOutcome out = play(s);
    ASSERT_EQ(out.error, "");
    EXPECT_EQ(out.summary, "scene sceneGame\n"
                           "panel menu\n"
                           "popups none\n"
                           "backdrop off (count 0)\n"
                           "stage 0 (best 0)\n"
                           "coins 0\n"
                           "rubies 0\n"
                           "level 0\n"
                           "kills 0 (bosses 0)\n"
                           "battle off (type 0, mode 0)\n");
}

TEST(PlayThrough, StartingRecordShowsInTheOutcome) {
    PlayScript s;
    s.ticks = 120;
    s.record = playedRecord();
    const PlayOutcome out = play(s);
    ASSERT_EQ(out.error, "");
    EXPECT_NE(out.summary.find(
                  "stage 41 (best 57)\ncoins 1234567.5\nrubies 321\nlevel 12\nkills 9876 (bosses 12)\n"),
              std::string::npos)
        << out.summary;
}

// The review question is answered by taps on the screen; a tap on the backdrop beside the box does nothing.
TEST(PlayThrough, ReviewQuestionAnsweredByTaps) {
    struct Case {
        const char* what;
        std::string input;
        const char* popups;
        int reviewFlag;
        std::size_t urlsOpened;
    };
    const Case cases[] = {
        {"no answer yet", "", "popups PopupMsg\nbackdrop on (count 1)\n", 0, 0},
        {"backdrop only", std::string("200 tap ") + kTapBackdrop + "\n",
         "popups PopupMsg\nbackdrop on (count 1)\n", 0, 0},
        {"no", std::string("200 tap ") + kTapBackdrop + "\n210 tap " + kTapNo + "\n",
         "popups none\nbackdrop off (count 0)\n", 0, 0},
        {"yes", std::string("210 tap ") + kTapYes + "\n", "popups none\nbackdrop off (count 0)\n", 1, 1},
        {"a tap before the box opens reaches nothing", std::string("150 tap ") + kTapYes + "\n",
         "popups PopupMsg\nbackdrop on (count 1)\n", 0, 0},
    };
    for (const Case& c : cases) {
        PlayScript s = reviewRun(c.input);
        int flag = -1;
        std::size_t urls = 99;
        s.atEnd = [&] {
            flag = engine::prefs().getInt(sceneManager::KEY_REVIEW_FLAG, 0);
            urls = engine::recordedUrls().size();
        };
        const PlayOutcome out = play(s);
        ASSERT_EQ(out.error, "") << c.what;
        EXPECT_NE(out.summary.find(std::string("panel menu\n") + c.popups), std::string::npos)
            << c.what << "\n"
            << out.summary;
        EXPECT_EQ(flag, c.reviewFlag) << c.what;
        EXPECT_EQ(urls, c.urlsOpened) << c.what;
    }
}

// Saving and loading the record back at any point of a run, right after the start, in a battle and with
// the message box open included, ends the run the same way.
TEST(PlayThrough, SaveAndReloadMidRunKeepsTheOutcome) {
    PlayScript s = reviewRun(std::string("190 tap ") + kTapBackdrop + "\n210 tap " + kTapNo + "\n230 back\n");
    s.record = playedRecord();
    const PlayOutcome plain = play(s);
    ASSERT_EQ(plain.error, "");
    EXPECT_NE(plain.summary.find("coins 1234567.5"), std::string::npos) << plain.summary;
    for (std::int64_t at : {60, 100, 150, 180, 215}) {
        PlayScript again = s;
        again.saveAndReloadAt = at;
        const PlayOutcome reloaded = play(again);
        ASSERT_EQ(reloaded.error, "") << at;
        EXPECT_EQ(reloaded.summary, plain.summary) << "saved and reloaded before tick " << at;
    }
}

// Whatever a test leaves behind (a scene with an open popup, a pressed pointer, a battle in hell mode, a
// running clock override) does not reach the next run.
TEST(PlayThrough, RunsDoNotLeakIntoEachOther) {
    const PlayScript s = reviewRun(std::string("210 tap ") + kTapNo + "\n");
    const PlayOutcome first = play(s);
    ASSERT_EQ(first.error, "");

    engine::ScopedTestPrefs dirtyStore;
    engine::LogCapture log;
    ASSERT_NE(Scenes::loadScene("sceneGame"), nullptr);
    engine::world().tick();
    sceneManager::instance()->showReviewPopup();
    engine::InputEvent press;
    press.type = engine::InputEvent::Type::PointerDown;
    press.position = {500, 770};
    engine::Input::queue(press);
    GameManager::gameMode = GameDef::GameMode_Hell;
    GameManager::currentGameState = GameManager::GameState::Playing;
    GameManager::timeScale = 2;
    engine::setUtcClockForTests([] { return std::int64_t{0}; });

    EXPECT_EQ(play(s).summary, first.summary);
}

TEST(PlayThrough, BadScriptStopsTheRunNamingTheLine) {
    PlayScript s;
    s.input = "10 tap 100 200\n20 jump\n";
    EXPECT_EQ(play(s).error, "input:2: unknown event \"jump\" (down, up, move, tap, back, focus, blur, text, "
                             "texthex, compose, composehex, backspace, enter, quit, clock)");
}

} // namespace
