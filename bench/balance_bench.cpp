// Level table reading and the per-hit formulas: reading and parsing the table should stay under 1 ms,
// getTotalPower and getMissileDamage under 2 us each.
#include "balance/LevelManager.h"
#include "data/DataManager.h"
#include "engine/core/Assets.h"

#include <benchmark/benchmark.h>

#include <set>

namespace {

std::string tableText() {
    return engine::loadTextAsset("Level/level").value_or("");
}

// The manager is constructed inside the loop, so each iteration pays for both the read and the
// parse. Passing one parsed field to DoNotOptimize keeps the result in use.
void BM_ReadAndParseLevelTable(benchmark::State& state) {
    for (auto _ : state) {
        LevelManager m; // reads "Level/level" from the assets
        benchmark::DoNotOptimize(m.POWER_START);
    }
}
BENCHMARK(BM_ReadAndParseLevelTable)->Unit(benchmark::kMicrosecond);

class AllSets : public DevilStoneCollectionSource {
public:
    int collectionLineCount() const override { return 12; }
    // Even lines count as complete, so 6 of the 12 lines (0, 2, 4, 6, 8, 10) do.
    bool isCollectionLineComplete(int line) const override { return line % 2 == 0; }
};

// A well-equipped late-game record: every bonus path is taken.
struct Player {
    // The level manager is constructed before the constructor body below fills the record, so the
    // values set there reach the formulas only through later reads of the current record.
    DataManager data;
    LevelManager level{tableText()};
    AllSets sets;
    Player() {
        DataManager::setCur(GameData());
        GameData& d = DataManager::cur();
        d.lv = 4000;
        d.lvWeapon = 40;
        d.heroMax = 5;
        d.stone1Power = 20;
        d.stone2Power = 15;
        d.winCntBoss = 1200;
        d.achievementPlayTime = 86400.0 * 30;
        for (int i = 0; i < 10; ++i) d.lvSkill[i] = 50 + i, d.lvItem[i] = 10;
        for (int i = 0; i < 5; ++i) d.lvMagicBook[i] = 5, d.lvDragonItem[i] = 20, d.lvDevilItem[i] = 5;
        for (int i = 0; i < 6; ++i) d.lvHeroItem[i] = 10;
        d.devil1EffectType1 = GameDef::DevilStoneEffectType_MagicPower;
        d.devil1EffectData1 = 30;
        d.devil2EffectType2 = GameDef::DevilStoneEffectType_DragonPower;
        d.devil2EffectData2 = 10;
        d.skillOpenCur = 4;
        // This registers the address of a member in static state, so a Player must stay where it
        // was built. The destructor body unregisters it while the member still exists, because
        // members are destroyed after that body.
        LevelManager::setCollectionSource(&sets);
    }
    ~Player() { LevelManager::setCollectionSource(nullptr); }
};

void BM_GetTotalPower(benchmark::State& state) {
    Player p;
    for (auto _ : state) benchmark::DoNotOptimize(p.level.getTotalPower());
}
BENCHMARK(BM_GetTotalPower)->Unit(benchmark::kNanosecond);

void BM_GetMissileDamage(benchmark::State& state) {
    Player p;
    int type = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p.level.getMissileDamage(type));
        // Moves on one missile type per call and wraps to 0 after the last, so the reported time
        // is an average over the types.
        type = (type + 1) % GameDef::MissileType_Max;
    }
}
BENCHMARK(BM_GetMissileDamage)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
