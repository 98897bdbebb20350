// Where spawned templates live in memory: each instance in one run of the small-object pool, in build
// order, and the runs reused as instances come and go.
#include "engine/core/SmallPool.h"
#include "engine/core/World.h"
#include "engine/layout/Layout.h"
#include "engine/render/SpriteRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace engine;

namespace {

// A small rig: a root with a collider-sized behaviour, two joints, each with a picture on a child.
const char* kRig = R"({ "root": { "name": "Unit", "children": [
    { "name": "Rig", "children": [
      { "name": "legL", "position": [0.1, 0], "children": [
        { "name": "art", "components": [ { "type": "SpriteRenderer", "depthOffset": 0.002 } ] } ] },
      { "name": "armR", "rotation": [0, 0, 30], "children": [
        { "name": "art", "components": [ { "type": "SpriteRenderer" } ] },
        { "name": "weapon", "components": [ { "type": "SpriteRenderer" } ] } ] } ] } ] } })";

// Every object of an instance in the order the build made them: a node, its components, its children.
void buildOrder(Node* n, std::vector<const void*>& out) {
    out.push_back(n);
    for (const auto& c : n->components()) out.push_back(c.get());
    for (size_t i = 0; i < n->childCount(); ++i) buildOrder(n->child(i), out);
}

class SpawnMemory : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        rig = Layout::parse(kRig, "Prefabs/PoolRig", error);
        ASSERT_TRUE(rig) << error;
    }
    void TearDown() override { world().clear(); }
    Node* spawn() {
        std::string error;
        Node* n = rig->instantiate(nullptr, nullptr, error);
        EXPECT_TRUE(n) << error;
        return n;
    }
    std::shared_ptr<const Layout> rig;
};

} // namespace

TEST(PoolRuns, AnOpenRunHandsOutItsBlocksInOrderAndTheInnermostTakesThem) {
    using smallpool::allocate;
    using smallpool::release;
    const bool laidOut = smallpool::runsLaidOut();
    smallpool::Run outer(256);
    void* a = allocate(100); // 112 bytes
    void* inner1 = nullptr;
    void* inner2 = nullptr;
    size_t innerUsed = 0;
    {
        smallpool::Run inner(64);
        inner1 = allocate(48);
        inner2 = allocate(48); // past the run's end: from the lists
        innerUsed = inner.used();
    }
    void* b = allocate(100);
    void* c = allocate(100); // 336 bytes in all: past the outer run's end
    EXPECT_EQ(innerUsed, 96u);
    EXPECT_EQ(outer.used(), 336u); // the inner run's blocks are not counted here
    if (laidOut) {
        auto* begin = static_cast<const unsigned char*>(outer.begin());
        EXPECT_EQ(a, begin);
        EXPECT_EQ(b, begin + 112);
        EXPECT_NE(c, begin + 224);
        EXPECT_NE(inner1, nullptr);
        EXPECT_TRUE(inner1 < begin || inner1 >= begin + 256);
    } else {
        EXPECT_EQ(outer.begin(), nullptr);
    }
    for (void* p : {a, b, c}) release(p, 100);
    for (void* p : {inner1, inner2}) release(p, 48);
}

TEST_F(SpawnMemory, AnInstanceLiesInOneRunInBuildOrder) {
    if (!smallpool::runsLaidOut()) GTEST_SKIP() << "this build passes every block to the general allocator";
    world().destroy(spawn()); // the first one tells the size of a rig
    world().flushDestroys();
    // Scatter the free lists the way a long battle does: nodes and pictures made and released in turn.
    std::vector<Node*> loose;
    for (int i = 0; i < 64; ++i) {
        loose.push_back(Node::create("loose"));
        loose.back()->addComponent<SpriteRenderer>();
    }
    for (size_t i = 0; i < loose.size(); i += 2) world().destroy(loose[i]);
    world().flushDestroys();
    Node* n = spawn();
    std::vector<const void*> order;
    buildOrder(n, order);
    ASSERT_EQ(order.size(), 10u);
    for (size_t i = 1; i < order.size(); ++i) EXPECT_LT(order[i - 1], order[i]) << "object " << i;
    const auto span = static_cast<const char*>(order.back()) - static_cast<const char*>(order.front());
    EXPECT_LT(span, 8 * 1024);
}

TEST_F(SpawnMemory, ChurnReusesReleasedRunsButNeverOneWithABlockStillAlive) {
    if (!smallpool::runsLaidOut()) GTEST_SKIP() << "this build passes every block to the general allocator";
    world().destroy(spawn());
    world().flushDestroys();
    auto wave = [&] {
        std::vector<Node*> units;
        for (int i = 0; i < 40; ++i) units.push_back(spawn());
        for (Node* u : units) world().destroy(u);
        world().flushDestroys();
    };
    wave();
    const smallpool::RunStats settled = smallpool::runStats();
    for (int i = 0; i < 25; ++i) wave();
    EXPECT_EQ(smallpool::runStats().made, settled.made);
    EXPECT_EQ(smallpool::runStats().idle, settled.idle);
    // Released in spawn order, the runs are handed out again lowest first: a crowd spawned in a row lies
    // in address order, as it did in fresh memory.
    std::vector<Node*> crowd;
    for (int i = 0; i < 40; ++i) crowd.push_back(spawn());
    for (size_t i = 1; i < crowd.size(); ++i) EXPECT_LT(crowd[i - 1], crowd[i]) << "unit " << i;
    for (Node* u : crowd) world().destroy(u);
    world().flushDestroys();

    // A part taken out of its instance keeps the instance's run from being handed out again.
    Node* unit = spawn();
    Node* kept = unit->find("Rig/armR/weapon");
    kept->setParent(nullptr);
    world().destroy(unit);
    world().flushDestroys();
    EXPECT_EQ(smallpool::runStats().idle, settled.idle - 1);
    for (int i = 0; i < 5; ++i) {
        Node* other = spawn();
        std::vector<const void*> order;
        buildOrder(other, order);
        for (const void* p : order) EXPECT_NE(p, kept);
        EXPECT_FALSE(order.front() < static_cast<const void*>(kept) &&
                     static_cast<const void*>(kept) < order.back());
    }
    EXPECT_EQ(kept->name(), "weapon");
    EXPECT_TRUE(kept->getComponent<SpriteRenderer>());
    world().destroy(kept);
    world().flushDestroys();
    EXPECT_EQ(smallpool::runStats().idle,
              settled.idle - 5); // five spawned since; the kept part's run is back
}
