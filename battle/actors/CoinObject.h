#pragma once

#include "battle/actors/MovingObj2D.h"

// A flying pickup (coin, ruby or mana from a killed unit, flying to its counter) and the boss's shot at
// the mana bar. UnitManager makes and steers them; the object keeps the mover's tick (depth follows
// height) and carries what it is worth.
class CoinObject : public MovingObj2D {
public:
    enum CoinType : int {
        CoinType_coin = 0,
        CoinType_ruby = 1,
        CoinType_mana = 2,
    };

    // A boss shot still waiting before it flies.
    bool m_bWait = false;
    float m_timeWaitCur = 0;
    float m_timeWaitMax = 0;
    // Amount credited when it lands.
    double m_data = 0;
    CoinType m_type = CoinType_coin;
};
