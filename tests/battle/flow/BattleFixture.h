/*
 * Provides the headless battle that the flow tests run in. build() wipes the world and the game's
 * static state, loads a fresh record, level table and battlefield, then adds the managers and
 * starts them with one paused tick. Tests then place units, fire shots and step time with the tick
 * helpers, reading results from UnitManager's lists, the record and the fake scene. Because the
 * world, GameManager and UnitManager's callbacks are shared statics, both setup and teardown have
 * to reset them.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "balance/LevelManager.h"
#include "battle/actors/ActorHooks.h"
#include "battle/actors/ActorLayoutTypes.h"
#include "battle/actors/CoinObject.h"
#include "battle/actors/MissileObject.h"
#include "battle/actors/ObjectPool.h"
#include "battle/actors/ResourceManager.h"
#include "battle/actors/UnitObject.h"
#include "battle/flow/BattleView.h"
#include "battle/flow/InstallBattle.h"
#include "battle/flow/UnitManager.h"
#include "core/GameHooks.h"
#include "core/GameManager.h"
#include "data/DataManager.h"
#include "engine/core/Assets.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/layout/Layout.h"
#include "engine/platform/sdl_gfx.h"
#include "engine/render/Sprite.h"
#include "tests/balance/BalanceFixture.h"
#include "tests/battle/flow/BattleTemplates.h"

// A battle scene that records what the battle asks of it; its two popups open and close on request.
class FakeBattleView : public BattleView {
public:
    int retryClicks = 0, retryAds = 0, rewardShows = 0, mpRefreshes = 0, devilShows = 0;
    bool retryOpen = false, rewardOpen = false, magicBookShown = false, teacherHidden = false;
    // Holds the last book passed in; a negative number means that no book is shown.
    int magicBook = -1;
    std::string rewardText;

    void refreshMP() override { ++mpRefreshes; }
    void hideTeacher() override { teacherHidden = true; }
    void showMagicBookIcon(int book) override {
        magicBook = book;
        magicBookShown = book >= 0;
    }
    bool isMagicBookIconShown() const override { return magicBookShown; }
    engine::Vec3 magicBookIconPosition() const override { return {1.5f, -2.7f, 0}; }
    bool isRetryPopupOpen() const override { return retryOpen; }
    // Opening the popup also pauses the game, while closeRetryPopup only clears the open flag. A
    // test that wants the battle to go on must lift the pause itself.
    void onClickRetry() override {
        ++retryClicks;
        retryOpen = true;
        GameManager::isPause = true;
    }
    void onClickPopupRetryAd() override { ++retryAds; }
    void closeRetryPopup() override { retryOpen = false; }
    void setShowTreasure() override {
        ++rewardShows;
        rewardOpen = true;
    }
    bool isRewardPopupOpen() const override { return rewardOpen; }
    void setRewardCountText(std::string_view text) override { rewardText = text; }
    void closeRewardPopup() override { rewardOpen = false; }
    void showDevilMode() override { ++devilShows; }
};

// A headless battle: the battlefield layout, the managers the battle uses (no fade and no scene manager, so
// stage switches happen at once), a fresh record, the shipped level table (with overrides), and a fake
// battle scene. Nothing is paused.
class BattleTest : public ::testing::Test {
protected:
    // Members are constructed in this order and destroyed in reverse, so the log capture and test
    // preferences exist before the game data does and outlast it.
    engine::LogCapture log;
    engine::ScopedTestPrefs prefs;
    DataManager m_data;
    std::unique_ptr<LevelManager> m_level;
    FakeBattleView view;
    UnitManager* units = nullptr;
    GameManager* game = nullptr;
    std::vector<std::string> menuReturns;

    static constexpr float kStep = 1.0f / 60.0f;

    // The templates, written once per process (the test cases also run as parallel processes) and
    // removed when it ends.
    static const std::filesystem::path& templateRoot() {
        struct Folder {
            // The process id in the name keeps parallel test processes from writing to, or
            // deleting, each other's folder.
            std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                        ("mv_battle_flow_templates." + std::to_string(::getpid()));
            Folder() { writeBattleTemplates(dir); }
            ~Folder() {
                // With an error code, remove_all reports trouble without throwing on a file error,
                // which would end the process from inside a destructor.
                std::error_code ignored;
                std::filesystem::remove_all(dir, ignored);
            }
        };
        // A function-local static is built on the first call, so the templates are written only
        // when a battle is first needed, and it is destroyed at normal process exit.
        static const Folder folder;
        return folder.dir;
    }

    void SetUp() override { build({}); }

    // Tests may call this again in mid-test to start over. Everything obtained earlier, such as
    // unit pointers or record values, is then out of date. A failed ASSERT only returns from this
    // function, so the calling test still runs on.
    void build(const std::map<std::string, std::string>& table) {
        ASSERT_EQ(engine::startPlatformServices(true), "");
        resetWorld();
        ASSERT_TRUE(DataManager::setCur(GameData()));
        DataManager::initGameData();
        m_level = std::make_unique<LevelManager>(levelTableWith(table));
        ASSERT_FALSE(m_level->loadError());
        engine::setAssetRootsForTests({templateRoot(), std::filesystem::path(MV_TEST_SOURCE_DIR) / "assets"});
        // Layouts and sprites cached by an earlier build could otherwise be used again in place of
        // those under the roots just set.
        engine::Layout::clearCache();
        engine::clearSpriteCache();
        installBattle();
        // Assigning a new value clears the counters but keeps the address, so a pointer already
        // handed to UnitManager stays valid.
        view = FakeBattleView();
        menuReturns.clear();
        UnitManager::setBattleView(&view);
        UnitManager::menuAfterBattle = [this] { menuReturns.push_back("menu"); };
        std::string error;
        ASSERT_NE(engine::loadLayout("layouts/main/battlefield", nullptr, nullptr, &error), nullptr) << error;
        engine::Node* managers = engine::Node::create("Managers");
        game = managers->addComponent<GameManager>();
        managers->addComponent<ObjectPool>();
        managers->addComponent<ResourceManager>();
        units = managers->addComponent<UnitManager>();
        // resetWorld left the game paused, so this tick lets the new components start without
        // battle time passing. Only then is the pause lifted.
        tick();
        GameManager::isPause = false;
    }

    void TearDown() override {
        // The world goes first, so no component is left that could still call the view or the menu
        // callback once they are cleared.
        resetWorld();
        UnitManager::setBattleView(nullptr);
        UnitManager::menuAfterBattle = nullptr;
        engine::setAssetRootsForTests({});
        engine::Layout::clearCache();
        engine::clearSpriteCache();
    }

    static void resetWorld() {
        engine::world().clear();
        engine::tweens().killAll();
        engine::Time::reset();
        // A fixed seed gives every build the same random sequence, which makes tests with random
        // outcomes repeatable.
        engine::Random::seed(7);
        GameManager::isPause = true;
        GameManager::isHold = false;
        GameManager::timeScale = 1.0f;
        GameManager::gameType = GameDef::GameType_Normal;
    }

    static void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine::world().tick(kStep);
    }
    // Adding 0.5 rounds to the nearest frame: 0.33 s is 19.8 frames and becomes 20. It also keeps
    // a whole count from dropping by one through float error.
    static void seconds(float s) { tick(static_cast<int>(s / kStep + 0.5f)); }
    GameData& rec() { return DataManager::cur(); }

    // Ticks until pred holds (true) or the frames run out (false).
    template <class F> static bool tickUntil(F pred, int maxFrames = 6000) {
        // The predicate runs before each tick and once more at the end, so one that also counts or
        // records sees the starting state too. The default limit is 100 s of battle.
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            tick();
        }
        return pred();
    }

    std::vector<UnitObject*> liveUnits() const {
        std::vector<UnitObject*> out;
        // A handle yields null once its unit is gone, so such entries are skipped.
        for (const auto& h : units->m_arrUnitList)
            if (UnitObject* u = h.get()) out.push_back(u);
        return out;
    }

    // Every unit of the stage dies at once.
    void killAll() {
        // The added 1e9 keeps the damage large even when little HP is left. liveUnits() returns a
        // copy, so changes to the manager's list do not disturb the loop.
        for (UnitObject* u : liveUnits()) u->setDamage(u->m_curHP * 1000 + 1e9, u->node()->position(), false);
    }

    // A unit from the normal templates placed at (x, y), standing still with the given HP.
    UnitObject* placeUnit(float x, float y, double hp = 1e12) {
        UnitObject* u = ResourceManager::getUnitNormal(0);
        EXPECT_NE(u, nullptr);
        if (!u) return nullptr;
        u->node()->setPosition({x, y, 0});
        u->setHP(hp);
        u->m_limitX = 3.0f;
        // Listed by hand, since the unit was not made through the manager's makeUnit; the battle's
        // unit list is also what liveUnits() reads.
        units->m_arrUnitList.emplace_back(u);
        return u;
    }
};

// Compares exactly, with no tolerance, so even a tiny leftover movement counts as not zero.
inline bool flowIsZero(engine::Vec3 v) {
    return v.x == 0 && v.y == 0 && v.z == 0;
}
