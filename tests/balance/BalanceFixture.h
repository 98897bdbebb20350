#pragma once

#include "balance/LevelManager.h"
#include "core/GameManager.h"
#include "data/DataManager.h"
#include "tests/support/GameReset.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

// The shipped level table with some keys given other values, so expected numbers can be worked out by hand.
inline std::string levelTableWith(const std::map<std::string, std::string>& overrides) {
    std::ifstream in(std::string(MV_TEST_SOURCE_DIR) + "/assets/Level/level.csv", std::ios::binary);
    std::string out, line;
    while (std::getline(in, line)) {
        const std::string key = line.substr(0, line.find(','));
        const auto it = overrides.find(key);
        out += it == overrides.end() ? line : key + "," + it->second;
        out += "\n";
    }
    return out;
}

// The game mode the formulas see, set by the test.
struct ModeForTest : GameModeSource {
    GameDef::GameMode mode = GameDef::GameMode_Normal;
    GameDef::GameMode gameMode() const override { return mode; }
};

// A clean process, a fresh record in a DataManager on the stack and a LevelManager over a table with the
// given overrides.
class BalanceTest : public ::testing::Test {
protected:
    void useTable(const std::map<std::string, std::string>& overrides) {
        m_level = std::make_unique<LevelManager>(levelTableWith(overrides));
        ASSERT_FALSE(m_level->loadError()) << m_level->loadError()->message;
    }
    void SetUp() override {
        LevelManager::setGameModeSource(&m_mode);
        ASSERT_TRUE(DataManager::setCur(GameData()));
        useTable({});
    }
    void TearDown() override {
        LevelManager::setGameModeSource(nullptr);
        LevelManager::setCollectionSource(nullptr);
    }
    GameData& rec() { return DataManager::cur(); }
    LevelManager& lm() { return *m_level; }

    CleanGame m_clean;
    ModeForTest m_mode;
    DataManager m_data;
    std::unique_ptr<LevelManager> m_level;
};
