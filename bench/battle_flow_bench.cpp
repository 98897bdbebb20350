// The whole engine tick with UnitManager and every unit, gathering the draw list (not rasterising).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

#include "balance/LevelManager.h"
#include "battle/actors/MissileObject.h"
#include "battle/actors/ObjectPool.h"
#include "battle/actors/ResourceManager.h"
#include "battle/actors/UnitObject.h"
#include "battle/flow/InstallBattle.h"
#include "battle/flow/UnitManager.h"
#include "bench/BouncingShots.h"
#include "core/GameManager.h"
#include "data/DataManager.h"
#include "engine/core/Assets.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/layout/Layout.h"
#include "engine/physics/Collider.h"
#include "engine/platform/sdl_gfx.h"
#include "engine/ui/SceneRenderer.h"
#include "tests/balance/BalanceFixture.h"
#include "tests/battle/flow/BattleTemplates.h"

namespace {

// Game time advances by this fixed step per tick, however long the tick really takes, so the
// simulated course does not depend on the machine's speed.
constexpr float kStep = 1.0f / 60.0f;

// A headless battle like the tests': battlefield, managers, a fresh record; units that never die.
struct Battle {
    // Declaration order matters: the log capture and test preferences exist before the data
    // manager is built and are destroyed after it.
    engine::LogCapture log;
    engine::ScopedTestPrefs prefs;
    DataManager data;
    // Held by pointer so that it can be built in the constructor body, after the record has been
    // initialised.
    std::unique_ptr<LevelManager> levels;
    // Not owned here: the component belongs to a node in the world, and the pointer is dead once
    // the world is cleared.
    UnitManager* units = nullptr;
    std::filesystem::path root;

    Battle() {
        engine::startPlatformServices(true);
        // World, tweens, clock and random seed are process-wide and outlive a battle, so they are
        // reset here. With the fixed seed, addUnits draws the same positions on each run.
        engine::world().clear();
        engine::tweens().killAll();
        engine::Time::reset();
        engine::Random::seed(3);
        DataManager::setCur(GameData());
        DataManager::initGameData();
        levels = std::make_unique<LevelManager>(levelTableWith({}));
        // The process id keeps benchmark processes running at the same time out of each other's
        // template directories.
        root =
            std::filesystem::temp_directory_path() / ("mv_battle_flow_bench." + std::to_string(::getpid()));
        writeBattleTemplates(root);
        engine::setAssetRootsForTests({root, std::filesystem::path(MV_TEST_SOURCE_DIR) / "assets"});
        // Must follow the change of roots: a layout cached under the previous roots could
        // otherwise be reused.
        engine::Layout::clearCache();
        installBattle();
        engine::loadLayout("layouts/main/battlefield", nullptr, nullptr);
        engine::Node* managers = engine::Node::create("Managers");
        managers->addComponent<GameManager>();
        managers->addComponent<ObjectPool>();
        managers->addComponent<ResourceManager>();
        units = managers->addComponent<UnitManager>();
        DataManager::cur().lv = 5;
        // At this size, subtracting an ordinary skill cost leaves a double unchanged, so firing
        // cannot drain the mana.
        DataManager::cur().mpMax = DataManager::cur().mpCur = 1e300;
        GameManager::gameType = GameDef::GameType_Normal;
        tick();
        GameManager::isPause = false;
    }
    ~Battle() {
        // The world goes first, while the data and level managers still exist, since members are
        // destroyed only after this body. Roots and cache are then reset before the template
        // directory is deleted.
        engine::world().clear();
        engine::tweens().killAll();
        engine::setAssetRootsForTests({});
        engine::Layout::clearCache();
        // The error code overload reports failure instead of throwing, which matters inside a
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    // Reaches only the units listed at the time of the call, so it has to run after makeUnit.
    // Handles whose unit is gone are skipped.
    void immortal() {
        for (auto& h : units->m_arrUnitList)
            if (UnitObject* u = h.get()) u->setHP(1e300);
    }
    // n units spread over the band, as they stand once they have walked for a while (they spawn on four
    // columns).
    void addUnits(int n) {
        // A null unit is skipped without a retry, so fewer than n may be added.
        for (int i = 0; i < n; ++i)
            if (UnitObject* u = ResourceManager::getUnitNormal(0)) {
                u->node()->setPosition(
                    {engine::Random::range(-2.3f, 2.3f), engine::Random::range(-1.5f, 2.5f), 0});
                u->m_limitX = GameDef::DEF_LIMIT_UNIT_X;
                u->setHP(1e300);
                // Creating the unit does not list it here; immortal, for one, finds units only
                // through this list.
                units->m_arrUnitList.emplace_back(u);
            }
    }
    static void tick() {
        engine::world().tick(kStep);
        engine::SceneRenderer::instance().collect();
    }
};

void BM_NormalStageTick(benchmark::State& state) {
    Battle b;
    b.units->makeUnit();
    b.immortal();
    for (auto _ : state) Battle::tick();
}
BENCHMARK(BM_NormalStageTick)->Unit(benchmark::kMillisecond);

void BM_NormalStageHoldingFire(benchmark::State& state) {
    Battle b;
    // The dearest skill the player can select.
    int dearest = 0;
    // The strict comparison keeps the lowest index on a tie: costs of 5, 9 and 9 would select
    // skill 1.
    for (int s = 0; s < GameDef::DEF_SKILL_SIZE; ++s)
        if (b.levels->getMPBySkill(s) > b.levels->getMPBySkill(dearest)) dearest = s;
    // The firing call below receives only a target, so the skill is set in the record beforehand.
    DataManager::cur().skillOpenCur = dearest;
    b.units->makeUnit();
    b.immortal();
    for (auto _ : state) {
        // The target is looked up on each iteration, even when no shot is due, so that search is
        // part of the measured time.
        const engine::Vec3 target = b.units->getEndEnemryPos({}, 0);
        if (b.units->getIsFire()) {
            // Restarts the wait between shots, so the fire rate is set by the game's own term and
            // not by the number of iterations.
            b.units->resetFireTerm();
            b.units->makeMissileBySkill({target.x, target.y});
        }
        Battle::tick();
    }
    // Read after the loop, so this is the number in the list at the end and not an average.
    state.counters["missiles"] = static_cast<double>(b.units->m_arrMissileList.size());
}
BENCHMARK(BM_NormalStageHoldingFire)->Unit(benchmark::kMillisecond);

void BM_ThousandUnits(benchmark::State& state) {
    Battle b;
    b.addUnits(1000);
    for (auto _ : state) Battle::tick();
}
BENCHMARK(BM_ThousandUnits)->Unit(benchmark::kMillisecond);

void BM_ThousandUnitsThreeThousandMissiles(benchmark::State& state) {
    Battle b;
    b.addUnits(1000);
    addBouncingShots(*b.units);
    for (auto _ : state) Battle::tick();
    // Shows the load actually left in the list, which can be below 3,000 because addBouncingShots
    // skips missiles it could not get.
    state.counters["missiles"] = static_cast<double>(b.units->m_arrMissileList.size());
    // The contact pass's load: overlapping pairs and shape tests per tick.
    state.counters["contacts"] = static_cast<double>(engine::ContactWorld::instance().contactCount());
    state.counters["tests"] = static_cast<double>(engine::ContactWorld::instance().candidateTests());
    state.counters["visits"] = static_cast<double>(engine::ContactWorld::instance().pairVisits());
    state.counters["cell"] = static_cast<double>(engine::ContactWorld::instance().lastCellSize());
}
BENCHMARK(BM_ThousandUnitsThreeThousandMissiles)->Unit(benchmark::kMillisecond);

// UnitManager's own share of that tick: its scans, queries and bookkeeping, without the engine and actors.
void BM_UnitManagerShareAtThousandUnitsThreeThousandMissiles(benchmark::State& state) {
    Battle b;
    b.addUnits(1000);
    addBouncingShots(*b.units);
    // One full tick brings the new units and shots into the running world before timing starts.
    // The loop then calls the manager directly, so the world's clock and contact pass do not
    // advance between iterations.
    Battle::tick();
    for (auto _ : state) b.units->tick();
}
BENCHMARK(BM_UnitManagerShareAtThousandUnitsThreeThousandMissiles)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
