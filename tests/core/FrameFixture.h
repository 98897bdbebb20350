#pragma once

#include <gtest/gtest.h>

#include "app/InstallGame.h"
#include "core/FadeManager.h"
#include "core/GameManager.h"
#include "core/Scenes.h"
#include "core/sceneManager.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SystemLanguage.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"

// A clean world per test: a temporary store, quiet logs, the game statics at their start values, and the
// whole game installed.
class FrameTest : public ::testing::Test {
protected:
    engine::LogCapture log;
    engine::ScopedTestPrefs prefs;

    FrameTest() {
        installGame();
        reset();
    }
    ~FrameTest() override {
        reset();
        engine::setSystemLanguageOverride(std::nullopt);
    }

    static void reset() {
        engine::world().clear();
        engine::tweens().killAll();
        engine::Time::reset();
        engine::Random::seed(7);
        GameManager::popupCnt = 0;
        GameManager::isPause = true;
        GameManager::isHold = false;
        GameManager::timeScale = 1.0f;
        GameManager::currentGameState = GameManager::GameState::Menu;
        GameManager::gameType = GameDef::GameType_Normal;
    }

    static void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine::world().tick(1.0f / 60.0f);
    }

    // The main scene from its layout, started (its start hooks have run).
    static engine::Node* mainScene() {
        engine::Node* root = Scenes::loadScene("sceneGame");
        if (root) tick();
        return root;
    }
    static engine::Node* node(std::string_view path) { return engine::findNode(path); }
};
