#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "balance/LevelManager.h"
#include "battle/actors/ActorHooks.h"
#include "battle/actors/ActorLayoutTypes.h"
#include "battle/actors/ObjectPool.h"
#include "battle/actors/ResourceManager.h"
#include "core/GameManager.h"
#include "data/DataManager.h"
#include "engine/core/Assets.h"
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
#include "tests/support/GameReset.h"

// A clean headless world with a fresh record, the shipped level table, the game running (not paused) and
// the small test templates under tests/battle/actors/assets as the only asset root.
class ActorTest : public ::testing::Test {
protected:
    CleanGame m_clean;
    engine::LogCapture& log = m_clean.log;
    DataManager m_data;
    std::unique_ptr<LevelManager> m_level;

    static constexpr float kStep = 1.0f / 60.0f;

    void SetUp() override {
        ASSERT_EQ(engine::startPlatformServices(true), "");
        resetWorld();
        ASSERT_TRUE(DataManager::setCur(GameData()));
        m_level = std::make_unique<LevelManager>(levelTableWith({}));
        ASSERT_FALSE(m_level->loadError());
        engine::setAssetRootsForTests({std::string(MV_TEST_SOURCE_DIR) + "/tests/battle/actors/assets"});
        engine::Layout::clearCache();
        engine::clearSpriteCache();
        registerActorLayoutComponents();
    }
    void TearDown() override {
        resetWorld();
        actorHooks() = {};
        engine::setAssetRootsForTests({});
        engine::Layout::clearCache();
        engine::clearSpriteCache();
    }
    static void resetWorld() {
        engine::world().clear();
        engine::tweens().killAll();
        engine::Time::reset();
        engine::Random::seed(7);
        GameManager::isPause = false;
        GameManager::timeScale = 1.0f;
        GameManager::gameType = GameDef::GameType_Normal;
    }
    static void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine::world().tick(kStep);
    }
    GameData& rec() { return DataManager::cur(); }

    // A node with one behaviour of type T at (x, y), started.
    template <class T> static T* make(float x = 0, float y = 0, const char* name = "obj") {
        engine::Node* n = engine::Node::create(name);
        n->setLocalPosition(x, y, 0);
        return n->addComponent<T>();
    }
    // The pool service on its own node, with the game's pools filled from the test templates.
    static ObjectPool* poolService(bool fill = true) {
        ObjectPool* pool = engine::Node::create("ObjectPool")->addComponent<ObjectPool>();
        if (fill) ResourceManager::createPool();
        return pool;
    }
};
