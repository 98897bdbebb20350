#include "engine/core/Node.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

namespace engine {

Node::Node(std::string name) : m_name(std::move(name)) {}

Node::~Node() {
    // Children are destroyed while this node's own components still exist.
    m_children.clear();
    m_components.clear();
}

Node* Node::create(std::string name, Node* parent) {
    std::unique_ptr<Node> owned(new Node(std::move(name)));
    Node* n = owned.get();
    if (parent) {
        n->m_parent = parent;
        n->m_activeInHierarchy = parent->m_activeInHierarchy;
        n->m_pendingDestroy = parent->isPendingDestroy();
    }
    // The parent has to be set by now, since siblingList() uses it to choose between the parent's
    // children and the world's roots.
    append(n->siblingList(), n->siblingHoles(), std::move(owned));
    return n;
}

// --- sibling lists ---

std::vector<std::unique_ptr<Node>>& Node::siblingList() const {
    return m_parent ? m_parent->m_children : world().m_roots;
}

uint32_t& Node::siblingHoles() const {
    return m_parent ? m_parent->m_childHoles : world().m_rootHoles;
}

// Closes the gaps and keeps the order: [A, empty, B] becomes [A, B] and B's index goes from 2 to
// 1. The index is written before the move, because list[i] is empty afterwards.
void Node::compact(std::vector<std::unique_ptr<Node>>& list, uint32_t& holes) {
    if (holes == 0) return;
    size_t out = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i]) continue;
        list[i]->m_siblingIndex = uint32_t(out);
        if (out != i) list[out] = std::move(list[i]);
        ++out;
    }
    list.resize(out);
    holes = 0;
}

void Node::append(std::vector<std::unique_ptr<Node>>& list, uint32_t& holes, std::unique_ptr<Node> node) {
    // Compacts only when more than half the slots are empty, so the cost is spread over many
    // removals: of 40 slots, 20 holes are left alone and 21 are closed.
    if (holes > 16 && size_t(holes) * 2 > list.size()) compact(list, holes);
    node->m_siblingIndex = uint32_t(list.size());
    list.push_back(std::move(node));
}

// Hands ownership to the caller and leaves an empty slot, so the siblings' indexes stay valid. It
// must run before m_parent changes, or it would search the wrong list.
std::unique_ptr<Node> Node::detach() {
    auto& list = siblingList();
    size_t at = m_siblingIndex;
    if (at >= list.size() || list[at].get() != this) { // never expected; found the slow way
        at = list.size();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == this) at = i;
        if (at == list.size()) return nullptr;
    }
    std::unique_ptr<Node> self = std::move(list[at]);
    ++siblingHoles();
    return self;
}

Behaviour* Node::attach(std::unique_ptr<Behaviour> behaviour) {
    Behaviour* b = behaviour.get();
    b->m_node = this;
    b->m_activeAndEnabled = false;
    b->m_pendingDestroy = isPendingDestroy();
    m_components.push_back(std::move(behaviour));
    ++m_componentsVersion;
    world().registerBehaviour(b);
    // Comes last, when the behaviour is owned, registered and knows its node, because hooks may
    // run from here.
    b->refreshActive();
    return b;
}

void Node::setActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    // Under an inactive parent this passes false, so only m_activeSelf changes and the node comes
    // on later with its parent.
    updateActiveInHierarchy(active && (!m_parent || m_parent->m_activeInHierarchy));
}

// Stops where the state is already right, since the nodes below depend on nothing else above them.
// Nested calls push their snapshots above this one's and shrink the stack back to their own base,
// so entries are reached by index, as the stack may grow and move meanwhile.
void Node::updateActiveInHierarchy(bool active) {
    if (m_activeInHierarchy == active) return;
    m_activeInHierarchy = active;
    // Hooks may change the tree; walk snapshots through handles (on the world's shared scratch stacks).
    World& w = world();
    if (!m_components.empty()) {
        auto& comps = w.m_scratchBehaviours;
        const size_t base = comps.size();
        for (const auto& c : m_components) comps.emplace_back(c.get());
        const size_t end = comps.size();
        for (size_t i = base; i < end; ++i)
            if (Behaviour* b = comps[i].get(); b && b->m_node == this) b->refreshActive();
        comps.resize(base);
    }
    if (!m_children.empty()) {
        auto& kids = w.m_scratchNodes;
        const size_t base = kids.size();
        for (const auto& c : m_children)
            if (c) kids.emplace_back(c.get());
        const size_t end = kids.size();
        for (size_t i = base; i < end; ++i)
            if (Node* k = kids[i].get(); k && k->m_parent == this)
                k->updateActiveInHierarchy(m_activeInHierarchy && k->m_activeSelf);
        kids.resize(base);
    }
}

// A node counts as a child of itself, which is how setParent() refuses to put a node under itself.
bool Node::isChildOf(const Node* ancestor) const {
    for (const Node* n = this; n; n = n->m_parent)
        if (n == ancestor) return true;
    return false;
}

bool Node::setParent(Node* parent, bool worldPositionStays) {
    if (parent == m_parent) return true;
    if (parent && parent->isChildOf(this)) {
        logError("node \"" + m_name + "\" cannot become a child of itself or of its own descendant");
        return false;
    }
    // The old world pose only when it is to be kept: a pooled object moved under a new parent with its
    // local pose as it is needs none of it.
    Vec3 worldPos{}, oldParentScale{1, 1, 1};
    Quat oldParentRot{};
    if (worldPositionStays) {
        worldPos = position();
        if (m_parent) {
            oldParentRot = m_parent->rotation();
            oldParentScale = m_parent->lossyScale();
        }
    }
    pathsChangedAbove(m_parent);
    // The node leaves the old list while m_parent still names the old parent, and joins the new
    // list once it is changed.
    std::unique_ptr<Node> self = detach();
    m_parent = parent;
    append(siblingList(), siblingHoles(), std::move(self));
    pathsChangedAbove(m_parent);
    transformChanged();
    if (worldPositionStays) {
        // A node's world position depends on its parent and local position only, so the rotation
        // and scale set below do not disturb it.
        setPosition(worldPos);
        const Quat newParentRot = parent ? parent->rotation() : Quat{};
        const Vec3 newParentScale = parent ? parent->lossyScale() : Vec3{1, 1, 1};
        auto same = [](Quat a, Quat b) {
            // q and -q are the same rotation, hence the absolute value. The limit treats turns of
            // less than about 0.16 degrees as equal.
            const float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
            return d > 0.999999f;
        };
        // Only touch rotation and scale when the parents differ, so Euler angles stay as set.
        if (!same(oldParentRot, newParentRot))
            setLocalRotation(newParentRot.inverse() * oldParentRot * localRotation());
        if (!(oldParentScale == newParentScale)) {
            // Local scale 3 under an old parent of 2 and a new one of 4 becomes 1.5. A zero parent
            // scale cannot be divided out, so the product is kept.
            auto div = [](float a, float b) { return b != 0 ? a / b : a; };
            setLocalScale(Vec3{div(m_localScale.x * oldParentScale.x, newParentScale.x),
                               div(m_localScale.y * oldParentScale.y, newParentScale.y),
                               div(m_localScale.z * oldParentScale.z, newParentScale.z)});
        }
    }
    // Done last so that hooks run from here see the node in its new place and pose.
    updateActiveInHierarchy(m_activeSelf && (!parent || parent->m_activeInHierarchy));
    return true;
}

size_t Node::siblingIndex() const {
    // Empty slots would be counted in the stored index, so they are closed first.
    compact(siblingList(), siblingHoles());
    return m_siblingIndex;
}

void Node::setSiblingIndex(size_t index) {
    auto& list = siblingList();
    const size_t from = siblingIndex(); // compacts
    index = std::min(index, list.size() - 1);
    if (from == index) return;
    pathsChangedAbove(m_parent);
    // Moved out first, so that erase() removes an empty pointer and does not destroy the node.
    std::unique_ptr<Node> self = std::move(list[from]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
    // Only the nodes between the two places shift: moving B from 1 to 3 in [A, B, C, D] gives [A,
    // C, D, B] and renumbers 1 to 3.
    for (size_t i = std::min(from, index); i <= std::max(from, index); ++i)
        list[i]->m_siblingIndex = uint32_t(i);
}

Node* Node::findChild(std::string_view name) const {
    for (const auto& c : m_children)
        if (c && c->m_name == name) return c.get();
    return nullptr;
}

// Walks one name at a time and skips empty parts, so "a//b" equals "a/b". The first child with a
// matching name is taken with no way back to a later namesake. An empty path gives null.
Node* Node::find(std::string_view path) const {
    const Node* at = this;
    size_t start = 0;
    while (at && start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (!part.empty()) at = at->findChild(part);
        start = end + 1;
    }
    return at == this ? nullptr : const_cast<Node*>(at);
}

Node* Node::findInDescendants(std::string_view name, bool includeInactive) {
    // Drops the whole subtree, as nothing below an inactive node is active in the hierarchy.
    if (!includeInactive && !m_activeInHierarchy) return nullptr;
    if (m_name == name) return this;
    for (const auto& c : m_children)
        if (c)
            if (Node* n = c->findInDescendants(name, includeInactive)) return n;
    return nullptr;
}

// A slash makes it a path from a root, which also finds inactive nodes; a plain name searches
// active nodes only, depth first. Where several roots share a name, each is tried until the rest
// of the path is found.
Node* findNode(std::string_view nameOrPath) {
    const auto& roots = world().roots();
    if (nameOrPath.find('/') != std::string_view::npos) {
        while (!nameOrPath.empty() && nameOrPath.front() == '/') nameOrPath.remove_prefix(1);
        const size_t slash = nameOrPath.find('/');
        std::string_view rootName = nameOrPath.substr(0, slash);
        std::string_view rest =
            slash == std::string_view::npos ? std::string_view{} : nameOrPath.substr(slash + 1);
        for (const auto& r : roots) {
            if (r->name() != rootName) continue;
            if (rest.empty()) return r.get();
            if (Node* n = r->find(rest)) return n;
        }
        return nullptr;
    }
    for (const auto& r : roots)
        if (Node* n = r->findInDescendants(nameOrPath, false)) return n;
    return nullptr;
}

// --- transform ---

Mat4 Node::localMatrix() const {
    const Vec3 e = m_localEuler;
    if (e.x != 0 || e.y != 0) return Mat4::trs(m_localPosition, localRotation(), m_localScale);
    // The usual 2D case, turned about z only (or not at all): no quaternion, no trigonometry when unturned.
    float c = 1, s = 0;
    if (e.z != 0) {
        c = std::cos(e.z * kDegToRad);
        s = std::sin(e.z * kDegToRad);
    }
    // Starts as the identity, so only the entries that can differ are written. A turn of 90 with
    // scale (2, 3) sends x to (0, 2) and y to (-3, 0).
    Mat4 m;
    m.m[0] = c * m_localScale.x;
    m.m[1] = s * m_localScale.x;
    m.m[4] = -s * m_localScale.y;
    m.m[5] = c * m_localScale.y;
    m.m[10] = m_localScale.z;
    m.m[12] = m_localPosition.x;
    m.m[13] = m_localPosition.y;
    m.m[14] = m_localPosition.z;
    return m;
}

void Node::markWorldDirty() {
    m_worldDirty = true;
    // A dirty child is skipped with its subtree, which relies on everything below a dirty node
    // being dirty already.
    for (const auto& c : m_children)
        if (c && !c->m_worldDirty) c->markWorldDirty();
}

// Flattened: the local matrix is made in place, for the thousands of rig parts a frame makes again.
[[gnu::flatten]] const Mat4& Node::refreshWorldMatrix() const {
    // The parent's kept matrix is read where it lies, not copied out first.
    m_world = m_parent ? m_parent->worldMatrix() * localMatrix() : localMatrix();
    m_worldDirty = false;
    return m_world;
}

Vec3 Node::position() const {
    return m_parent ? m_parent->worldMatrix().transformPoint(m_localPosition) : m_localPosition;
}

void Node::setPosition(Vec3 world) {
    // Under a parent that cannot be inverted the inverse is the identity, so the world position is
    // stored as the local one.
    setLocalPosition(m_parent ? m_parent->worldMatrix().inverseAffine().transformPoint(world) : world);
}

Quat Node::rotation() const {
    return m_parent ? m_parent->rotation() * localRotation() : localRotation();
}

void Node::setRotation(Quat world) {
    setLocalRotation(m_parent ? m_parent->rotation().inverse() * world : world);
}

// Multiplies axis by axis and ignores rotation, so a parent of (2, 1, 1) gives (2, 1, 1) even for
// a child turned by 90 degrees.
Vec3 Node::lossyScale() const {
    if (!m_parent) return m_localScale;
    const Vec3 p = m_parent->lossyScale();
    return {p.x * m_localScale.x, p.y * m_localScale.y, p.z * m_localScale.z};
}

Vec3 Node::right() const {
    return rotation().rotate({1, 0, 0});
}

Vec3 Node::up() const {
    return rotation().rotate({0, 1, 0});
}

// Turns about z only and ignores dir.z: (0, 1, 0) gives 90 degrees. With x and y both zero there
// is no angle, so the rotation stays.
void Node::setRight(Vec3 dir) {
    if (dir.x == 0 && dir.y == 0) return;
    const float angle = std::atan2(dir.y, dir.x) * kRadToDeg;
    if (!m_parent) {
        setLocalEulerAngles({0, 0, angle});
        return;
    }
    setRotation(Quat::fromEuler({0, 0, angle}));
}

} // namespace engine
