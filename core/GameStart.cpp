#include "core/GameStart.h"

#include "balance/LevelManager.h"
#include "core/Scenes.h"
#include "engine/core/Log.h"

#include <string>

bool startFirstScene() {
    {
        // A table with a missing, repeated or mistyped key would give every stage zero hit points and
        // every price zero: refuse to start instead. The manager itself is built again with the scene.
        LevelManager probe;
        if (const auto& error = probe.loadError()) {
            std::string line = "Level/level line " + std::to_string(error->line) + ", key \"" + error->key +
                               "\": " + error->message + " - the game cannot start";
            engine::logError(line);
            return false;
        }
    }
    return Scenes::loadScene("sceneLoading") != nullptr;
}
