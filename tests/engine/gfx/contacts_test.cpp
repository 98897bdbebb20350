#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct Recorder : Behaviour, ContactListener {
    std::vector<std::pair<std::string, Node*>> hits;
    void onContactBegin(Collider&, Collider& other) override {
        hits.emplace_back(other.tag(), other.owner());
    }
};

struct Counter : Behaviour, ContactListener {
    int* count = nullptr;
    void onContactBegin(Collider&, Collider&) override { ++*count; }
};

class Contacts : public ::testing::Test {
protected:
    void TearDown() override { world().clear(); }
    template <class C> C* make(const char* name, const char* tag, float x, float y) {
        Node* n = Node::create(name);
        n->setTag(tag);
        n->setLocalPosition(x, y);
        return n->addComponent<C>();
    }
};

} // namespace

TEST_F(Contacts, BeginOncePerMeetingWithTagAndOwner) {
    auto* unit = make<CircleCollider>("unit", "Unit", 0, 0);
    auto* rec = unit->node()->addComponent<Recorder>();
    auto* wall = make<BoxCollider>("wall", "WallLeft", 3, 0);
    wall->size = {1, 10};
    world().tick();
    EXPECT_TRUE(rec->hits.empty());

    unit->node()->setLocalPosition(2.2f, 0); // circle edge at 2.7 reaches the wall at 2.5
    world().tick();
    world().tick(); // still touching: no second begin
    ASSERT_EQ(rec->hits.size(), 1u);
    EXPECT_EQ(rec->hits[0].first, "WallLeft");
    EXPECT_EQ(rec->hits[0].second, wall->node());

    unit->node()->setLocalPosition(0, 0);
    world().tick();
    unit->node()->setLocalPosition(2.2f, 0);
    world().tick();
    EXPECT_EQ(rec->hits.size(), 2u); // met again
}

TEST_F(Contacts, FollowsMirroredScaleAndSkipsInactiveObjects) {
    auto* body = make<BoxCollider>("body", "Unit", 0, 0);
    body->offset = {1, 0};
    body->size = {0.5f, 0.5f};
    auto* left = make<CircleCollider>("left", "Probe", -1, 0);
    auto* right = make<CircleCollider>("right", "Probe", 1, 0);
    left->radius = right->radius = 0.1f;
    int hits = 0;
    body->onContactBegin = [&](Collider& other) {
        ++hits;
        EXPECT_EQ(other.owner(), left->node());
    };
    body->node()->setLocalScale(-1, 1); // mirrored: the offset now points left
    world().tick();
    EXPECT_EQ(hits, 1);
    EXPECT_TRUE(ContactWorld::instance().inContact(*body, *left));
    EXPECT_FALSE(ContactWorld::instance().inContact(*body, *right));

    // A switched-off node and a disabled collider meet nothing.
    auto* parked = make<CircleCollider>("parked", "Unit", 1, 0);
    parked->node()->setActive(false);
    auto* off = make<CircleCollider>("off", "Unit", -1, 0);
    off->setEnabled(false);
    int parkedHits = 0;
    parked->onContactBegin = off->onContactBegin = [&](Collider&) { ++parkedHits; };
    world().tick();
    EXPECT_EQ(parkedHits, 0);
    parked->node()->setActive(true);
    world().tick();
    EXPECT_EQ(parkedHits, 1); // meets the probe on the right once it is back
}

TEST_F(Contacts, CallbackMaySwitchColliderOff) {
    auto* missile = make<CircleCollider>("missile", "Missile", 0, 0);
    auto* a = make<CircleCollider>("a", "Unit", 0.1f, 0);
    auto* b = make<CircleCollider>("b", "Unit", -0.1f, 0);
    int hits = 0;
    missile->onContactBegin = [&](Collider&) {
        ++hits;
        missile->setEnabled(false); // a direct hit switches the missile off
    };
    (void)a;
    (void)b;
    world().tick();
    EXPECT_EQ(hits, 1);
    missile->setEnabled(true);
    world().tick();
    EXPECT_EQ(hits, 2); // a fresh begin after it comes back
}

TEST(ShapeOverlap, CirclesBoxesAndRotatedBoxes) {
    auto circle = [](float x, float y, float r) { return Collider::Shape::makeCircle({x, y}, r); };
    auto box = [](float x, float y, float hx, float hy, float deg) {
        float c = std::cos(deg * kDegToRad), sn = std::sin(deg * kDegToRad);
        return Collider::Shape::makeBox({x, y}, Vec2{c, sn} * hx, Vec2{-sn, c} * hy);
    };
    struct Case {
        Collider::Shape a, b;
        bool overlap;
    } cases[] = {
        {circle(0, 0, 1), circle(1.9f, 0, 1), true},
        {circle(0, 0, 1), circle(2.1f, 0, 1), false},
        {circle(0, 0, 0.5f), box(1.4f, 0, 1, 1, 0), true},
        {circle(0, 0, 0.5f), box(1.6f, 1.6f, 1, 1, 0), false}, // near the corner, outside
        {box(0, 0, 1, 1, 0), box(2.3f, 0, 1, 1, 0), false},
        {box(0, 0, 1, 1, 0), box(2.3f, 0, 1, 1, 45), true}, // the turned box reaches over
        {box(0, 0, 0.2f, 3, 0), box(0, 2.9f, 3, 0.2f, 0), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shapesOverlap(c.a, c.b), c.overlap);
        EXPECT_EQ(shapesOverlap(c.b, c.a), c.overlap);
    }
}

// Every overlapping pair the grid reports is one a brute-force pass finds, and no more.
static void expectSameAsBruteForce(const std::vector<Collider*>& all) {
    ContactWorld::instance().step();
    size_t brute = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        Collider::Shape a;
        all[i]->computeShape(a);
        for (size_t j = i + 1; j < all.size(); ++j) {
            Collider::Shape b;
            all[j]->computeShape(b);
            const bool meet = (all[i]->contactMask & all[j]->contactGroups) != 0 &&
                              (all[j]->contactMask & all[i]->contactGroups) != 0 &&
                              ((all[i]->listenGroups & all[j]->contactGroups) != 0 ||
                               (all[j]->listenGroups & all[i]->contactGroups) != 0);
            if (meet && shapesOverlap(a, b)) {
                ++brute;
                EXPECT_TRUE(ContactWorld::instance().inContact(*all[i], *all[j]));
            }
        }
    }
    EXPECT_GT(brute, 20u);
    EXPECT_EQ(ContactWorld::instance().contactCount(), brute);
}

TEST_F(Contacts, GridFindsTheSamePairsAsBruteForce) {
    Random::seed(7);
    std::vector<Collider*> all;
    for (int i = 0; i < 400; ++i) {
        float x = Random::range(-6, 6), y = Random::range(-6, 6);
        if (i % 3 == 0) {
            auto* b = make<BoxCollider>("b", "Unit", x, y);
            b->size = {Random::range(0.1f, 1.5f), Random::range(0.1f, 1.5f)};
            b->node()->setLocalEulerAngles({0, 0, Random::range(0, 90)});
            all.push_back(b);
        } else {
            auto* c = make<CircleCollider>("c", "Unit", x, y);
            c->radius = Random::range(0.05f, 0.6f);
            all.push_back(c);
        }
    }
    auto* wall = make<BoxCollider>("wall", "WallTop", 0, 5);
    wall->size = {300, 0.5f}; // too many cells for the grid: tested against everything
    all.push_back(wall);
    auto* floor = make<BoxCollider>("floor", "WallBottom", 0, -5);
    floor->size = {20, 0.5f}; // spans many cells of the grid
    all.push_back(floor);
    expectSameAsBruteForce(all);
}

// Colliders meet only those of the groups their masks take, both ways, and only when one of the two listens
// to the other: a crowd of walkers and a swarm of shots that ignore their own kind, some of them hearing
// the walls only, walls that meet everything, a wall too big for the grid.
TEST_F(Contacts, GroupsThatDoNotMeetAreNeverPaired) {
    // Two kinds, and more kinds than the pass sorts cells by (each pair then checks its groups).
    for (const int kinds : {2, 12}) {
        SCOPED_TRACE(kinds);
        world().clear();
        ContactWorld::instance().step();
        Random::seed(5);
        std::vector<Collider*> all;
        for (int i = 0; i < 400; ++i) {
            auto* c = make<CircleCollider>("c", "Unit", Random::range(-3, 3), Random::range(-3, 3));
            c->radius = Random::range(0.1f, 0.5f);
            const uint32_t group = 2u << (i % kinds);
            c->contactGroups = group;
            c->contactMask = ~group;
            if (i % 3 == 1) c->listenGroups = 1; // the walls only: not paired with another such one
            all.push_back(c);
        }
        auto* wall = make<BoxCollider>("wall", "WallTop", 0, 2);
        wall->size = {300, 0.5f};
        all.push_back(wall);
        auto* post = make<BoxCollider>("post", "WallLeft", -2, 0);
        post->size = {0.5f, 4};
        all.push_back(post);
        auto* deaf = make<BoxCollider>("deaf", "WallRight", 2, 0); // meets only group 1 << 20: nothing here
        deaf->size = {0.5f, 4};
        deaf->contactMask = 1u << 20;
        all.push_back(deaf);
        expectSameAsBruteForce(all);
        for (Collider* c : all) {
            if (c == deaf) continue;
            EXPECT_FALSE(ContactWorld::instance().inContact(*c, *deaf));
        }
        for (size_t i = 0; i + size_t(kinds) < 400; i += 7)
            EXPECT_FALSE(ContactWorld::instance().inContact(*all[i], *all[i + size_t(kinds)]))
                << "same group";
    }
}

// The listeners a collider calls follow its node's components: one added later hears the next contact,
// one added by a listener during a contact hears that contact too, a removed one hears nothing more.
TEST_F(Contacts, ListenersFollowTheNodesComponents) {
    struct Adder : Behaviour, ContactListener {
        Recorder* added = nullptr;
        void onContactBegin(Collider&, Collider&) override {
            if (!added) added = node()->addComponent<Recorder>();
        }
    };
    auto* unit = make<CircleCollider>("unit", "Unit", 0, 0);
    auto* first = unit->node()->addComponent<Recorder>();
    make<CircleCollider>("probe", "Probe", 5, 0);
    auto meet = [&] {
        unit->node()->setLocalPosition(0, 0);
        world().tick();
        unit->node()->setLocalPosition(5, 0);
        world().tick();
    };
    meet();
    EXPECT_EQ(first->hits.size(), 1u);

    auto* adder = unit->node()->addComponent<Adder>();
    meet();
    EXPECT_EQ(first->hits.size(), 2u);
    ASSERT_NE(adder->added, nullptr);
    EXPECT_EQ(adder->added->hits.size(), 1u) << "added during the contact, it hears the same contact";

    destroy(first);
    world().tick();
    meet();
    EXPECT_EQ(adder->added->hits.size(), 2u);
}

TEST_F(Contacts, FarApartCrowdsFindTheSamePairsAsBruteForce) {
    // Crowds thousands of cells apart leave the occupied area sparse, so cells are hashed into buckets
    // that may mix cells.
    Random::seed(11);
    std::vector<Collider*> all;
    for (int i = 0; i < 300; ++i) {
        const float cx = float(i % 3) * 4000.0f - 4000.0f, cy = float(i % 2) * 3000.0f;
        auto* c = make<CircleCollider>("c", "Unit", cx + Random::range(-2, 2), cy + Random::range(-2, 2));
        c->radius = Random::range(0.1f, 0.5f);
        all.push_back(c);
    }
    expectSameAsBruteForce(all);
}

// What a contact callback does to one object holds for the rest of the contact phase: a missile over three
// units that is destroyed (or switched off) on its first hit hits once, and the units are not told about it
// either, whichever side of the pair hears first.
TEST_F(Contacts, ObjectGoneInACallbackGetsNoMoreContacts) {
    enum class Stop {
        Destroy,
        DestroyCollider,
        Deactivate,
        Disable
    };
    struct Case {
        const char* name;
        Stop stop;
        bool missileFirst; // the missile's id is lower than the units', so it hears each pair first
    } cases[] = {
        {"destroy node, missile hears first", Stop::Destroy, true},
        {"destroy node, units hear first", Stop::Destroy, false},
        {"destroy collider, missile hears first", Stop::DestroyCollider, true},
        {"destroy collider, units hear first", Stop::DestroyCollider, false},
        {"switch node off, units hear first", Stop::Deactivate, false},
        {"disable collider, units hear first", Stop::Disable, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CircleCollider* missile = nullptr;
        std::vector<CircleCollider*> units;
        if (c.missileFirst) missile = make<CircleCollider>("missile", "Missile", 0, 0);
        for (float x : {-0.2f, 0.0f, 0.2f}) units.push_back(make<CircleCollider>("unit", "Unit", x, 0));
        if (!c.missileFirst) missile = make<CircleCollider>("missile", "Missile", 0, 0);
        int missileHits = 0, unitHits = 0;
        auto stop = [&, stop = c.stop] {
            switch (stop) {
            case Stop::Destroy: destroy(missile->node()); break;
            case Stop::DestroyCollider: destroy(missile); break;
            case Stop::Deactivate: missile->node()->setActive(false); break;
            case Stop::Disable: missile->setEnabled(false); break;
            }
        };
        missile->onContactBegin = [&](Collider& other) {
            if (other.tag() == "Unit") ++missileHits;
            stop();
        };
        for (CircleCollider* u : units)
            u->onContactBegin = [&](Collider& other) {
                if (other.tag() != "Missile") return;
                ++unitHits;
                stop();
            };
        // A listener on the missile hears nothing once the missile is gone either.
        int heard = 0;
        missile->node()->addComponent<Counter>()->count = &heard;
        world().tick();
        EXPECT_EQ(missileHits + unitHits, 1);
        EXPECT_LE(heard, 1);
        world().clear();
    }
}

// A collider made in a callback may take the id of one switched off in the same pass; it does not
// inherit that collider's pending contacts.
TEST_F(Contacts, NewColliderDoesNotInheritAFreedIdsContacts) {
    auto* a = make<CircleCollider>("a", "Unit", 0, 0);
    auto* b = make<CircleCollider>("b", "Unit", 0.1f, 0);
    auto* c = make<CircleCollider>("c", "Unit", -0.1f, 0);
    CircleCollider* late = nullptr;
    int lateHits = 0;
    a->onContactBegin = [&](Collider&) {
        if (late) return;
        b->setEnabled(false);                                // frees b's id
        late = make<CircleCollider>("late", "Unit", 50, 50); // far away; takes b's id
        late->onContactBegin = [&](Collider&) { ++lateHits; };
    };
    (void)c;
    world().tick();
    EXPECT_EQ(lateHits, 0);
}

// A collider that does not listen to a group is not told of contacts with it, while the other side still
// is; its walls are still heard.
TEST_F(Contacts, ListenGroupsChooseWhatAColliderHears) {
    auto* walker = make<CircleCollider>("walker", "Unit", 0, 0);
    walker->contactGroups = 2;
    walker->listenGroups = 1; // the walls only
    auto* heard = walker->node()->addComponent<Recorder>();
    auto* shot = make<CircleCollider>("shot", "Missile", 0.2f, 0);
    shot->contactGroups = 4;
    auto* shotHeard = shot->node()->addComponent<Recorder>();
    auto* wall = make<BoxCollider>("wall", "WallLeft", -0.5f, 0); // reaches the walker, not the shot
    wall->size = {0.2f, 4};
    world().tick();
    ASSERT_EQ(heard->hits.size(), 1u);
    EXPECT_EQ(heard->hits[0].first, "WallLeft");
    ASSERT_EQ(shotHeard->hits.size(), 1u);
    EXPECT_EQ(shotHeard->hits[0].first, "Unit");
    EXPECT_TRUE(ContactWorld::instance().inContact(*walker, *shot));
}

// Colliders parked by a pool leave free ids among the ones in play; the pass still finds exactly the
// overlapping pairs of those in play, and a parked one that comes back takes part again.
TEST_F(Contacts, ParkedCollidersLeaveGapsThatChangeNothing) {
    Random::seed(9);
    std::vector<Collider*> all, inPlay;
    for (int i = 0; i < 600; ++i) {
        auto* c = make<CircleCollider>("c", "Unit", Random::range(-4, 4), Random::range(-4, 4));
        c->radius = Random::range(0.1f, 0.5f);
        all.push_back(c);
    }
    for (size_t i = 0; i < all.size(); ++i) {
        if (i % 5 < 3) { // runs of parked ones, longer than a word of the id set in places
            all[i]->node()->setActive(false);
        } else {
            inPlay.push_back(all[i]);
        }
    }
    for (size_t i = 100; i < 260; ++i) all[i]->node()->setActive(false);
    std::erase_if(inPlay, [](Collider* c) { return !c->node()->activeInHierarchy(); });
    expectSameAsBruteForce(inPlay);
    all[130]->node()->setActive(true);
    inPlay.push_back(all[130]);
    expectSameAsBruteForce(inPlay);
}

// A battlefield: walkers and shots that hear only the walls and each ignore their own kind, a few shots that
// hear the walkers, four walls. The walls (a class of a few) are tested against everyone and the deaf
// crowds are not even put in the grid; the pairs are still exactly the brute-force ones.
TEST_F(Contacts, AFieldWhereMostHearOnlyTheWalls) {
    Random::seed(13);
    std::vector<Collider*> all;
    for (int i = 0; i < 500; ++i) {
        const bool walker = i % 3 == 0;
        auto* c = make<CircleCollider>("c", walker ? "Unit" : "Missile", Random::range(-4, 4),
                                       Random::range(-4, 4));
        c->radius = walker ? 0.35f : 0.1f;
        c->contactGroups = walker ? 2 : 4;
        c->contactMask = ~c->contactGroups;
        c->listenGroups = walker || i % 7 != 1 ? 1u : ~0u;
        all.push_back(c);
    }
    const float walls[4][4] = {
        {-3.8f, 0, 0.4f, 14}, {3.8f, 0, 0.4f, 14}, {0, 3.9f, 8, 0.4f}, {0, -3.9f, 8, 0.4f}};
    for (const auto& w : walls) {
        auto* b = make<BoxCollider>("wall", "WallLeft", w[0], w[1]);
        b->size = {w[2], w[3]};
        all.push_back(b);
    }
    expectSameAsBruteForce(all);
}
