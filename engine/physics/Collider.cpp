#include "engine/physics/Collider.h"

#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
const std::string kUntagged = "Untagged";

// The node's world transform in the screen plane: a cheap path for the usual case (rotation about z only),
// the full matrix otherwise.
struct Plane {
    float a, b, c, d, tx, ty;
};
Plane planeTransform(const Node* n) {
    Plane p{1, 0, 0, 1, 0, 0};
    for (const Node* cur = n; cur; cur = cur->parent()) {
        const Vec3 e = cur->localEulerAngles();
        if (e.x != 0 || e.y != 0) {
            const Mat4 m = n->worldMatrix();
            return {m.m[0], m.m[1], m.m[4], m.m[5], m.m[12], m.m[13]};
        }
        const Vec3 t = cur->localPosition(), s = cur->localScale();
        float cs = 1, sn = 0;
        if (e.z != 0) {
            cs = std::cos(e.z * kDegToRad);
            sn = std::sin(e.z * kDegToRad);
        }
        // local = T * R * S; p = local * p.
        const float la = cs * s.x, lb = sn * s.x, lc = -sn * s.y, ld = cs * s.y;
        p = {la * p.a + lc * p.b, lb * p.a + ld * p.b,         la * p.c + lc * p.d,
             lb * p.c + ld * p.d, la * p.tx + lc * p.ty + t.x, lb * p.tx + ld * p.ty + t.y};
    }
    return p;
}

float dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
float len(Vec2 a) {
    return std::sqrt(dot(a, a));
}

void boxBounds(Collider::Shape& s) {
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
// Sorts pair keys (low id << 32 | high id). With ids below 65536 (always, in practice) an LSD radix sort
// over the four bytes that are used; otherwise the library sort.
void sortPairs(std::vector<uint64_t>& keys, std::vector<uint64_t>& scratch, size_t idCount) {
    if (idCount > 65536 || keys.size() < 64) {
        std::sort(keys.begin(), keys.end());
        return;
    }
    scratch.resize(keys.size());
    for (int shift : {0, 8, 32, 40}) {
        uint32_t count[257] = {};
        for (uint64_t k : keys) ++count[((k >> shift) & 0xff) + 1];
        for (int b = 0; b < 256; ++b) count[b + 1] += count[b];
        for (uint64_t k : keys) scratch[count[(k >> shift) & 0xff]++] = k;
        keys.swap(scratch);
    }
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
    float sx = std::sqrt(m.a * m.a + m.b * m.b), sy = std::sqrt(m.c * m.c + m.d * m.d);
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
    }
    return id;
}

void ContactWorld::remove(int id) {
    m_colliders[size_t(id)] = nullptr;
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
    m_entries.clear();
    m_big.clear();
    // Shapes first; with no fixed cell size the grid takes twice the mean collider extent.
    double extent = 0;
    size_t live = 0;
    for (size_t i = 0; i < n; ++i) {
        Collider* c = m_colliders[i];
        if (!c) continue;
        c->computeShape(m_shapes[i]);
        const Collider::Shape& s = m_shapes[i];
        const float e = std::max(s.maxX - s.minX, s.maxY - s.minY);
        if (std::isfinite(e) && e < 8) {
            extent += e;
            ++live;
        }
    }
    float cell = m_cellSize;
    if (cell <= 0) cell = live ? std::clamp(float(2 * extent / double(live)), 0.05f, 8.0f) : 1.0f;
    m_lastCellSize = cell;
    const float inv = 1.0f / cell;
    for (size_t i = 0; i < n; ++i) {
        if (!m_colliders[i]) continue;
        const Collider::Shape& s = m_shapes[i];
        if (!std::isfinite(s.minX + s.minY + s.maxX + s.maxY)) continue;
        int x0 = int(std::floor(s.minX * inv)), x1 = int(std::floor(s.maxX * inv));
        int y0 = int(std::floor(s.minY * inv)), y1 = int(std::floor(s.maxY * inv));
        // A huge collider (a long wall) would fill too many cells: it is tested against everything instead.
        if ((int64_t(x1) - x0 + 1) * (int64_t(y1) - y0 + 1) > 256) {
            m_big.push_back(int(i));
            continue;
        }
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                m_entries.push_back({0, x, y, int(i), x0, y0, s.minX, s.minY, s.maxX, s.maxY});
    }
    // Counting sort of the entries into hash buckets.
    size_t buckets = 64;
    while (buckets < m_entries.size() * 2) buckets <<= 1;
    m_bucketStart.assign(buckets + 1, 0);
    for (Entry& e : m_entries) {
        uint32_t h = (uint32_t(e.cellX) * 0x9e3779b1u) ^ (uint32_t(e.cellY) * 0x85ebca77u);
        h ^= h >> 15;
        e.bucket = h & uint32_t(buckets - 1);
        ++m_bucketStart[e.bucket + 1];
    }
    for (size_t b = 0; b < buckets; ++b) m_bucketStart[b + 1] += m_bucketStart[b];
    m_sorted.resize(m_entries.size());
    for (const Entry& e : m_entries) m_sorted[m_bucketStart[e.bucket]++] = e;
    // m_bucketStart[b] now holds the end of bucket b.
    m_newPairs.clear();
    m_candidateTests = 0;
    m_pairVisits = 0;
    size_t begin = 0;
    for (size_t b = 0; b < buckets; ++b) {
        const size_t end = m_bucketStart[b];
        m_pairVisits += (end - begin) * (end - begin - (end > begin ? 1 : 0)) / 2;
        for (size_t i = begin; i < end; ++i) {
            const Entry& ei = m_sorted[i];
            for (size_t j = i + 1; j < end; ++j) {
                const Entry& ej = m_sorted[j];
                // One well-predicted branch instead of several coin flips: same cell, the pair's first
                // common cell (so it is tested once), and overlapping bounds.
                const unsigned candidate = unsigned(ei.cellX == ej.cellX) & unsigned(ei.cellY == ej.cellY) &
                                           unsigned(ei.cellX == std::max(ei.minCellX, ej.minCellX)) &
                                           unsigned(ei.cellY == std::max(ei.minCellY, ej.minCellY)) &
                                           unsigned(ei.maxX >= ej.minX) & unsigned(ej.maxX >= ei.minX) &
                                           unsigned(ei.maxY >= ej.minY) & unsigned(ej.maxY >= ei.minY);
                if (!candidate) continue;
                ++m_candidateTests;
                const int ix = ei.id, jx = ej.id;
                if (!shapesOverlap(m_shapes[size_t(ix)], m_shapes[size_t(jx)])) continue;
                uint64_t lo = uint64_t(std::min(ix, jx)), hi = uint64_t(std::max(ix, jx));
                m_newPairs.push_back(lo << 32 | hi);
            }
        }
        begin = end;
    }
    for (size_t k = 0; k < m_big.size(); ++k) {
        const int bi = m_big[k];
        for (size_t j = 0; j < n; ++j) {
            if (!m_colliders[j] || int(j) == bi) continue;
            // Two big ones meet once: only from the earlier of them.
            if (std::find(m_big.begin(), m_big.begin() + long(k), int(j)) != m_big.begin() + long(k))
                continue;
            const Collider::Shape& a = m_shapes[size_t(bi)];
            const Collider::Shape& c = m_shapes[j];
            if (a.maxX < c.minX || c.maxX < a.minX || a.maxY < c.minY || c.maxY < a.minY) continue;
            ++m_candidateTests;
            if (!shapesOverlap(a, c)) continue;
            uint64_t lo = uint64_t(std::min(bi, int(j))), hi = uint64_t(std::max(bi, int(j)));
            m_newPairs.push_back(lo << 32 | hi);
        }
    }
    sortPairs(m_newPairs, m_sortScratch, n);
    m_begins.clear();
    std::set_difference(m_newPairs.begin(), m_newPairs.end(), m_pairs.begin(), m_pairs.end(),
                        std::back_inserter(m_begins));
    m_pairs.swap(m_newPairs);

    // Deliver: a callback may switch colliders off or destroy nodes, so check both ends each time.
    for (uint64_t p : m_begins) {
        Handle<Collider> a = m_colliders[p >> 32];
        Handle<Collider> b = m_colliders[p & 0xffffffffu];
        auto deliver = [](Handle<Collider>& mine, Handle<Collider>& other) {
            if (!mine || !other || !mine->isActiveAndEnabled() || !other->isActiveAndEnabled()) return;
            Node* owner = mine->node();
            for (size_t k = 0; k < owner->components().size(); ++k) {
                Behaviour* comp = owner->components()[k].get();
                auto* l = dynamic_cast<ContactListener*>(comp);
                if (!l || !comp->isActiveAndEnabled()) continue;
                l->onContactBegin(*mine, *other);
                if (!mine || !other) return;
            }
            if (mine->onContactBegin) mine->onContactBegin(*other);
        };
        deliver(a, b);
        deliver(b, a);
    }
}

} // namespace engine
