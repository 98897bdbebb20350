#include "core/GameManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "balance/LevelManager.h"
#include "base/GameDef.h"
#include "data/DataManager.h"

namespace {

GameData& record() {
    return DataManager::cur();
}

// Truncation toward zero of a seconds count; NaN counts as 0 and values past the 64-bit range are held
// at its ends, so a wild clock can never make the conversion itself undefined.
std::int64_t truncateSeconds(double t) {
    if (std::isnan(t)) return 0;
    constexpr double kMax = 9.2e18;
    if (t >= kMax) return static_cast<std::int64_t>(kMax);
    if (t <= -kMax) return -static_cast<std::int64_t>(kMax);
    return static_cast<std::int64_t>(t);
}

bool countDown(float& timer, double timePass) {
    const float old = timer;
    timer -= static_cast<float>(timePass);
    return old > 0 && timer <= 0;
}

// The try refill shared by the boss and the arena modes. limit is the refill period from the level
// table; a period below one whole second (no level table) credits one try per expiry and starts no timer.
bool refillTries(float& timer, std::int32_t& tries, float limit, int perRefill, double timePass) {
    GameData& cur = record();
    bool ranOut = false;
    const float old = timer;
    timer -= static_cast<float>(timePass);
    const std::int64_t period = truncateSeconds(limit);
    if (old > 0 && timer <= 0) {
        const std::int64_t whole = truncateSeconds(timePass);
        const std::int64_t n = period >= 1 ? whole / period : 0;
        const std::int64_t cap = cur.tryDouble >= 1 ? 2 * perRefill : perRefill;
        const std::int64_t credited = std::int64_t{tries} + (n >= 1 ? n : 1);
        if (credited < cap) {
            tries = static_cast<std::int32_t>(credited);
            if (period >= 1) timer = limit - static_cast<float>(whole % period);
        } else {
            tries = static_cast<std::int32_t>(cap);
        }
        DataManager::saveData(true);
        ranOut = true;
    }
    if (tries <= 0 && timer <= 0 && period >= 1) {
        timer = limit;
        DataManager::saveData(true);
    }
    return ranOut;
}

float levelValue(float LevelManager::*field) {
    LevelManager* levels = LevelManager::instance();
    return levels ? levels->*field : 0.0f;
}

} // namespace

const GameModeSource& GameManager::gameModeSource() {
    struct Mode : GameModeSource {
        GameDef::GameMode gameMode() const override { return GameManager::gameMode; }
    };
    static const Mode source;
    return source;
}

void GameManager::catchUpAfterLoad() {
    setTimePassAll(DataManager::takeSecondsSinceSave());
}

void GameManager::setTimePassAll(double timePass) {
    setTimePassBoss(timePass);
    setTimePassHero(timePass);
    setTimePassAdLimit(timePass);
    setTimePassArena(timePass);
    setTimePassManaStone(timePass);
    setTimePassCloudLoad(timePass);
    // Only the first GameDef::DEF_HERO_SIZE heroes have a timer; a larger heroMax adds nothing to do.
    const int heroes = std::min<std::int32_t>(record().heroMax, GameDef::DEF_HERO_SIZE);
    for (int i = 0; i < heroes; ++i) setTimePassHeroCleared(i, timePass);
    setTimePassMagicBook(timePass);
}

bool GameManager::setTimePassBoss(double timePass) {
    GameData& cur = record();
    return refillTries(cur.timeBoss, cur.tryCntBoss, levelValue(&LevelManager::BOSS_TIME_LIMIT),
                       LevelManager::DEF_TRYCNT_BOSS, timePass);
}

bool GameManager::setTimePassArena(double timePass) {
    GameData& cur = record();
    return refillTries(cur.timeArena, cur.tryCntArena, levelValue(&LevelManager::ARENA_TIME_LIMIT),
                       LevelManager::DEF_TRYCNT_ARENA, timePass);
}

bool GameManager::setTimePassHero(double timePass) {
    return countDown(record().timeHero, timePass);
}

bool GameManager::setTimePassAdLimit(double timePass) {
    return countDown(record().timeAdLimit, timePass);
}

bool GameManager::setTimePassManaStone(double timePass) {
    return countDown(record().timeManaStone, timePass);
}

bool GameManager::setTimePassCloudLoad(double timePass) {
    return countDown(record().timeLoadLimit, timePass);
}

bool GameManager::setTimePassMagicBook(double timePass) {
    if (!countDown(record().magicBookTime, timePass)) return false;
    DataManager::saveData(true);
    return true;
}

bool GameManager::setTimePassHeroCleared(int i, double timePass) {
    DataManager* data = DataManager::instance();
    if (!data) return false;
    const float old = data->getHeroLimitTime(i);
    float now = old - static_cast<float>(timePass);
    if (now < 0) now = 0;
    data->setHeroLimitTime(i, now);
    return old > 0 && now == 0;
}
