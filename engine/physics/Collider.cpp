#include "engine/physics/Collider.h"

#include "engine/core/World.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace engine {

namespace {
const std::string kUntagged = "Untagged";

// The node's world transform in the screen plane (from the node's kept world matrix).
struct Plane {
    float a, b, c, d, tx, ty;
};
Plane planeTransform(const Node* n) {
    const Mat4 m = n->worldMatrix();
    return {m.m[0], m.m[1], m.m[4], m.m[5], m.m[12], m.m[13]};
}

float dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
float len(Vec2 a) {
    return std::sqrt(dot(a, a));
}

void boxBounds(Collider::Shape& s) {
    if (s.axisX.y == 0 && s.axisY.x == 0) { // not turned: no roots needed
        s.halfX = std::fabs(s.axisX.x);
        s.halfY = std::fabs(s.axisY.y);
        s.unitX = {s.axisX.x > 0 ? 1.0f : s.axisX.x < 0 ? -1.0f : 0.0f, 0};
        s.unitY = {0, s.axisY.y > 0 ? 1.0f : s.axisY.y < 0 ? -1.0f : 0.0f};
        s.minX = s.center.x - s.halfX;
        s.maxX = s.center.x + s.halfX;
        s.minY = s.center.y - s.halfY;
        s.maxY = s.center.y + s.halfY;
        return;
    }
    s.halfX = std::sqrt(s.axisX.x * s.axisX.x + s.axisX.y * s.axisX.y);
    s.halfY = std::sqrt(s.axisY.x * s.axisY.x + s.axisY.y * s.axisY.y);
    s.unitX = s.halfX > 0 ? s.axisX * (1 / s.halfX) : Vec2{};
    s.unitY = s.halfY > 0 ? s.axisY * (1 / s.halfY) : Vec2{};
    float ex = std::fabs(s.axisX.x) + std::fabs(s.axisY.x);
    float ey = std::fabs(s.axisX.y) + std::fabs(s.axisY.y);
    s.minX = s.center.x - ex;
    s.maxX = s.center.x + ex;
    s.minY = s.center.y - ey;
    s.maxY = s.center.y + ey;
}

bool circleBox(const Collider::Shape& c, const Collider::Shape& b) {
    Vec2 d = c.center - b.center;
    const float lx = b.halfX, ly = b.halfY;
    if (lx == 0 || ly == 0) return false;
    const Vec2 ux = b.unitX, uy = b.unitY;
    float px = std::clamp(dot(d, ux), -lx, lx), py = std::clamp(dot(d, uy), -ly, ly);
    Vec2 closest = ux * px + uy * py;
    Vec2 diff = d - closest;
    return dot(diff, diff) < c.radius * c.radius;
}

bool separatedOn(Vec2 axis, const Collider::Shape& a, const Collider::Shape& b) {
    float l = len(axis);
    if (l == 0) return false;
    Vec2 u = axis * (1 / l);
    float ra = std::fabs(dot(a.axisX, u)) + std::fabs(dot(a.axisY, u));
    float rb = std::fabs(dot(b.axisX, u)) + std::fabs(dot(b.axisY, u));
    return std::fabs(dot(b.center - a.center, u)) >= ra + rb;
}
// A cell coordinate; far-off or huge values are clamped so the conversion stays defined.
int cellOf(float v, float inv) {
    const float t = std::clamp(v * inv, -1.0e9f, 1.0e9f);
    const int i = int(t); // toward zero, then down for negative fractions: floor without a library call
    return i - int(t < float(i));
}

} // namespace

Collider::Shape Collider::Shape::makeCircle(Vec2 center, float radius) {
    Shape s;
    s.circle = true;
    s.center = center;
    s.radius = radius;
    s.minX = center.x - radius;
    s.maxX = center.x + radius;
    s.minY = center.y - radius;
    s.maxY = center.y + radius;
    return s;
}

Collider::Shape Collider::Shape::makeBox(Vec2 center, Vec2 axisX, Vec2 axisY) {
    Shape s;
    s.circle = false;
    s.center = center;
    s.axisX = axisX;
    s.axisY = axisY;
    boxBounds(s);
    return s;
}

bool shapesOverlap(const Collider::Shape& a, const Collider::Shape& b) {
    if (a.circle && b.circle) {
        Vec2 d = a.center - b.center;
        float r = a.radius + b.radius;
        return dot(d, d) < r * r;
    }
    if (a.circle) return circleBox(a, b);
    if (b.circle) return circleBox(b, a);
    return !separatedOn(a.axisX, a, b) && !separatedOn(a.axisY, a, b) && !separatedOn(b.axisX, a, b) &&
           !separatedOn(b.axisY, a, b);
}

Collider::~Collider() {
    if (m_contactId >= 0) ContactWorld::instance().remove(m_contactId);
}

const std::string& Collider::tag() const {
    return node() ? node()->tag() : kUntagged;
}

void Collider::onEnable() {
    if (node() && m_contactId < 0) m_contactId = ContactWorld::instance().add(this);
}

void Collider::onDisable() {
    if (m_contactId >= 0) ContactWorld::instance().remove(m_contactId);
    m_contactId = -1;
}

void CircleCollider::computeShape(Shape& s) const {
    const Plane m = planeTransform(node());
    const Vec2 c{m.a * offset.x + m.c * offset.y + m.tx, m.b * offset.x + m.d * offset.y + m.ty};
    float sx, sy;
    if (m.b == 0 && m.c == 0) { // not turned: no roots needed
        sx = std::fabs(m.a);
        sy = std::fabs(m.d);
    } else {
        sx = std::sqrt(m.a * m.a + m.b * m.b);
        sy = std::sqrt(m.c * m.c + m.d * m.d);
    }
    s.circle = true;
    s.center = {c.x, c.y};
    s.radius = radius * std::max(sx, sy);
    s.minX = c.x - s.radius;
    s.maxX = c.x + s.radius;
    s.minY = c.y - s.radius;
    s.maxY = c.y + s.radius;
}

void BoxCollider::computeShape(Shape& s) const {
    const Plane m = planeTransform(node());
    const Vec2 c{m.a * offset.x + m.c * offset.y + m.tx, m.b * offset.x + m.d * offset.y + m.ty};
    s.circle = false;
    s.center = {c.x, c.y};
    s.axisX = Vec2{m.a, m.b} * (size.x * 0.5f);
    s.axisY = Vec2{m.c, m.d} * (size.y * 0.5f);
    boxBounds(s);
}

ContactWorld& ContactWorld::instance() {
    static ContactWorld* w = new ContactWorld(); // outlives every collider
    return *w;
}

ContactWorld::ContactWorld() {
    world().addPhaseHook(FramePhase::Contacts, [this] { step(); });
}

int ContactWorld::add(Collider* c) {
    int id;
    if (!m_freeIds.empty()) {
        id = m_freeIds.back();
        m_freeIds.pop_back();
        m_colliders[size_t(id)] = c;
    } else {
        id = int(m_colliders.size());
        m_colliders.push_back(c);
        m_removed.push_back(0);
        if (m_live.size() * 64 < m_colliders.size()) m_live.push_back(0);
    }
    m_live[size_t(id) / 64] |= uint64_t(1) << (size_t(id) % 64);
    return id;
}

void ContactWorld::remove(int id) {
    m_colliders[size_t(id)] = nullptr;
    m_live[size_t(id) / 64] &= ~(uint64_t(1) << (size_t(id) % 64));
    m_freeIds.push_back(id);
    m_removed[size_t(id)] = 1;
    m_anyRemoved = true;
}

bool ContactWorld::inContact(const Collider& a, const Collider& b) const {
    if (a.m_contactId < 0 || b.m_contactId < 0) return false;
    uint64_t lo = uint64_t(std::min(a.m_contactId, b.m_contactId)),
             hi = uint64_t(std::max(a.m_contactId, b.m_contactId));
    return std::binary_search(m_pairs.begin(), m_pairs.end(), lo << 32 | hi);
}

uint32_t ContactWorld::CellMap::bucket(int x, int y) const {
    if (dense) return uint32_t(y - originY) * uint32_t(width) + uint32_t(x - originX);
    uint32_t h = (uint32_t(x) * 0x9e3779b1u) ^ (uint32_t(y) * 0x85ebca77u);
    h ^= h >> 15;
    return h & mask;
}

const std::vector<Collider::Listener>& Collider::listeners() {
    Node* owner = node();
    if (!m_listenersKnown || m_listenersVersion != owner->componentsVersion()) {
        m_listeners.clear();
        for (const auto& c : owner->components())
            if (auto* l = dynamic_cast<ContactListener*>(c.get())) m_listeners.push_back({c.get(), l});
        m_listenersVersion = owner->componentsVersion();
        m_listenersKnown = true;
    }
    return m_listeners;
}

namespace {
// Whether two colliders of these groups, masks and listen groups take part in contacts with each other:
// each one's mask takes the other's groups, and at least one of them listens to the other.
bool meets(uint32_t groupsA, uint32_t maskA, uint32_t listenA, uint32_t groupsB, uint32_t maskB,
           uint32_t listenB) {
    return (maskA & groupsB) != 0 && (maskB & groupsA) != 0 &&
           ((listenA & groupsB) | (listenB & groupsA)) != 0;
}
} // namespace

template <class F> void ContactWorld::forEachLive(F&& f) const {
    for (size_t w = 0; w < m_live.size(); ++w)
        for (uint64_t bits = m_live[w]; bits != 0; bits &= bits - 1)
            f(w * 64 + size_t(std::countr_zero(bits)));
}

void ContactWorld::step() {
    // Pairs of colliders that left since the last pass end (a new collider reusing the id starts afresh).
    if (m_anyRemoved) {
        std::erase_if(m_pairs,
                      [this](uint64_t p) { return m_removed[p >> 32] || m_removed[p & 0xffffffffu]; });
        std::fill(m_removed.begin(), m_removed.end(), 0);
        m_anyRemoved = false;
    }
    const size_t n = m_colliders.size();
    m_shapes.resize(n);
    m_groups.resize(n);
    m_masks.resize(n);
    m_listens.resize(n);
    // Shapes first; with no fixed cell size the grid takes twice the mean collider extent.
    double extent = 0;
    size_t live = 0;
    forEachLive([&](size_t i) {
        Collider* c = m_colliders[i];
        if (c->isPendingDestroy()) { // marked between ticks: it goes before it could meet anything
            m_shapes[i] = Collider::Shape::makeCircle({}, std::numeric_limits<float>::quiet_NaN());
            return;
        }
        c->computeShape(m_shapes[i]);
        m_groups[i] = c->contactGroups;
        m_masks[i] = c->contactMask;
        m_listens[i] = c->listenGroups;
        const Collider::Shape& s = m_shapes[i];
        const float e = std::max(s.maxX - s.minX, s.maxY - s.minY);
        if (std::isfinite(e) && e < 8) {
            extent += e;
            ++live;
        }
    });
    float cell = m_cellSize;
    if (cell <= 0) cell = live ? std::clamp(float(2 * extent / double(live)), 0.05f, 8.0f) : 1.0f;
    m_lastCellSize = cell;
    assignClasses();
    buildGrid(cell);
    findPairs();

    // New pairs are those not in the last pass's sorted list.
    m_begins.clear();
    std::set_difference(m_newPairs.begin(), m_newPairs.end(), m_pairs.begin(), m_pairs.end(),
                        std::back_inserter(m_begins));
    m_pairs.swap(m_newPairs);

    // Deliver. Both ends are named by handle before any callback runs: a callback may switch colliders off
    // (freeing their ids for new ones) or destroy nodes. A collider that is off or marked for destruction
    // hears nothing more and is heard by no one, for the rest of the pass.
    m_beginHandles.clear();
    for (uint64_t p : m_begins)
        m_beginHandles.emplace_back(m_colliders[p >> 32], m_colliders[p & 0xffffffffu]);
    auto takesPart = [](const Handle<Collider>& c) { return c && c->isActiveAndEnabled(); };
    for (size_t i = 0; i < m_beginHandles.size(); ++i) {
        const Handle<Collider> a = m_beginHandles[i].first, b = m_beginHandles[i].second;
        auto deliver = [&takesPart](const Handle<Collider>& mine, const Handle<Collider>& other) {
            if (!takesPart(mine) || !takesPart(other)) return;
            if ((mine->listenGroups & other->contactGroups) == 0) return;
            Node* owner = mine->node();
            if (ContactListener::liveCount() > 0) {
                const uint32_t version = owner->componentsVersion();
                const std::vector<Collider::Listener>& ls = mine->listeners();
                size_t k = 0;
                for (; k < ls.size(); ++k) {
                    if (!ls[k].component->isActiveAndEnabled()) continue;
                    ls[k].listener->onContactBegin(*mine, *other);
                    if (!takesPart(mine) || !takesPart(other)) return;
                    if (owner->componentsVersion() != version) break;
                }
                // A listener added or removed components: the rest are found on the node as it is now,
                // after the one that just ran.
                if (k < ls.size()) {
                    const Behaviour* ran = ls[k].component;
                    size_t c = 0;
                    while (c < owner->components().size() && owner->components()[c].get() != ran) ++c;
                    for (++c; c < owner->components().size(); ++c) {
                        Behaviour* comp = owner->components()[c].get();
                        auto* l = dynamic_cast<ContactListener*>(comp);
                        if (!l || !comp->isActiveAndEnabled()) continue;
                        l->onContactBegin(*mine, *other);
                        if (!takesPart(mine) || !takesPart(other)) return;
                    }
                }
            }
            if (mine->onContactBegin) mine->onContactBegin(*other);
        };
        deliver(a, b);
        deliver(b, a);
    }
}

void ContactWorld::assignClasses() {
    m_class.resize(m_colliders.size());
    m_classKeys.clear();
    std::fill(std::begin(m_classSize), std::end(m_classSize), 0u);
    bool tooMany = false;
    forEachLive([&](size_t i) {
        if (tooMany) return;
        const ClassKey key{m_groups[i], m_masks[i], m_listens[i]};
        size_t c = 0;
        while (c < m_classKeys.size() && m_classKeys[c] != key) ++c;
        if (c == m_classKeys.size()) {
            if (c == kMaxClasses) { // too many kinds: one class, each pair checks its groups
                tooMany = true;
                return;
            }
            m_classKeys.push_back(key);
        }
        m_class[i] = uint8_t(c);
        ++m_classSize[c];
    });
    if (tooMany) {
        std::fill(m_class.begin(), m_class.end(), 0);
        m_classKeys.resize(1);
        m_classCount = 1;
        m_classesExact = false;
        m_classMeets[0][0] = true;
        m_classBrute[0] = false;
        m_classGridded[0] = true;
        return;
    }
    m_classCount = std::max<unsigned>(1, unsigned(m_classKeys.size()));
    m_classesExact = true;
    for (unsigned a = 0; a < m_classKeys.size(); ++a)
        for (unsigned b = 0; b < m_classKeys.size(); ++b)
            m_classMeets[a][b] = meets(m_classKeys[a].groups, m_classKeys[a].mask, m_classKeys[a].listen,
                                       m_classKeys[b].groups, m_classKeys[b].mask, m_classKeys[b].listen);
    if (m_classKeys.empty()) m_classMeets[0][0] = true;
    // Classes of a few members (the walls of a field) are tested against everyone instead of gridded; a
    // class that then meets no class in the grid (walkers and shots that only hear the walls) needs no
    // cells at all.
    constexpr unsigned kFewMembers = 8, kMostTestedAgainstEveryone = 16;
    unsigned tested = 0;
    for (unsigned a = 0; a < m_classCount; ++a) {
        m_classBrute[a] = m_classKeys.size() > 1 && m_classSize[a] <= kFewMembers &&
                          tested + m_classSize[a] <= kMostTestedAgainstEveryone;
        if (m_classBrute[a]) tested += m_classSize[a];
    }
    for (unsigned a = 0; a < m_classCount; ++a) {
        m_classGridded[a] = false;
        for (unsigned b = 0; b < m_classCount && !m_classBrute[a]; ++b)
            if (!m_classBrute[b] && m_classMeets[a][b]) m_classGridded[a] = true;
    }
}

// Puts every collider into the cells its bounds cover. Entries are bucketed by (cell, class) with a stable
// counting sort in collider order, so inside a cell they run class by class, each by ascending id.
void ContactWorld::buildGrid(float cell) {
    const size_t n = m_colliders.size();
    const float inv = 1.0f / cell;
    m_slots.resize(n);
    m_big.clear();
    size_t entries = 0;
    int gx0 = INT32_MAX, gy0 = INT32_MAX, gx1 = INT32_MIN, gy1 = INT32_MIN;
    forEachLive([&](size_t i) {
        Slot& slot = m_slots[i];
        slot.kind = 0;
        slot.entryBegin = slot.entryEnd = uint32_t(entries);
        const Collider::Shape& s = m_shapes[i];
        if (!std::isfinite(s.minX + s.minY + s.maxX + s.maxY)) return;
        if (m_classBrute[m_class[i]]) {
            slot.kind = 2;
            m_big.push_back(int(i));
            return;
        }
        if (!m_classGridded[m_class[i]]) {
            slot.kind = 3;
            return;
        }
        slot.x0 = cellOf(s.minX, inv);
        slot.x1 = cellOf(s.maxX, inv);
        slot.y0 = cellOf(s.minY, inv);
        slot.y1 = cellOf(s.maxY, inv);
        const int64_t cells = (int64_t(slot.x1) - slot.x0 + 1) * (int64_t(slot.y1) - slot.y0 + 1);
        // A huge collider (a long wall) would fill too many cells: it is tested against everything instead.
        if (cells > 256) {
            slot.kind = 2;
            m_big.push_back(int(i));
            return;
        }
        slot.kind = 1;
        entries += size_t(cells);
        slot.entryEnd = uint32_t(entries);
        gx0 = std::min(gx0, slot.x0);
        gy0 = std::min(gy0, slot.y0);
        gx1 = std::max(gx1, slot.x1);
        gy1 = std::max(gy1, slot.y1);
    });
    // A dense array when the occupied cells are few enough, a hash table otherwise.
    size_t buckets;
    const int64_t area = entries ? (int64_t(gx1) - gx0 + 1) * (int64_t(gy1) - gy0 + 1) : 1;
    if (area <= std::max<int64_t>(4096, int64_t(entries) * 4)) {
        m_cellMap = {true, entries ? gx0 : 0, entries ? gy0 : 0, entries ? gx1 - gx0 + 1 : 1, 0};
        buckets = size_t(area);
    } else {
        buckets = 64;
        while (buckets < entries * 2) buckets <<= 1;
        m_cellMap = {false, 0, 0, 1, uint32_t(buckets - 1)};
    }
    const uint32_t classes = m_classCount;
    m_bucketEnd.assign(buckets * classes + 1, 0);
    m_entryBucket.resize(entries);
    m_sorted.resize(entries);
    forEachLive([&](size_t i) {
        const Slot& slot = m_slots[i];
        if (slot.kind != 1) return;
        uint32_t g = slot.entryBegin;
        for (int y = slot.y0; y <= slot.y1; ++y)
            for (int x = slot.x0; x <= slot.x1; ++x) {
                const uint32_t b = m_cellMap.bucket(x, y) * classes + m_class[i];
                m_entryBucket[g++] = b;
                ++m_bucketEnd[b + 1];
            }
    });
    for (size_t b = 0; b < buckets * classes; ++b) m_bucketEnd[b + 1] += m_bucketEnd[b];
    // m_bucketEnd[b] is the start of bucket b; filling moves it to the bucket's end.
    forEachLive([&](size_t i) {
        const Slot& slot = m_slots[i];
        if (slot.kind != 1) return;
        const Collider::Shape& s = m_shapes[i];
        uint32_t g = slot.entryBegin;
        for (int y = slot.y0; y <= slot.y1; ++y)
            for (int x = slot.x0; x <= slot.x1; ++x, ++g) {
                const uint32_t pos = m_bucketEnd[m_entryBucket[g]]++;
                const uint32_t first = uint32_t(x == slot.x0) | uint32_t(y == slot.y0) << 1;
                m_sorted[pos] = {
                    {s.minX, s.minY, -s.maxX, -s.maxY}, int(i), m_groups[i], m_masks[i], first, x, y};
            }
    });
}

// Tests the entries of each bucket against each other, once per pair (in the pair's first common cell: the
// one where each axis starts for at least one of the two), and those tested against everyone (big ones, a
// class of a few) against all the others. Inside a bucket entries run class by class, each class by
// ascending id; classes that do not meet are skipped. The pairs are then sorted as (lower id, higher id).
void ContactWorld::findPairs() {
    if (m_cellMap.dense) {
        if (m_classesExact)
            findPairsIn<true, false>();
        else
            findPairsIn<true, true>();
    } else {
        if (m_classesExact)
            findPairsIn<false, false>();
        else
            findPairsIn<false, true>();
    }
    for (size_t k = 0; k < m_big.size(); ++k) {
        const size_t bi = size_t(m_big[k]);
        const Collider::Shape& a = m_shapes[bi];
        forEachLive([&](size_t j) {
            if (m_slots[j].kind == 0 || j == bi) return;
            // Two big ones meet once: from the earlier of them in the list.
            if (m_slots[j].kind == 2 &&
                std::find(m_big.begin(), m_big.begin() + long(k), int(j)) != m_big.begin() + long(k))
                return;
            if (m_classesExact
                    ? !m_classMeets[m_class[bi]][m_class[j]]
                    : !meets(m_groups[bi], m_masks[bi], m_listens[bi], m_groups[j], m_masks[j], m_listens[j]))
                return;
            const Collider::Shape& c = m_shapes[j];
            if (a.maxX < c.minX || c.maxX < a.minX || a.maxY < c.minY || c.maxY < a.minY) return;
            ++m_candidateTests;
            if (!shapesOverlap(a, c)) return;
            m_newPairs.push_back(uint64_t(std::min(bi, j)) << 32 | uint64_t(std::max(bi, j)));
        });
    }
    sortPairs();
}

template <bool Dense, bool EachPairChecksGroups> void ContactWorld::findPairsIn() {
    m_newPairs.clear();
    m_candidateTests = 0;
    m_pairVisits = 0;
    // Bucket k of the counting sort is class k % classes of cell k / classes; m_bucketEnd[k] is its end.
    const size_t classes = m_classCount;
    const size_t cells = (m_bucketEnd.size() - 1) / classes;
    auto runBegin = [this](size_t k) -> size_t { return k == 0 ? 0 : m_bucketEnd[k - 1]; };
    // Candidates of one cell are gathered without a branch per visit, then shape-tested.
    size_t most = 0;
    for (size_t b = 0; b < cells; ++b)
        most = std::max(most, size_t(m_bucketEnd[b * classes + classes - 1]) - runBegin(b * classes));
    m_candidates.resize(most * (most > 0 ? most - 1 : 0) / 2 + 1);
    std::pair<uint32_t, uint32_t>* const cand = m_candidates.data();
    uint64_t visits = 0;
    // Tests entry i against entries [from, to), adding the candidates at cand[found] as pairs of entries.
    auto visit = [&](size_t i, size_t from, size_t to, size_t found) {
        const Entry& ei = m_sorted[i];
        // What another entry's bounds must not pass: maxX, maxY, -minX, -minY of this one.
        const float reach[4] = {-ei.bounds[2], -ei.bounds[3], -ei.bounds[0], -ei.bounds[1]};
#if defined(__SSE2__)
        const __m128 reach4 = _mm_loadu_ps(reach);
#endif
        const uint32_t firstI = ei.firstCell, groupsI = ei.groups, maskI = ei.mask;
        const uint32_t listenI = EachPairChecksGroups ? m_listens[size_t(ei.id)] : 0;
        const int cellX = ei.cellX, cellY = ei.cellY;
        for (size_t q = from; q < to; ++q) {
            const Entry& ej = m_sorted[q];
            // This is the pair's first common cell (so it is tested once) and the bounds overlap. A hashed
            // bucket may mix cells.
#if defined(__SSE2__)
            const unsigned overlap =
                unsigned(_mm_movemask_ps(_mm_cmple_ps(_mm_loadu_ps(ej.bounds), reach4)) == 0xf);
#else
            const unsigned overlap = unsigned(ej.bounds[0] <= reach[0]) & unsigned(ej.bounds[1] <= reach[1]) &
                                     unsigned(ej.bounds[2] <= reach[2]) & unsigned(ej.bounds[3] <= reach[3]);
#endif
            unsigned candidate = unsigned((firstI | ej.firstCell) == 3) & overlap;
            // Classes that meet take every pair of their members; mixed kinds check each pair.
            if constexpr (EachPairChecksGroups)
                candidate &= unsigned((maskI & ej.groups) != 0) & unsigned((ej.mask & groupsI) != 0) &
                             unsigned(((listenI & ej.groups) | (m_listens[size_t(ej.id)] & groupsI)) != 0);
            if constexpr (!Dense) candidate &= unsigned(cellX == ej.cellX) & unsigned(cellY == ej.cellY);
            cand[found] = {uint32_t(i), uint32_t(q)};
            found += candidate;
        }
        return found;
    };
    for (size_t b = 0; b < cells; ++b) {
        const size_t k0 = b * classes;
        const size_t cellBegin = runBegin(k0), cellEnd = m_bucketEnd[k0 + classes - 1];
        if (cellEnd - cellBegin < 2) continue;
        size_t found = 0;
        for (size_t c1 = 0; c1 < classes; ++c1) {
            const size_t b1 = runBegin(k0 + c1), e1 = m_bucketEnd[k0 + c1];
            if (b1 == e1) continue;
            if (m_classMeets[c1][c1] && e1 - b1 >= 2) {
                visits += (e1 - b1) * (e1 - b1 - 1) / 2;
                for (size_t i = b1; i + 1 < e1; ++i) found = visit(i, i + 1, e1, found);
            }
            for (size_t c2 = c1 + 1; c2 < classes; ++c2) {
                const size_t b2 = runBegin(k0 + c2), e2 = m_bucketEnd[k0 + c2];
                if (b2 == e2 || !m_classMeets[c1][c2]) continue;
                visits += (e1 - b1) * (e2 - b2);
                for (size_t i = b1; i < e1; ++i) found = visit(i, b2, e2, found);
            }
        }
        m_candidateTests += found;
        for (size_t k = 0; k < found; ++k) {
            uint32_t lo = uint32_t(m_sorted[cand[k].first].id), hi = uint32_t(m_sorted[cand[k].second].id);
            if (hi < lo) std::swap(lo, hi);
            const Collider::Shape &a = m_shapes[lo], &c = m_shapes[hi];
            bool hit;
            if (a.circle && c.circle) { // the usual case, inline
                const Vec2 d = a.center - c.center;
                const float r = a.radius + c.radius;
                hit = dot(d, d) < r * r;
            } else {
                hit = shapesOverlap(a, c);
            }
            if (hit) m_newPairs.push_back(uint64_t(lo) << 32 | hi);
        }
    }
    m_pairVisits = visits;
}

// Sorts the pairs by (lower id, higher id): two stable counting passes over the ids, by the higher id and
// then by the lower, or a plain sort when the pairs are few.
void ContactWorld::sortPairs() {
    const size_t n = m_colliders.size();
    // A few pairs among many ids (a quiet field, a pool's parked objects) are cheaper to sort directly.
    if (m_newPairs.size() * 8 < n) {
        std::sort(m_newPairs.begin(), m_newPairs.end());
        return;
    }
    m_sortScratch.resize(m_newPairs.size());
    for (int shift : {0, 32}) {
        m_idCount.assign(n + 1, 0);
        for (uint64_t p : m_newPairs) ++m_idCount[((p >> shift) & 0xffffffffu) + 1];
        for (size_t i = 0; i < n; ++i) m_idCount[i + 1] += m_idCount[i];
        for (uint64_t p : m_newPairs) m_sortScratch[m_idCount[(p >> shift) & 0xffffffffu]++] = p;
        m_newPairs.swap(m_sortScratch);
    }
}

} // namespace engine
