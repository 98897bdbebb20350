#pragma once

#include <gtest/gtest.h>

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
#include "tests/support/GameReset.h"

// A clean process per test (tests/support/GameReset.h): a temporary store, quiet logs, every engine and
// game state at its start values, and the whole game installed.
class FrameTest : public ::testing::Test {
protected:
    CleanGame m_clean;
    engine::LogCapture& log = m_clean.log;
    engine::ScopedTestPrefs& prefs = m_clean.prefs;

    static void reset() { resetGameProcess(); }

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
