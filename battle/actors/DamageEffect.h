#pragma once

#include "core/ObjectBase.h"

// Marks the floating damage text that each unit carries (the unit places and fills it).
class DamageEffect : public ObjectBase {};
