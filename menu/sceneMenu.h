#pragma once

#include "core/SceneSingleton.h"

// The menu controller. The menu work fills it: for now it starts the menu music, and refresh does nothing.
class sceneMenu : public SceneSingleton<sceneMenu> {
public:
    // The menu music starts with the main scene; the header animation, the backend login and the hero
    // point return come with the menu work.
    void start() override;
    void refresh();
};
