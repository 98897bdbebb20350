#pragma once

#include "base/Singleton.h"

// Owner of the live battle objects. The unit-spawning work fills it; until then these calls do nothing.
class UnitManager : public Singleton<UnitManager> {
public:
    // Builds the first stage of the mode being entered.
    void initUnitManager();
    // Destroys or recycles every live battle object.
    void removeAll();
};
