#pragma once

#include <cstdint>

#include "data/GameData.h"
#include "tests/data/save/RecordTestUtil.h"

// Record number k of the kill test: every field differs from record k - 1, and coin names k.
inline GameData killRecord(std::uint32_t k) {
    GameData r;
    fillRecord(r, k);
    r.coin = k;
    r.nickName = "player " + std::to_string(k);
    r.id = std::string(k % 300, 'x');
    return r;
}
