#include "tests/support/GameReset.h"

#include "app/InstallGame.h"
#include "balance/LevelManager.h"
#include "base/Settings.h"
#include "core/GameManager.h"
#include "core/ManagerSingleton.h"
#include "core/sceneManager.h"
#include "data/DataManager.h"
#include "data/save/SaveStore.h"
#include "engine/audio/Audio.h"
#include "engine/core/Assets.h"
#include "engine/core/Clock.h"
#include "engine/core/Input.h"
#include "engine/core/Managers.h"
#include "engine/core/OpenUrl.h"
#include "engine/core/Random.h"
#include "engine/core/SystemLanguage.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/layout/Layout.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "i18n/I18NManager.h"

void resetGameProcess(std::uint64_t seed) {
    // Engine: the scene first (its behaviours, colliders and canvases go with it), then what outlives it.
    engine::world().clear();
    // One pass over no colliders forgets the pairs of those that went with the scene.
    engine::ContactWorld::instance().step();
    engine::tweens().killAll();
    engine::Input::reset();
    engine::EventSystem::reset();
    engine::EventSystem::camera() = engine::Camera{};
    engine::Screen::setSize(engine::kReferenceWidth, engine::kReferenceHeight);
    engine::Time::reset();
    engine::Random::seed(seed);
    engine::CosmeticRandom::seed(seed ^ 0x9e3779b97f4a7c15ULL);
    engine::setUtcClockForTests({});
    engine::setSystemLanguageOverride(std::nullopt);
    engine::clearRecordedUrls();
    engine::clearManagerRegistrations();
    engine::setAssetRootsForTests({});
    engine::Layout::clearCache();
    engine::clearSpriteCache();
    engine::clearAudioCache();
    Settings::reload();

    // Game statics and lists.
    GameManager::banList.clear();
    GameManager::gameType = GameDef::GameType_Normal;
    GameManager::gameMode = GameDef::GameMode_Normal;
    GameManager::popupCnt = 0;
    GameManager::isPause = true;
    GameManager::isHold = false;
    GameManager::timeScale = 1.0f;
    GameManager::currentGameState = GameManager::GameState::Menu;
    ManagerSingletonBase::totalStartGameAction.clear();
    ManagerSingletonBase::totalEndGameAction.clear();
    DataManager::isLoadedData = false;
    DataManager::takeSecondsSinceSave();
    I18NManager::currentLanguage = I18NManager::None;
    I18NManager::isLoaded = false;
    LevelManager::setCollectionSource(nullptr);
    resetSaveProtection();
    sceneManager::forgetSaveFailures();

    // The game as the program installs it (also puts back the sources the core hands down).
    installGame();
}
