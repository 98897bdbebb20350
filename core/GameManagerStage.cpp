/*
 * Carries a won stage through to the next battlefield. setStageClear moves the counters of the
 * current mode and uploads new bests, then setMakeNextStage rebuilds the field through the
 * battle's hooks, behind the fade when there is one. When the fade ends on a normal stage,
 * checkDevilPower rolls for devil mode, which changes the record and the shared timeScale. Uploads
 * go through updateScore, which drops them when no player is logged in.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "balance/BalanceMath.h"
#include "balance/LevelManager.h"
#include "core/FadeManager.h"
#include "core/GameHooks.h"
#include "core/GameManager.h"
#include "core/sceneManager.h"
#include "data/DataManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "i18n/I18NManager.h"

namespace {

// A new best of a side mode: its points (one per five levels, counting the level just won), the level
// counter unless auto-repeat keeps it, the best and its upload.
void clearSideMode(std::int32_t& cur, std::int32_t& max, std::int32_t& winCnt, std::int32_t& point,
                   std::string_view statistic) {
    GameData& record = DataManager::cur();
    const std::int32_t won = wrapAdd32(cur, 1);
    // Division by five rounded up: won = 10 gives 2 points, won = 11 gives 2 + 1 = 3.
    const std::int32_t points = wrapAdd32(won / 5, won % 5 != 0 ? 1 : 0);
    winCnt = wrapAdd32(winCnt, points);
    point = wrapAdd32(point, points);
    // With auto-repeat on, cur stays and the same level is won again: the points are paid each
    // time, but max rises only the first time.
    if (record.arenaAutoRestart == 0) cur = won;
    if (max < won) {
        max = won;
        GameManager::updateScore(GameManager::statisticName(statistic), max);
    }
}

} // namespace

std::string GameManager::statisticName(std::string_view name) {
    std::string out(name);
    if (GameDef::DEF_GAME_VIP_YN) out += "Vip";
    return out;
}

void GameManager::setStageClear() {
    GameData& cur = DataManager::cur();
    switch (gameType) {
    case GameDef::GameType_Normal:
        cur.stageCur = wrapAdd32(cur.stageCur, 1);
        if (cur.stageMax < cur.stageCur) {
            cur.stageMax = cur.stageCur;
            updateScore(statisticName("NewMaxStage"), cur.stageMax);
        }
        break;
    case GameDef::GameType_Arena:
        clearSideMode(cur.arenaCur, cur.arenaMax, cur.winCntArena, cur.arenaPoint, "NewMaxArena");
        break;
    case GameDef::GameType_Boss:
        clearSideMode(cur.bossCur, cur.bossMax, cur.winCntBoss, cur.bossPoint, "NewMaxBoss");
        break;
    case GameDef::GameType_Hero:
        // The retry timer belongs to the hero just beaten, so it is set before heroCur moves on.
        if (DataManager* data = DataManager::instance())
            data->setHeroLimitTime(cur.heroCur, LevelManager::HERO_RETRY_TIME_LIMIT);
        if (cur.heroCur < GameDef::DEF_HERO_SIZE) cur.heroCur += 1;
        if (cur.heroMax < cur.heroCur) cur.heroMax = cur.heroCur;
        break;
    default: break;
    }
    // Play time is in seconds: 5400 gives 1.5 hours, which updateScore truncates to 1. Below one
    // hour nothing is sent.
    const double hours = cur.achievementPlayTime / 60 / 60;
    if (hours >= 1) updateScore(statisticName("NewMaxTime"), hours);
}

void GameManager::setNextStage() {
    setStageClear();
    setMakeNextStage();
    // Runs through 0 to 499, so the 500th advance returns to 0.
    if (gameType == GameDef::GameType_Normal) stageNextCnt = stageNextCnt >= 499 ? 0 : stageNextCnt + 1;
}

void GameManager::setMakeNextStage() {
    // Captures nothing, so the fade can run it later without depending on this object. Old units
    // go before the new stage is set up, and the battle is unpaused only once the new units are
    // made.
    auto rebuild = [] {
        const GameHooks& hooks = gameHooks();
        callHook(hooks.removeAllUnits);
        callHook(hooks.setStageSetting);
        callHook(hooks.refreshStage);
        callHook(hooks.refreshMP);
        callHook(hooks.refreshBackGround);
        callHook(hooks.makeUnits);
        isPause = false;
        DataManager::saveData(true);
    };
    FadeManager* fade = FadeManager::instance();
    if (GameDef::DEF_TEST_SIMULATOR || !fade) {
        // Without the fade (simulator build, or no fade in this scene) the stage is rebuilt at once.
        rebuild();
        return;
    }
    // The manager may be gone when the fade ends, so the callback holds a handle and checks it
    // instead of using this.
    engine::Handle<GameManager> self(this);
    fade->setFadeIn(FadeManager::timeFade, rebuild, [self] {
        callHook(gameHooks().startEffect);
        // Reads the mode as it is when the fade ends, not when the stage was won.
        if (gameType != GameDef::GameType_Normal) return;
        if (GameManager* game = self.get()) game->checkDevilPower();
    });
}

int GameManager::getDevilPowerChance() {
    const GameData& cur = DataManager::cur();
    constexpr int kRealMax = LevelManager::DEVIL_MODE_LEVEL_REAL_MAX;
    constexpr int kLevelMax = LevelManager::DEVIL_MODE_LEVEL_MAX;
    // Levels left to kRealMax, held at 1 or more and computed in 64 bits so an extreme lv cannot
    // overflow. k maps this distance onto kLevelMax steps, so the chance starts near
    // DEVIL_MODE_START_MAX at level 0 and moves toward DEVIL_MODE_START_MIN as lv grows.
    const std::int64_t gap = std::max<std::int64_t>(std::int64_t{kRealMax} - cur.lv, 1);
    const int k = std::max(static_cast<int>(static_cast<float>(gap) * kLevelMax / kRealMax), 1);
    int chance = static_cast<int>(LevelManager::DEVIL_MODE_START_MIN +
                                  (LevelManager::DEVIL_MODE_START_MAX - LevelManager::DEVIL_MODE_START_MIN) *
                                      static_cast<float>(k) / kLevelMax);
    const LevelManager* levels = LevelManager::instance();
    if (!levels) return chance;
    // The rates are percentages of the chance, not points added to it: a chance of 20 with rates
    // summing to 50 becomes 20 + 10 = 30.
    const float shop = levels->getDevilShopAddDevilModeRate();
    // The devil stones' rate counts only together with a devil-shop rate.
    if (shop > 0)
        chance = wrapAdd32(chance, toInt32((shop + levels->getDevilStoneAddDevilPowerRate()) * chance / 100));
    return chance;
}

void GameManager::checkDevilPower() {
    GameData& cur = DataManager::cur();
    if (cur.timeDevilMode > 0 || cur.lv < 2) return;
    const int chance = getDevilPowerChance();
    const auto roll = static_cast<std::int64_t>(engine::Random::value() * 10000000.0f) % 1001;
    // The roll is 0 to 1000, in tenths of a percent: a chance of 5 passes on rolls 0 to 50.
    if (roll > std::int64_t{chance} * 10) return;
    // Handed to the notice popup as a callback, so it looks up the record and the level manager
    // when it runs.
    auto start = [] {
        GameData& record = DataManager::cur();
        float t = LevelManager::TIME_DEVIL_MODE_MAX;
        if (const LevelManager* levels = LevelManager::instance()) {
            const float shopTime = levels->getDevilShopAddDevilModeTime();
            // The two bonuses compound: a base of 100 with 10 and 10 percent gives 110, then 121.
            if (shopTime > 0) t += t * shopTime / 100;
            const auto stoneTime = static_cast<float>(levels->getDevilStoneAddDevilPowerTime());
            if (stoneTime > 0) t += t * stoneTime / 100;
        }
        record.devilPowerOpenCnt = wrapAdd32(record.devilPowerOpenCnt, 1);
        // Counted on the game clock: tick() subtracts time already multiplied by timeScale, so at
        // a scale of 2 a value of 60 lasts 30 real seconds. tick() also sets timeScale back to 1.
        record.timeDevilMode = t;
        timeScale = LevelManager::TIMESCALE_DEVIL_MODE;
        callHook(gameHooks().devilModeStarted);
    };
    if (sceneManager* mgr = sceneManager::instance())
        mgr->showPopupNotice(I18NManager::Get("DEVIL_POWER_MSG"), start, 0.7f);
    else
        start();
}

void GameManager::updateScore(std::string_view name, double data) {
    StatisticsService* service = StatisticsService::current();
    // A score that cannot be sent now is not queued for later.
    if (!service || !service->isLoggedIn()) return;
    service->updatePlayerStatistic(std::string(name), 0, toInt32(std::trunc(data)), nullptr, OnApiCallError);
}

std::string GameManager::apiErrorText(const ApiError& error) {
    std::string text = "HTTP:" + std::to_string(error.httpCode);
    text += "\n ";
    text += "ERROR:" + error.error + " -- " + error.errorMessage;
    text += "\n ";
    for (const std::string& detail : error.errorDetails) text += detail + " \n";
    text += "\n";
    return text;
}

void GameManager::OnApiCallError(const ApiError& error) {
    engine::logError(apiErrorText(error));
}
