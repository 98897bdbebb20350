#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Collider;

// Behaviours that want contact-begin calls for their node's colliders implement this.
class ContactListener {
public:
    ContactListener() { ++s_live; }
    ContactListener(const ContactListener&) { ++s_live; }
    ContactListener& operator=(const ContactListener&) = default;
    virtual ~ContactListener() { --s_live; }
    // Listeners alive now; with none the contact pass skips looking for them.
    static int liveCount() { return s_live; }
    // `mine` is the collider on this node, `other` the one it met (its tag and owner node via other).
    virtual void onContactBegin(Collider& mine, Collider& other) = 0;

private:
    static inline int s_live = 0;
};

// A trigger collider that follows its node's world transform (negative scale included). It takes part in
// contacts while it is enabled and its node is active in the hierarchy.
class Collider : public Behaviour {
public:
    ~Collider() override;

    Vec2 offset{};
    bool isTrigger = true;
    // Contact groups: the collider belongs to the groups set in `contactGroups` and meets only colliders
    // that belong to one of its `contactMask` groups and whose own mask takes one of its groups. Two
    // colliders that do not meet are not even tested, so kinds that have nothing to say to each other (a
    // crowd of walkers, a swarm of shots) cost the contact pass nothing. By default every collider is in
    // group 1 and meets every other.
    uint32_t contactGroups = 1;
    uint32_t contactMask = ~0u;
    // The groups this collider wants to hear about: a contact with a collider of no group here is still
    // found when the other side listens to this one's groups (and only that side hears it), and not even
    // looked for when neither does. A walker that only turns at the walls need not be told of the shots
    // passing through it, nor such a shot of the walkers. A collider that starts listening to a group hears
    // the contacts with it it is already in as they are found.
    uint32_t listenGroups = ~0u;
    // Called for every contact begin of this collider (after the node's ContactListeners).
    std::function<void(Collider& other)> onContactBegin;

    // The node's tag ("Untagged" when standalone).
    const std::string& tag() const;
    Node* owner() const { return node(); }

    void onEnable() override;
    void onDisable() override;

    // World-space shape, refreshed by the contact pass.
    struct Shape {
        bool circle = true;
        Vec2 center{};
        float radius = 0;      // circle
        Vec2 axisX{}, axisY{}; // box: half-extent vectors
        Vec2 unitX{}, unitY{}; // box: their directions
        float halfX = 0, halfY = 0;
        float minX = 0, minY = 0, maxX = 0, maxY = 0;

        static Shape makeCircle(Vec2 center, float radius);
        // A box from its centre and half-extent vectors (derived fields and bounds filled in).
        static Shape makeBox(Vec2 center, Vec2 axisX, Vec2 axisY);
    };
    virtual void computeShape(Shape& out) const = 0;

private:
    friend class ContactWorld;
    // The node's contact listeners in component order, with their components, made again when the
    // node's components change.
    struct Listener {
        Behaviour* component;
        ContactListener* listener;
    };
    const std::vector<Listener>& listeners();

    int m_contactId = -1;
    std::vector<Listener> m_listeners;
    uint32_t m_listenersVersion = 0;
    bool m_listenersKnown = false;
};

class CircleCollider final : public Collider {
public:
    float radius = 0.5f;
    void computeShape(Shape& out) const override;
};

class BoxCollider final : public Collider {
public:
    Vec2 size{1, 1};
    void computeShape(Shape& out) const override;
};

// True when the two world shapes overlap.
bool shapesOverlap(const Collider::Shape& a, const Collider::Shape& b);

// Finds trigger contacts once per tick (the Contacts phase) with a uniform-grid broad phase and raises
// contact-begin once per new pair. The buffers are kept, so steady-state passes allocate nothing.
class ContactWorld {
public:
    static ContactWorld& instance();

    // Grid cell size in world units; 0 (the default) picks twice the mean collider extent each pass.
    void setCellSize(float size) { m_cellSize = size > 0 ? size : 0.0f; }
    float lastCellSize() const { return m_lastCellSize; }
    // One pass: recompute shapes, find overlapping pairs, raise begins for the new ones.
    void step();

    size_t colliderCount() const { return m_colliders.size() - m_freeIds.size(); }
    size_t contactCount() const { return m_pairs.size(); }
    uint64_t candidateTests() const { return m_candidateTests; }
    // Entry pairs the grid looked at in the last pass (the broad phase's work).
    uint64_t pairVisits() const { return m_pairVisits; }
    bool inContact(const Collider& a, const Collider& b) const;

private:
    friend class Collider;
    ContactWorld();
    int add(Collider* c);
    void remove(int id);

    // One collider in one grid cell, with what the pair test needs kept close together.
    struct Entry {
        float bounds[4]; // minX, minY, -maxX, -maxY: one four-wide compare tests an overlap
        int id;
        uint32_t groups, mask;
        uint32_t firstCell; // bit 0: the collider's first column, bit 1: its first row
        int cellX, cellY;
    };
    // Where a collider sits in the grid this pass: its cell range and its run of entries.
    struct Slot {
        int x0, y0, x1, y1;
        uint32_t entryBegin, entryEnd;
        // 0: takes no part, 1: in the grid, 2: tested against everyone (too big for the grid, or of a class
        // of a few), 3: met only by those tested against everyone, so not in the grid
        uint8_t kind;
    };
    // Maps a cell to its bucket: a dense array over the occupied cells, or a hash when they are sparse.
    struct CellMap {
        bool dense = true;
        int originX = 0, originY = 0, width = 1;
        uint32_t mask = 0;
        uint32_t bucket(int x, int y) const;
    };
    void buildGrid(float cellSize);
    void findPairs();
    template <bool Dense, bool EachPairChecksGroups> void findPairsIn();
    void sortPairs();
    // Calls f(id) for every collider taking part, by ascending id.
    template <class F> void forEachLive(F&& f) const;

    float m_cellSize = 0.0f;
    float m_lastCellSize = 1.0f;
    std::vector<Collider*> m_colliders;
    std::vector<int> m_freeIds;
    // One bit per id in use: a pool of parked objects leaves many free ids behind, which the pass skips
    // a word at a time.
    std::vector<uint64_t> m_live;
    std::vector<Collider::Shape> m_shapes;
    std::vector<uint32_t> m_groups, m_masks, m_listens; // per id, this pass
    // Colliders of one (groups, mask, listen groups) form a class; inside a cell the entries run class by
    // class, so two classes that do not meet (or a class that does not meet itself) are skipped whole.
    static constexpr unsigned kMaxClasses = 8;
    void assignClasses();
    std::vector<uint8_t> m_class; // per id
    struct ClassKey {
        uint32_t groups, mask, listen;
        bool operator==(const ClassKey&) const = default;
    };
    std::vector<ClassKey> m_classKeys;
    bool m_classesExact = true; // false when there were too many kinds: each pair then checks its groups
    unsigned m_classSize[kMaxClasses] = {};
    bool m_classBrute[kMaxClasses] = {};   // a few members, tested against everyone instead of gridded
    bool m_classGridded[kMaxClasses] = {}; // meets a class in the grid
    unsigned m_classCount = 1;
    bool m_classMeets[kMaxClasses][kMaxClasses] = {};
    std::vector<Slot> m_slots;
    CellMap m_cellMap;
    std::vector<Entry> m_sorted;
    std::vector<uint32_t> m_entryBucket; // per entry in collider order
    std::vector<uint32_t> m_bucketEnd;
    std::vector<int> m_big;
    std::vector<uint32_t> m_idCount;
    std::vector<uint64_t> m_pairs, m_newPairs, m_begins, m_sortScratch;
    std::vector<std::pair<uint32_t, uint32_t>> m_candidates; // entries of one cell whose bounds overlap
    std::vector<std::pair<Handle<Collider>, Handle<Collider>>> m_beginHandles;
    std::vector<uint8_t> m_removed;
    bool m_anyRemoved = false;
    uint64_t m_candidateTests = 0;
    uint64_t m_pairVisits = 0;
};

} // namespace engine
