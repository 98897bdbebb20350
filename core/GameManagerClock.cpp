#include <cmath>
#include <cstdint>
#include <limits>

#include "balance/LevelManager.h"
#include "core/GameHooks.h"
#include "core/GameManager.h"
#include "data/DataManager.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

namespace {

// The draw behind range and rangeTrueFalse: the engine's value in [0, 1] spread over 0..10,000,000.
std::int64_t drawTicket() {
    return static_cast<std::int64_t>(engine::Random::value() * 10000000.0f);
}

// start x grown by step^cur, truncated; held inside the int range so a long-played mode cannot overflow.
int grownLevel(std::int32_t start, float step, std::int32_t cur) {
    const double level = static_cast<double>(start) * std::pow(static_cast<double>(step), cur);
    if (std::isnan(level)) return 0;
    if (level >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (level <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(level);
}

} // namespace

float GameManager::deltaTime() {
    return engine::Time::deltaTime() * timeScale;
}

void GameManager::awake() {
    isPause = true;
    engine::Time::setTargetFrameRate(60);
}

void GameManager::start() {
    stageNextCnt = 0;
}

void GameManager::tick() {
    // Before the record is loaded there is no play time to count.
    if (!DataManager::hasCur()) return;
    GameData& cur = DataManager::cur();
    const float dt = deltaTime();
    cur.achievementPlayTime += dt;
    if (cur.timeDevilMode > 0) {
        cur.timeDevilMode -= dt;
        if (cur.timeDevilMode <= 0) {
            callHook(gameHooks().devilModeEnded);
            timeScale = 1.0f;
        }
    }
}

void GameManager::gameStart() {
    if (LevelManager* levels = LevelManager::instance()) DataManager::cur().mpMax = levels->getManaTotal();
    callHook(gameHooks().initUnits);
    callHook(gameHooks().refreshBackGround);
    currentGameState = GameState::Playing;
    isPause = false;
}

void GameManager::gameEnd() {
    currentGameState = GameState::Menu;
    isPause = true;
}

int GameManager::range(int x, int y) {
    // In 64 bits so the widest spans cannot overflow; an empty span (y = x - 1) gives x instead of a
    // division by zero. Other reversed spans keep the remainder rule as it is.
    const std::int64_t span = std::int64_t{y} - std::int64_t{x} + 1;
    const std::int64_t n = drawTicket();
    if (span == 0) return x;
    return static_cast<int>(std::int64_t{x} + n % span);
}

bool GameManager::rangeTrueFalse() {
    return drawTicket() % 2 == 0;
}

engine::Vec3 GameManager::rangeVector(engine::Vec3 pos, float size) {
    const float dx = engine::Random::range(-size, size);
    const float dy = engine::Random::range(-size, size);
    return {pos.x + dx, pos.y + dy, pos.z};
}

engine::Vec3 GameManager::randVector() {
    const float x = engine::Random::range(-10.0f, 10.0f);
    const float y = engine::Random::range(-10.0f, 10.0f);
    return {x, y, 0.0f};
}

int GameManager::getStageByGameType(GameDef::GameType type) const {
    const GameData& cur = DataManager::cur();
    if (type == GameDef::GameType_Normal) return cur.stageCur;
    const LevelManager* levels = LevelManager::instance();
    if (!levels) return 0;
    switch (type) {
    case GameDef::GameType_Arena:
        return grownLevel(levels->ARENA_LEVEL_START, levels->ARENA_LEVEL_ADD, cur.arenaCur);
    case GameDef::GameType_Boss:
        return grownLevel(levels->BOSS_LEVEL_START, levels->BOSS_LEVEL_ADD, cur.bossCur);
    case GameDef::GameType_Hero:
        return grownLevel(levels->HERO_LEVEL_START, levels->HERO_LEVEL_ADD, cur.heroCur);
    default: return 0;
    }
}

int GameManager::getStageByGameType() const {
    return getStageByGameType(gameType);
}
