#include "battle/flow/UnitManager.h"

// Filled by the unit-spawning work: the four object lists and the stage build.
void UnitManager::initUnitManager() {}

void UnitManager::removeAll() {}
