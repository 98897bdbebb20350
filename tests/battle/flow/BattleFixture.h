#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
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

// A battle scene that records what the battle asks of it; its two popups open and close on request.
class FakeBattleView : public BattleView {
public:
    int retryClicks = 0, retryAds = 0, rewardShows = 0, mpRefreshes = 0, devilShows = 0;
    bool retryOpen = false, rewardOpen = false, magicBookShown = false, teacherHidden = false;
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

// Small templates that follow the battle template contract, written for the test run: every unit, missile,
// effect and pickup the battle can ask for.
inline void writeBattleTemplates(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    auto put = [&](const std::string& path, const std::string& json) {
        const fs::path file = root / (path + ".json");
        fs::create_directories(file.parent_path());
        std::ofstream(file) << json;
    };
    auto unit = [&](const std::string& path, float radius) {
        const std::string name = path.substr(path.rfind('/') + 1);
        put(path, R"({ "root": { "name": ")" + name + R"(", "tag": "Unit", "components": [
            { "type": "UnitObject" }, { "type": "CircleCollider", "radius": )" +
                      std::to_string(radius) + R"( }, { "type": "SpriteRenderer" },
            { "type": "Animator", "default": "idle", "states": [
              { "name": "idle", "duration": 1.0, "loop": true, "events": [ { "time": 1.0, "name": "callBackIdleEnd" } ] },
              { "name": "run", "duration": 0.6, "loop": true },
              { "name": "attack1", "duration": 0.8, "events": [ { "time": 0.4, "name": "callBackAttackHaveMissile" },
                                                                 { "time": 0.8, "name": "callBackAttackEnd" } ] },
              { "name": "hurt2", "duration": 0.3, "events": [ { "time": 0.3, "name": "callBackDamageEnd" } ] },
              { "name": "dead", "duration": 0.5, "events": [ { "time": 0.5, "name": "callBackDieEnd" } ] } ] } ] } })");
    };
    for (int g = 0; g < 4; ++g) {
        for (int k = 0; k < 4; ++k)
            unit("Prefabs/UnitNormal/GROUP" + std::to_string(g) + "/Unit" + std::to_string(k), 0.4f);
        unit("Prefabs/UnitNormal/GROUP" + std::to_string(g) + "/Boss0", 150.0f);
    }
    for (int k = 0; k < 4; ++k) unit("Prefabs/UnitArena/Unit" + std::to_string(k), 0.4f);
    for (int n = 0; n < GameDef::DEF_BOSS_SIZE; ++n)
        unit("Prefabs/UnitBoss/Boss" + std::to_string(n), 200.0f);
    for (int n = 0; n < GameDef::DEF_HERO_SIZE; ++n) {
        const std::string s(ResourceManager::heroAnimSuffix(n));
        put("Prefabs/UnitHero/Hero" + std::to_string(n),
            R"({ "root": { "name": "Hero", "tag": "Unit", "components": [
              { "type": "UnitObject" }, { "type": "CircleCollider", "radius": 0.6 },
              { "type": "ClipPlayer", "playAutomatically": false, "clips": [
                { "name": "Idle_)" +
                s + R"(", "duration": 1.0 },
                { "name": "Atk_)" +
                s + R"(", "duration": 0.6, "events": [ { "time": 0.3, "name": "callBackAttackHaveMissile" },
                                                                  { "time": 0.6, "name": "callBackAttackEnd" } ] } ] } ] } })");
    }
    put("Prefabs/UI/@hpBar", R"({ "root": { "name": "@hpBar",
        "components": [ { "type": "Rect", "size": [80, 10] }, { "type": "Image" }, { "type": "HPBar" } ],
        "children": [ { "name": "Fill", "components": [ { "type": "Rect", "stretch": true },
                                                          { "type": "Image", "fillMethod": "Horizontal" } ] } ] } })");
    put("Prefabs/UI/TextDamage", R"({ "root": { "name": "TextDamage",
        "components": [ { "type": "Rect", "size": [200, 40] }, { "type": "Text", "size": 28 }, { "type": "DamageEffect" } ] } })");
    for (int t = 0; t < GameDef::MissileType_Max; ++t) {
        const std::string name(GameDef::missileTypeName(t));
        put("Prefabs/Missile/" + name,
            R"({ "root": { "name": ")" + name + R"(", "tag": "Missile", "components": [
            { "type": "MissileObject" }, { "type": "CircleCollider", "radius": 0.1 }, { "type": "SpriteRenderer" } ] } })");
    }
    for (int t = 0; t <= GameDef::EffectType_MagicBookDamage_05; ++t) {
        const std::string name(GameDef::effectTypeName(t));
        const bool pickup = t == GameDef::EffectType_CoinBallMove || t == GameDef::EffectType_ManaBallMove ||
                            t == GameDef::EffectType_RubyBallMove || t == GameDef::EffectType_EnermyBossFire;
        put("Prefabs/Effect/" + name, pickup ? R"({ "root": { "name": ")" + name +
                                                   R"(", "components": [ { "type": "CoinObject" } ] } })"
                                             : R"({ "root": { "name": ")" + name + R"(", "components": [
                        { "type": "EffectBase", "m_type": ")" +
                                                   name + R"(" },
                        { "type": "ParticleEmitter", "duration": 0.2, "burst": 2, "lifetime": [0.1, 0.2] } ] } })");
    }
}

// A headless battle: the battlefield layout, the managers the battle uses (no fade and no scene manager, so
// stage switches happen at once), a fresh record, the shipped level table (with overrides), and a fake
// battle scene. Nothing is paused.
class BattleTest : public ::testing::Test {
protected:
    engine::LogCapture log;
    engine::ScopedTestPrefs prefs;
    DataManager m_data;
    std::unique_ptr<LevelManager> m_level;
    FakeBattleView view;
    UnitManager* units = nullptr;
    GameManager* game = nullptr;
    std::vector<std::string> menuReturns;

    static constexpr float kStep = 1.0f / 60.0f;

    static const std::filesystem::path& templateRoot() {
        // One folder per test process (ctest runs the cases of one program as parallel processes), removed
        // when the process ends.
        struct Folder {
            std::filesystem::path path;
            ~Folder() {
                std::error_code ec;
                std::filesystem::remove_all(path, ec);
            }
        };
        static const Folder root{[] {
            std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                        ("mv_battle_flow_templates." + std::to_string(::getpid()));
            std::filesystem::remove_all(dir);
            writeBattleTemplates(dir);
            return dir;
        }()};
        return root.path;
    }

    void SetUp() override { build({}); }

    void build(const std::map<std::string, std::string>& table) {
        ASSERT_EQ(engine::startPlatformServices(true), "");
        resetWorld();
        ASSERT_TRUE(DataManager::setCur(GameData()));
        DataManager::initGameData();
        m_level = std::make_unique<LevelManager>(levelTableWith(table));
        ASSERT_FALSE(m_level->loadError());
        engine::setAssetRootsForTests({templateRoot(), std::filesystem::path(MV_TEST_SOURCE_DIR) / "assets"});
        engine::Layout::clearCache();
        engine::clearSpriteCache();
        installBattle();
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
        tick();
        GameManager::isPause = false;
    }

    void TearDown() override {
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
        engine::Random::seed(7);
        GameManager::isPause = true;
        GameManager::isHold = false;
        GameManager::timeScale = 1.0f;
        GameManager::gameType = GameDef::GameType_Normal;
    }

    static void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine::world().tick(kStep);
    }
    static void seconds(float s) { tick(static_cast<int>(s / kStep + 0.5f)); }
    GameData& rec() { return DataManager::cur(); }

    // Ticks until pred holds (true) or the frames run out (false).
    template <class F> static bool tickUntil(F pred, int maxFrames = 6000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            tick();
        }
        return pred();
    }

    std::vector<UnitObject*> liveUnits() const {
        std::vector<UnitObject*> out;
        for (const auto& h : units->m_arrUnitList)
            if (UnitObject* u = h.get()) out.push_back(u);
        return out;
    }

    // Every unit of the stage dies at once.
    void killAll() {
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
        units->m_arrUnitList.emplace_back(u);
        return u;
    }
};

inline bool flowIsZero(engine::Vec3 v) {
    return v.x == 0 && v.y == 0 && v.z == 0;
}
