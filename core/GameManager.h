#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "base/GameDef.h"
#include "base/Singleton.h"
#include "core/StatisticsService.h"
#include "engine/core/Math.h"

class GameModeSource;

// Owns the global game state and the game clock, and the elapsed-time catch-up: the setTimePass operations
// advance every real-time timer of the record (try refills, cool-downs, the magic book and the limits) by a
// number of seconds, for the load at start, the return from the background and the menu's per-frame tick.
class GameManager : public Singleton<GameManager> {
public:
    // --- game state and clock (defined in GameManagerClock.cpp) ---
    enum class GameState {
        None = -1,
        Menu = 0,
        Playing = 1,
        Length = 2,
    };

    // Player identifiers the leaderboard leaves out (each stored with 0).
    static inline std::unordered_map<std::string, int> banList;
    static inline GameDef::GameType gameType = GameDef::GameType_Normal;
    static inline GameDef::GameMode gameMode = GameDef::GameMode_Normal;
    // Open popups across every scene controller; the dark backdrop shows while it is positive.
    static inline int popupCnt = 0;
    // The battle does not tick while set.
    static inline bool isPause = true;
    // Buttons ignore presses and the battle tick stops after its effect pacing while set.
    static inline bool isHold = false;
    // Speed of the game clock: 2 during devil mode.
    static inline float timeScale = 1.0f;
    static inline GameState currentGameState = GameState::Menu;

    // Normal-stage advances, wrapping after 500.
    int stageNextCnt = 0;

    // The engine frame time scaled by timeScale: every battle timer runs on it.
    static float deltaTime();

    void awake() override;
    void start() override;
    // Play time and the devil-mode countdown, in menu and battle alike.
    void tick() override;

    // Begins a battle once gameType and gameMode are set: mana capacity, the first stage, the background.
    void gameStart();
    void gameEnd();

    // A uniform integer from x to y, both included.
    static int range(int x, int y);
    static bool rangeTrueFalse();
    // pos moved by independent uniform offsets in [-size, size] in x and y; z kept.
    static engine::Vec3 rangeVector(engine::Vec3 pos, float size);
    // (uniform [-10, 10], uniform [-10, 10], 0).
    static engine::Vec3 randVector();

    // The level number of a mode: the stage for normal play, the grown start level for the side modes.
    int getStageByGameType(GameDef::GameType type) const;
    int getStageByGameType() const;

    // --- stage flow and score upload (GameManagerStage.cpp) ---
    // A won stage: the mode's level counter, arena and boss points, new bests and their uploads, the
    // play-time statistic.
    void setStageClear();
    // setStageClear, then the next battlefield; counts normal-stage advances.
    void setNextStage();
    // Rebuilds the battlefield behind the 0.5 s fade (at once in the simulator build) and saves.
    void setMakeNextStage();
    // The devil-mode roll after a normal stage is built.
    void checkDevilPower();
    // The devil-mode chance in whole percent for the current record (before the roll).
    static int getDevilPowerChance();
    // Sends one statistic (version 0, whole-number value) when a player is logged in; a failure is logged.
    static void updateScore(std::string_view name, double data);
    static void OnApiCallError(const ApiError& error);
    // The error-log text of a failed call.
    static std::string apiErrorText(const ApiError& error);
    // The leaderboard name of a statistic for this build (the VIP build adds "Vip").
    static std::string statisticName(std::string_view name);

    // The balance code's view of gameMode.
    static const GameModeSource& gameModeSource();

    // --- elapsed-time catch-up ---
    // The catch-up after the full load of the record: advances every timer by the seconds since the
    // loaded record was last saved (DataManager::takeSecondsSinceSave), once per load.
    static void catchUpAfterLoad();
    // Advances every timer by timePass seconds, in the fixed order the game relies on.
    static void setTimePassAll(double timePass);

    // Try refills: true when the timer ran out in this call; credits one try, or as many as whole refill
    // periods fit in timePass, up to the cap (doubled by tryDouble), and restarts or stops the timer.
    static bool setTimePassBoss(double timePass);
    static bool setTimePassArena(double timePass);

    // Plain countdowns: true when the timer went from above 0 to 0 or below in this call. They are not
    // clamped and keep falling below 0.
    static bool setTimePassHero(double timePass);
    static bool setTimePassAdLimit(double timePass);
    static bool setTimePassManaStone(double timePass);
    static bool setTimePassCloudLoad(double timePass);
    // Like the plain countdowns, and saves the record when the timer runs out.
    static bool setTimePassMagicBook(double timePass);

    // The retry timer of hero i counts down to 0 and stops there; true when it reached 0 in this call.
    static bool setTimePassHeroCleared(int i, double timePass);
};

// Runs the catch-up after the record's load while the main scene starts: placed right after the
// DataManager, so the timers advance before the managers after it wake.
class RecordCatchUp : public engine::Behaviour {
public:
    void awake() override { GameManager::catchUpAfterLoad(); }
};
