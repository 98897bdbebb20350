#pragma once

#include "core/SceneSingleton.h"
#include "engine/core/Handle.h"
#include "engine/core/Node.h"

// The battle scene controller. The battle-scene work fills it; until then these calls do nothing.
class sceneGame : public SceneSingleton<sceneGame> {
public:
    // The devil-mode character and effect, hidden when devil mode runs out.
    engine::Handle<engine::Node> objDevilCharacter;
    engine::Handle<engine::Node> objDevilEffect;

    void setStageSetting();
    void refresh();
    void refreshBackGround();
};
