#include "core/GameStart.h"

#include "core/Scenes.h"

bool startFirstScene() {
    return Scenes::loadScene("sceneLoading") != nullptr;
}
