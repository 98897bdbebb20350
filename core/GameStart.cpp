#include "core/GameStart.h"

#include "core/Scenes.h"

bool startFirstScene() {
    return scenes::loadScene("sceneLoading") != nullptr;
}
