#pragma once

#include "base/Singleton.h"
#include "engine/core/Node.h"

// A plain scene controller: showing a popup only switches it on.
class BasicScene : public Singleton<BasicScene> {
public:
    void showPopup(engine::Node* obj) {
        if (obj) obj->setActive(true);
    }
    void refresh() {}
};
