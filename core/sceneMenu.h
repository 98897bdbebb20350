#pragma once

#include "core/SceneSingleton.h"

// The menu controller. The menu work fills it; until then refresh does nothing.
class sceneMenu : public SceneSingleton<sceneMenu> {
public:
    void refresh();
};
