#include "engine/core/Node.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <algorithm>

namespace engine {

Node::Node(std::string name) : m_name(std::move(name)) {}

Node::~Node() {
    m_children.clear();
    m_components.clear();
}

Node* Node::create(std::string name, Node* parent) {
    std::unique_ptr<Node> owned(new Node(std::move(name)));
    Node* n = owned.get();
    World& w = world();
    if (parent) {
        n->m_parent = parent;
        n->m_activeInHierarchy = parent->m_activeInHierarchy;
        n->m_pendingDestroy = parent->isPendingDestroy();
        parent->m_children.push_back(std::move(owned));
    } else {
        w.m_roots.push_back(std::move(owned));
    }
    return n;
}

Behaviour* Node::attach(std::unique_ptr<Behaviour> behaviour) {
    Behaviour* b = behaviour.get();
    b->m_node = this;
    b->m_activeAndEnabled = false;
    b->m_pendingDestroy = isPendingDestroy();
    m_components.push_back(std::move(behaviour));
    world().registerBehaviour(b);
    b->refreshActive();
    return b;
}

void Node::setActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    updateActiveInHierarchy(active && (!m_parent || m_parent->m_activeInHierarchy));
}

void Node::updateActiveInHierarchy(bool active) {
    if (m_activeInHierarchy == active) return;
    m_activeInHierarchy = active;
    // Hooks may change the tree; walk snapshots through handles.
    if (!m_components.empty()) {
        std::vector<Handle<Behaviour>> comps;
        comps.reserve(m_components.size());
        for (const auto& c : m_components) comps.emplace_back(c.get());
        for (const auto& h : comps)
            if (Behaviour* b = h.get(); b && b->m_node == this) b->refreshActive();
    }
    if (!m_children.empty()) {
        std::vector<Handle<Node>> kids;
        kids.reserve(m_children.size());
        for (const auto& c : m_children) kids.emplace_back(c.get());
        for (const auto& h : kids)
            if (Node* k = h.get(); k && k->m_parent == this)
                k->updateActiveInHierarchy(m_activeInHierarchy && k->m_activeSelf);
    }
}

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
    World& w = world();
    const Vec3 worldPos = position();
    const Quat oldParentRot = m_parent ? m_parent->rotation() : Quat{};
    const Vec3 oldParentScale = m_parent ? m_parent->lossyScale() : Vec3{1, 1, 1};
    auto& from = m_parent ? m_parent->m_children : w.m_roots;
    auto it = std::find_if(from.begin(), from.end(),
                           [this](const std::unique_ptr<Node>& c) { return c.get() == this; });
    std::unique_ptr<Node> self = std::move(*it);
    from.erase(it);
    m_parent = parent;
    (parent ? parent->m_children : w.m_roots).push_back(std::move(self));
    if (worldPositionStays) {
        setPosition(worldPos);
        const Quat newParentRot = parent ? parent->rotation() : Quat{};
        const Vec3 newParentScale = parent ? parent->lossyScale() : Vec3{1, 1, 1};
        auto same = [](Quat a, Quat b) {
            const float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
            return d > 0.999999f;
        };
        // Only touch rotation and scale when the parents differ, so Euler angles stay as set.
        if (!same(oldParentRot, newParentRot))
            setLocalRotation(newParentRot.inverse() * oldParentRot * localRotation());
        if (!(oldParentScale == newParentScale)) {
            auto div = [](float a, float b) { return b != 0 ? a / b : a; };
            m_localScale = {div(m_localScale.x * oldParentScale.x, newParentScale.x),
                            div(m_localScale.y * oldParentScale.y, newParentScale.y),
                            div(m_localScale.z * oldParentScale.z, newParentScale.z)};
        }
    }
    updateActiveInHierarchy(m_activeSelf && (!parent || parent->m_activeInHierarchy));
    return true;
}

size_t Node::siblingIndex() const {
    const auto& list = m_parent ? m_parent->m_children : world().m_roots;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return i;
    return 0;
}

void Node::setSiblingIndex(size_t index) {
    auto& list = m_parent ? m_parent->m_children : world().m_roots;
    const size_t from = siblingIndex();
    index = std::min(index, list.size() - 1);
    if (from == index) return;
    std::unique_ptr<Node> self = std::move(list[from]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
}

Node* Node::findChild(std::string_view name) const {
    for (const auto& c : m_children)
        if (c->m_name == name) return c.get();
    return nullptr;
}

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
    if (!includeInactive && !m_activeInHierarchy) return nullptr;
    if (m_name == name) return this;
    for (const auto& c : m_children)
        if (Node* n = c->findInDescendants(name, includeInactive)) return n;
    return nullptr;
}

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
    return Mat4::trs(m_localPosition, localRotation(), m_localScale);
}

Mat4 Node::worldMatrix() const {
    return m_parent ? m_parent->worldMatrix() * localMatrix() : localMatrix();
}

Vec3 Node::position() const {
    return m_parent ? m_parent->worldMatrix().transformPoint(m_localPosition) : m_localPosition;
}

void Node::setPosition(Vec3 world) {
    m_localPosition = m_parent ? m_parent->worldMatrix().inverseAffine().transformPoint(world) : world;
}

Quat Node::rotation() const {
    return m_parent ? m_parent->rotation() * localRotation() : localRotation();
}

void Node::setRotation(Quat world) {
    setLocalRotation(m_parent ? m_parent->rotation().inverse() * world : world);
}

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

void Node::setRight(Vec3 dir) {
    if (dir.x == 0 && dir.y == 0) return;
    const float angle = std::atan2(dir.y, dir.x) * kRadToDeg;
    if (!m_parent) {
        m_localEuler = {0, 0, angle};
        return;
    }
    setRotation(Quat::fromEuler({0, 0, angle}));
}

} // namespace engine
