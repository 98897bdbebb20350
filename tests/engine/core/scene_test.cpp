#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using engine::Node;

std::vector<std::string> g_events;

// Records every hook it gets.
class Probe : public engine::Behaviour {
public:
    explicit Probe(std::string name) : m_name(std::move(name)) {}
    void awake() override { g_events.push_back(m_name + ".awake"); }
    void onEnable() override { g_events.push_back(m_name + ".enable"); }
    void start() override { g_events.push_back(m_name + ".start"); }
    void tick() override { g_events.push_back(m_name + ".tick"); }
    void lateTick() override { g_events.push_back(m_name + ".late"); }
    void onDisable() override { g_events.push_back(m_name + ".disable"); }
    void onDestroy() override { g_events.push_back(m_name + ".destroy"); }
    void onApplicationFocus(bool f) override { g_events.push_back(m_name + (f ? ".focus" : ".blur")); }
    std::string m_name;
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { g_events.clear(); }
    void TearDown() override {
        engine::world().clear();
        engine::tweens().killAll();
    }
};

TEST_F(SceneTest, LifecycleOrderAcrossFrames) {
    Node* n = Node::create("a");
    n->addComponent<Probe>("p");
    EXPECT_EQ(g_events, (std::vector<std::string>{"p.awake", "p.enable"}));
    g_events.clear();
    engine::world().tick();
    engine::world().tick();
    EXPECT_EQ(g_events, (std::vector<std::string>{"p.start", "p.tick", "p.late", "p.tick", "p.late"}));
}

TEST_F(SceneTest, InactiveNodeDefersAwakeAndStopsTicks) {
    Node* parent = Node::create("parent");
    parent->setActive(false);
    Node* child = Node::create("child", parent);
    child->addComponent<Probe>("c");
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    engine::world().tick();
    EXPECT_TRUE(g_events.empty());

    parent->setActive(true);
    engine::world().tick();
    EXPECT_EQ(g_events, (std::vector<std::string>{"c.awake", "c.enable", "c.start", "c.tick", "c.late"}));
    g_events.clear();

    // Parking under an inactive holder switches it off; moving back does not start it again.
    Node* holder = Node::create("holder");
    holder->setActive(false);
    child->setParent(holder);
    engine::world().tick();
    child->setParent(parent);
    engine::world().tick();
    EXPECT_EQ(g_events, (std::vector<std::string>{"c.disable", "c.enable", "c.tick", "c.late"}));
}

TEST_F(SceneTest, DestroyDuringTickIsDeferredAndHandlesGoNone) {
    // Each ticker destroys the next node; the walk must survive it and the victim dies at frame end.
    struct Killer : engine::Behaviour {
        Node* victim = nullptr;
        int ticks = 0;
        void tick() override {
            ++ticks;
            if (victim) engine::destroy(victim);
            victim = nullptr;
        }
    };
    Node* a = Node::create("a");
    Node* b = Node::create("b");
    Node::create("grandchild", b)->addComponent<Probe>("g");
    auto* ka = a->addComponent<Killer>();
    auto* kb = b->addComponent<Killer>();
    ka->victim = b;
    engine::Handle<Node> hb = b;
    engine::Handle<Killer> hkb = kb;
    engine::world().tick(); // starts; a kills b in its first tick, b does not tick once marked
    EXPECT_EQ(hb.get(), nullptr);
    EXPECT_EQ(hkb.get(), nullptr);
    EXPECT_EQ(ka->ticks, 1);
    EXPECT_EQ(engine::world().roots().size(), 1u);
    EXPECT_EQ(g_events.back(), "g.destroy");
    EXPECT_EQ(g_events[g_events.size() - 2], "g.disable");
}

TEST_F(SceneTest, FindByNamePathAndComponents) {
    Node* canvas = Node::create("Canvas");
    Node* hud = Node::create("HUD", canvas);
    Node* coins = Node::create("Coins", hud);
    Node* hidden = Node::create("Hidden", canvas);
    hidden->setActive(false);
    auto* p1 = coins->addComponent<Probe>("p1");
    auto* p2 = Node::create("Inner", hidden)->addComponent<Probe>("p2");

    EXPECT_EQ(canvas->find("HUD/Coins"), coins);
    EXPECT_EQ(canvas->find("HUD/Nope"), nullptr);
    EXPECT_EQ(engine::findNode("Coins"), coins);
    EXPECT_EQ(engine::findNode("Inner"), nullptr); // inactive: only found by path
    EXPECT_NE(engine::findNode("Canvas/Hidden/Inner"), nullptr);
    EXPECT_EQ(canvas->getComponentInChildren<Probe>(), p1);
    EXPECT_EQ(canvas->getComponentsInChildren<Probe>(true), (std::vector<Probe*>{p1, p2}));
    EXPECT_EQ(canvas->getComponentsInChildren<Probe>(false), (std::vector<Probe*>{p1}));
    EXPECT_EQ(p1->getComponent<Probe>(), p1);
    EXPECT_EQ(canvas->firstChild(), hud);
    hidden->setAsFirstSibling();
    EXPECT_EQ(canvas->firstChild(), hidden);
    EXPECT_FALSE(hud->setParent(coins)); // no cycles
}

// getComponent keeps its last answers; they follow the node's components as they are added and removed,
// also when more kinds are asked for than it keeps.
TEST_F(SceneTest, ComponentLookupsFollowAddedAndRemovedComponents) {
    struct A : engine::Behaviour {};
    struct B : engine::Behaviour {};
    struct C : engine::Behaviour {};
    struct D : engine::Behaviour {};
    struct E : engine::Behaviour {};
    struct AA : A {};
    Node* n = Node::create("n");
    auto* a = n->addComponent<A>();
    auto askAll = [n] {
        return std::vector<const void*>{n->getComponent<A>(), n->getComponent<B>(), n->getComponent<C>(),
                                        n->getComponent<D>(), n->getComponent<E>(), n->getComponent<AA>()};
    };
    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(askAll(), (std::vector<const void*>{a, nullptr, nullptr, nullptr, nullptr, nullptr}));
    auto* b = n->addComponent<B>();
    auto* aa = n->addComponent<AA>();
    EXPECT_EQ(askAll(), (std::vector<const void*>{a, b, nullptr, nullptr, nullptr, aa}));
    engine::destroy(a);
    EXPECT_EQ(n->getComponent<A>(), a) << "still there until the end of the tick";
    engine::world().tick();
    EXPECT_EQ(askAll(), (std::vector<const void*>{aa, b, nullptr, nullptr, nullptr, aa}));
    EXPECT_EQ(static_cast<const Node*>(n)->getComponent<const B>(), b);
}

TEST_F(SceneTest, TransformsEulerAsSetAndMirroring) {
    Node* root = Node::create("root");
    root->setLocalPosition(1, 2, 0);
    root->setLocalScale(-1, 1); // mirrored
    Node* child = Node::create("child", root);
    child->setLocalPosition(0.5f, 0, 3);
    child->setLocalEulerAngles({300, -82, 0});
    EXPECT_EQ(child->localEulerAngles(), (engine::Vec3{300, -82, 0}));
    const engine::Vec3 w = child->position();
    EXPECT_FLOAT_EQ(w.x, 0.5f);
    EXPECT_FLOAT_EQ(w.y, 2.0f);
    EXPECT_FLOAT_EQ(w.z, 3.0f);
    EXPECT_FLOAT_EQ(child->lossyScale().x, -1.0f);

    // Reparenting keeps the world position by default.
    child->setParent(nullptr);
    EXPECT_NEAR(child->localPosition().x, 0.5f, 1e-5);
    EXPECT_EQ(child->localEulerAngles(), (engine::Vec3{300, -82, 0}));

    Node* spun = Node::create("spun");
    spun->setLocalEulerAngles({0, 0, 90});
    Node* leaf = Node::create("leaf", spun);
    leaf->setLocalPosition(1, 0, 0);
    EXPECT_NEAR(leaf->position().x, 0.0f, 1e-5);
    EXPECT_NEAR(leaf->position().y, 1.0f, 1e-5);
    leaf->setRight({0, -1, 0});
    EXPECT_NEAR(leaf->right().y, -1.0f, 1e-5);
}

TEST_F(SceneTest, FocusReachesActiveBehavioursOnly) {
    Node* on = Node::create("on");
    on->addComponent<Probe>("on");
    Node* off = Node::create("off");
    off->addComponent<Probe>("off");
    off->setActive(false);
    g_events.clear();
    engine::world().dispatchFocus(false);
    EXPECT_EQ(g_events, (std::vector<std::string>{"on.blur"}));
}

TEST_F(SceneTest, OneTickRunsStartTickRoutinesTweensLateThenDestroy) {
    struct Everything : engine::Behaviour {
        std::vector<std::string>* log = nullptr;
        bool armed = false;
        engine::Routine routine() {
            for (;;) {
                co_await engine::nextTick();
                log->push_back("routine");
            }
        }
        void start() override {
            log->push_back("start");
            startRoutine(routine());
        }
        void tick() override {
            log->push_back("tick");
            if (!armed) return;
            // A zero-length tween completes in this tick's tween phase.
            engine::sequence().onComplete([l = log] { l->push_back("tween"); });
            engine::destroy(node());
        }
        void lateTick() override { log->push_back("late"); }
        void onDestroy() override { log->push_back("destroy"); }
    };
    std::vector<std::string> log;
    auto* e = Node::create("e")->addComponent<Everything>();
    e->log = &log;
    const auto contacts =
        engine::world().addPhaseHook(engine::FramePhase::Contacts, [&] { log.push_back("contacts"); });
    engine::world().tick();
    EXPECT_EQ(log, (std::vector<std::string>{"contacts", "start", "tick", "late"}));
    log.clear();
    e->armed = true;
    engine::world().tick();
    // Marked in tick: no routine step or late tick any more, destroyed at the end.
    EXPECT_EQ(log, (std::vector<std::string>{"contacts", "tick", "tween", "destroy"}));
    engine::world().removePhaseHook(contacts);
}

TEST_F(SceneTest, PhaseHooksRunInFrameOrder) {
    std::vector<std::string> order;
    auto& w = engine::world();
    std::vector<engine::World::HookId> ids;
    ids.push_back(w.addPhaseHook(engine::FramePhase::LateTick, [&] { order.push_back("late"); }));
    ids.push_back(w.addPhaseHook(engine::FramePhase::Contacts, [&] { order.push_back("contacts"); }));
    ids.push_back(w.addPhaseHook(engine::FramePhase::Animators, [&] { order.push_back("animators"); }));
    ids.push_back(w.addPhaseHook(engine::FramePhase::Input, [&] { order.push_back("input"); }));
    w.tick();
    EXPECT_EQ(order, (std::vector<std::string>{"input", "contacts", "animators", "late"}));
    for (auto id : ids) w.removePhaseHook(id);
    order.clear();
    w.tick();
    EXPECT_TRUE(order.empty());
}

} // namespace

namespace {
std::vector<std::string> namesOf(const Node* parent) {
    std::vector<std::string> out;
    for (size_t i = 0; i < parent->childCount(); ++i) out.push_back(parent->child(i)->name());
    return out;
}
} // namespace

namespace {
// Kinds with work in one phase only, and one whose subclass adds the other phase's work.
class TickOnly : public engine::Behaviour {
public:
    explicit TickOnly(std::string name) : m_name(std::move(name)) {}
    void tick() override { g_events.push_back(m_name + ".tick"); }
    std::string m_name;
};
class LateOnly : public engine::Behaviour {
public:
    explicit LateOnly(std::string name) : m_name(std::move(name)) {}
    void lateTick() override { g_events.push_back(m_name + ".late"); }
    std::string m_name;
};
class LateAndTick : public LateOnly {
public:
    using LateOnly::LateOnly;
    void tick() override { g_events.push_back(m_name + ".tick"); }
};
class Idle : public engine::Behaviour {};
} // namespace

// A kind of behaviour that has no work for a phase leaves that phase once seen, but every kind that has
// work keeps it, in the order added, also when added after the learning and across reuse from a pool.
TEST_F(SceneTest, PhasesSkipOnlyKindsWithoutWorkAndKeepTheOrder) {
    Node* a = Node::create("a");
    a->addComponent<TickOnly>("t1");
    a->addComponent<LateOnly>("l1");
    a->addComponent<Idle>();
    Node* pooled = Node::create("pooled");
    pooled->setActive(false);
    pooled->addComponent<LateAndTick>("lt");
    Node* b = Node::create("b");
    b->addComponent<TickOnly>("t2");
    engine::world().tick();
    EXPECT_EQ(g_events, (std::vector<std::string>{"t1.tick", "t2.tick", "l1.late"}));

    // Added after both kinds were learned, and a subclass of a learned kind taken out of the pool.
    g_events.clear();
    for (int i = 0; i < 40; ++i) Node::create("idle" + std::to_string(i), b)->addComponent<Idle>();
    a->addComponent<LateOnly>("l2");
    pooled->setActive(true);
    engine::destroy(b->getComponent<TickOnly>());
    engine::world().tick();
    EXPECT_EQ(g_events, (std::vector<std::string>{"t1.tick", "lt.tick", "l1.late", "lt.late", "l2.late"}));

    // Put back and taken out again, with the lists compacted in between.
    pooled->setActive(false);
    for (size_t i = 0; i < b->childCount(); ++i) engine::destroy(b->child(i));
    engine::world().tick();
    pooled->setActive(true);
    g_events.clear();
    engine::world().tick();
    EXPECT_EQ(g_events, (std::vector<std::string>{"t1.tick", "lt.tick", "l1.late", "lt.late", "l2.late"}));
}

// Removal leaves the order of everything else as it was: siblings, roots and tick order stay in the order
// they were added, through destroys, moves between parents and moves back.
TEST_F(SceneTest, RemovalKeepsSiblingAndTickOrder) {
    Node* pool = Node::create("pool");
    Node* field = Node::create("field");
    std::vector<Node*> units;
    for (int i = 0; i < 10; ++i) {
        Node* u = Node::create("u" + std::to_string(i), pool);
        u->addComponent<Probe>("p" + std::to_string(i));
        units.push_back(u);
    }
    engine::world().tick();
    // Spawn three from the pool, destroy two others, put one back.
    units[2]->setParent(field);
    units[5]->setParent(field);
    units[7]->setParent(field);
    engine::destroy(units[3]);
    engine::destroy(units[8]);
    engine::world().tick();
    units[5]->setParent(pool);
    EXPECT_EQ(namesOf(pool), (std::vector<std::string>{"u0", "u1", "u4", "u6", "u9", "u5"}));
    EXPECT_EQ(namesOf(field), (std::vector<std::string>{"u2", "u7"}));
    EXPECT_EQ(units[9]->siblingIndex(), 4u);
    EXPECT_EQ(pool->find("u9"), units[9]);
    EXPECT_EQ(pool->findChild("u3"), nullptr);
    units[5]->setSiblingIndex(1);
    EXPECT_EQ(namesOf(pool), (std::vector<std::string>{"u0", "u5", "u1", "u4", "u6", "u9"}));
    EXPECT_EQ(units[4]->siblingIndex(), 3u);

    // Ticks run in the order the behaviours were added, whatever moved or went.
    g_events.clear();
    engine::world().tick();
    EXPECT_EQ(g_events,
              (std::vector<std::string>{"p0.tick", "p1.tick", "p2.tick", "p4.tick", "p5.tick", "p6.tick",
                                        "p7.tick", "p9.tick", "p0.late", "p1.late", "p2.late", "p4.late",
                                        "p5.late", "p6.late", "p7.late", "p9.late"}));

    // Many roots come and go; the root list reads without holes, in order.
    std::vector<Node*> roots;
    for (int i = 0; i < 100; ++i) roots.push_back(Node::create("r" + std::to_string(i)));
    for (int i = 0; i < 100; ++i)
        if (i % 10 != 0) engine::destroy(roots[size_t(i)]);
    engine::world().flushDestroys();
    std::vector<std::string> rootNames;
    for (const auto& r : engine::world().roots()) rootNames.push_back(r->name());
    EXPECT_EQ(rootNames, (std::vector<std::string>{"pool", "field", "r0", "r10", "r20", "r30", "r40", "r50",
                                                   "r60", "r70", "r80", "r90"}));
    EXPECT_EQ(roots[50]->siblingIndex(), 7u);
}

// The kept world matrix follows every way a node or one of its parents can move.
TEST_F(SceneTest, WorldMatrixFollowsEveryMove) {
    Node* root = Node::create("root");
    Node* mid = Node::create("mid", root);
    Node* leaf = Node::create("leaf", mid);
    Node* other = Node::create("other");
    other->setLocalPosition(5, -2, 0);
    other->setLocalEulerAngles({0, 0, 90});
    leaf->setLocalPosition(1, 0, 0);
    // The product of local matrices up the chain, computed afresh.
    auto fresh = [](const Node* n) {
        engine::Mat4 m = n->localMatrix();
        for (const Node* p = n->parent(); p; p = p->parent()) m = p->localMatrix() * m;
        return m;
    };
    struct Move {
        const char* name;
        std::function<void()> apply;
    } moves[] = {
        {"root moves", [&] { root->setLocalPosition(3, 4, 0); }},
        {"mid turns",
         [&] {
             mid->setLocalEulerAngles({0, 0, 30});
         }},
        {"root scales", [&] { root->setLocalScale(2, -1); }},
        {"mid rotation set",
         [&] {
             mid->setLocalRotation(engine::Quat::fromEuler({0, 0, -45}));
         }},
        {"leaf world position set",
         [&] {
             leaf->setPosition({0, 1, 0});
         }},
        {"mid moves under other", [&] { mid->setParent(other, false); }},
        {"other moves", [&] { other->setLocalPosition(-1, 0, 0); }},
        {"leaf points right",
         [&] {
             leaf->setRight({0, 1, 0});
         }},
        {"mid back to a root, world kept", [&] { mid->setParent(nullptr, true); }},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        (void)leaf->worldMatrix(); // keep it before the move
        m.apply();
        const engine::Mat4 kept = leaf->worldMatrix(), want = fresh(leaf);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(kept.m[i], want.m[i], 1e-4f) << i;
    }
}
