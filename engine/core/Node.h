#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Behaviour;

// A node of the scene graph: name, tag, active flag, parent and ordered children, a local transform
// and the behaviours (components) attached to it. Nodes are created by Node::create and owned by
// their parent (or by the world for roots); they die through engine::destroy at the end of the frame.
//
// Children keep the order they were added in (setSiblingIndex moves one). A node leaving its parent
// (destroyed or moved) takes O(1): it leaves a hole in the list that is squeezed out, order kept, the
// next time the list is read by index or grows past twice its live size.
class Node : public Object {
public:
    // A new active node under `parent` (a root when null), last among its siblings.
    static Node* create(std::string name, Node* parent = nullptr);
    ~Node() override;

    const std::string& name() const { return m_name; }
    void setName(std::string name) {
        m_name = std::move(name);
        pathsChangedAbove(m_parent);
    }
    // Counts renames, moves to another parent and sibling reorders of the nodes below this one: what a node
    // found by a path from here may depend on. Lookups by path can keep their answer while it is unchanged.
    uint64_t pathsVersion() const { return m_pathsVersion; }
    const std::string& tag() const { return m_tag; }
    void setTag(std::string tag) { m_tag = std::move(tag); }
    bool compareTag(std::string_view tag) const { return m_tag == tag; }

    bool activeSelf() const { return m_activeSelf; }
    // Active itself and every parent up to the root.
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    void setActive(bool active);

    // --- hierarchy ---
    Node* parent() const { return m_parent; }
    // Moves the node under `parent` (a root when null), last among its new siblings. With
    // worldPositionStays the world position, rotation and scale are kept. Refused (false) for its own
    // descendants.
    bool setParent(Node* parent, bool worldPositionStays = true);
    size_t childCount() const {
        compactChildren();
        return m_children.size();
    }
    Node* child(size_t index) const {
        compactChildren();
        return index < m_children.size() ? m_children[index].get() : nullptr;
    }
    Node* firstChild() const { return child(0); }
    size_t siblingIndex() const;
    void setSiblingIndex(size_t index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling() { setSiblingIndex(SIZE_MAX); }
    bool isChildOf(const Node* ancestor) const;
    // A direct child by name.
    Node* findChild(std::string_view name) const;
    // A descendant by a '/'-separated path of child names ("Panel/Title"), inactive ones included.
    Node* find(std::string_view path) const;
    // The first node with this name in this subtree (depth first, self included).
    Node* findInDescendants(std::string_view name, bool includeInactive = true);

    // --- transform ---
    Vec3 localPosition() const { return m_localPosition; }
    void setLocalPosition(Vec3 p) {
        m_localPosition = p;
        transformChanged();
    }
    void setLocalPosition(float x, float y, float z = 0) { setLocalPosition(Vec3{x, y, z}); }
    // Euler angles in degrees, read back exactly as they were set.
    Vec3 localEulerAngles() const { return m_localEuler; }
    void setLocalEulerAngles(Vec3 degrees) {
        m_localEuler = degrees;
        transformChanged();
    }
    Quat localRotation() const { return Quat::fromEuler(m_localEuler); }
    void setLocalRotation(Quat q) { setLocalEulerAngles(q.toEuler()); }
    Vec3 localScale() const { return m_localScale; }
    void setLocalScale(Vec3 s) {
        m_localScale = s;
        transformChanged();
    }
    void setLocalScale(float x, float y, float z = 1) { setLocalScale(Vec3{x, y, z}); }

    Mat4 localMatrix() const;
    // Parent's world matrix times the local one; kept until this node or a parent moves (the reference
    // reads the kept matrix: copy it to hold it across such a move and a later ask).
    const Mat4& worldMatrix() const { return m_worldDirty ? refreshWorldMatrix() : m_world; }
    // Starts loading the kept world matrix into the cache, for walks over thousands of nodes that read
    // it a few steps later.
    void prefetchWorldMatrix() const {
        __builtin_prefetch(&m_worldDirty);
        __builtin_prefetch(&m_localPosition);
        __builtin_prefetch(&m_world);
        __builtin_prefetch(&m_world.m[15]);
    }
    // The same for the active flags and getComponent's kept answers, for walks over crowds of UI nodes.
    void prefetchComponents() const {
        __builtin_prefetch(&m_activeInHierarchy);
        __builtin_prefetch(&m_lookups[0]);
        __builtin_prefetch(&m_lookupVersion);
    }
    // Once prefetchWorldMatrix's loads have arrived: when the kept matrix is stale, the parent's is needed
    // too.
    void prefetchParentWorldMatrix() const {
        if (m_worldDirty && m_parent) m_parent->prefetchWorldMatrix();
    }
    Vec3 position() const;
    void setPosition(Vec3 world);
    Quat rotation() const;
    void setRotation(Quat world);
    // World scale along the node's own axes (products of local scales; negative x stays negative).
    Vec3 lossyScale() const;
    // The node's x axis in world space; setting it turns the node about z so x points along `dir`.
    Vec3 right() const;
    void setRight(Vec3 dir);
    Vec3 up() const;

    // Makes room for this many components and children (for builders that know the sizes ahead).
    void reserve(size_t components, size_t children) {
        m_components.reserve(components);
        m_children.reserve(children);
    }

    // --- components ---
    const std::vector<std::unique_ptr<Behaviour>>& components() const { return m_components; }
    // Changes whenever a component is added or removed, so lists derived from the components (a
    // collider's contact listeners) know when to be made again.
    uint32_t componentsVersion() const { return m_componentsVersion; }
    // Creates a T on this node: awake() runs at once if the node is active, onEnable() follows,
    // start() comes before its first tick.
    template <class T, class... Args> T* addComponent(Args&&... args);
    template <class T> T* getComponent() const;
    template <class T> void getComponents(std::vector<T*>& out) const;
    // This node first, then its children depth first. Inactive nodes only with includeInactive.
    template <class T> T* getComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;

private:
    friend class World;
    friend class Behaviour;
    explicit Node(std::string name);
    Behaviour* attach(std::unique_ptr<Behaviour> behaviour);
    // The list this node sits in (its parent's children or the world's roots) and that list's hole count.
    std::vector<std::unique_ptr<Node>>& siblingList() const;
    uint32_t& siblingHoles() const;
    // Takes the node out of its list (leaving a hole) and hands over its ownership.
    std::unique_ptr<Node> detach();
    // Puts an owned node last in a list.
    static void append(std::vector<std::unique_ptr<Node>>& list, uint32_t& holes, std::unique_ptr<Node> node);
    // Squeezes the holes out of a list, order kept.
    static void compact(std::vector<std::unique_ptr<Node>>& list, uint32_t& holes);
    void compactChildren() const {
        compact(const_cast<Node*>(this)->m_children, const_cast<Node*>(this)->m_childHoles);
    }
    void updateActiveInHierarchy(bool active);
    // Marks the kept world matrix stale here and below. A stale node's children are all stale, so the
    // walk stops at the first one already marked.
    void transformChanged() {
        if (!m_worldDirty) markWorldDirty();
    }
    void markWorldDirty();
    const Mat4& refreshWorldMatrix() const;
    template <class T> void collect(std::vector<T*>& out, bool includeInactive) const;
    template <class T> T* findInChildren(bool includeInactive) const;

    // Counts a change to the paths below `from` in it and in every node above it.
    static void pathsChangedAbove(Node* from) {
        for (Node* n = from; n; n = n->m_parent) ++n->m_pathsVersion;
    }
    // What a tick's moves and a frame's drawing read of thousands of nodes lies first and close together:
    // marking a subtree as moved reads each child's list and flag, making a world matrix again reads the
    // flag, the parent, the local pose and the kept matrix. Each of those is then a cache line or two
    // instead of three or four lines spread over the node.
    mutable bool m_worldDirty = true;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
    uint32_t m_childHoles = 0;
    Node* m_parent = nullptr;
    std::vector<std::unique_ptr<Node>> m_children; // may hold nulls (holes), see above
    Vec3 m_localPosition{};
    Vec3 m_localEuler{};
    Vec3 m_localScale{1, 1, 1};
    uint32_t m_siblingIndex = 0; // where this node sits in its list
    mutable Mat4 m_world;
    uint64_t m_pathsVersion = 0;
    std::string m_name;
    std::string m_tag = "Untagged";
    std::vector<std::unique_ptr<Behaviour>> m_components;
    uint32_t m_componentsVersion = 0;
    // getComponent's kept answers (a per-type key and what it found), valid for m_lookupVersion.
    struct Lookup {
        const void* key = nullptr;
        void* found = nullptr;
    };
    static constexpr unsigned kLookups = 4;
    mutable Lookup m_lookups[kLookups];
    mutable uint32_t m_lookupVersion = ~0u;
    mutable unsigned m_nextLookup = 0;
};

// Marks a node (with its children and components) or one behaviour for destruction at the end of
// the tick; see World::destroy.
void destroy(Node* node);
void destroy(Behaviour* behaviour);

// The first active node with this name anywhere in the world; a name with '/' is a path from a root
// ("Canvas/HUD/Coins"), which also finds inactive nodes.
Node* findNode(std::string_view nameOrPath);

template <class T, class... Args> T* Node::addComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    attach(std::move(owned));
    return raw;
}

template <class T> T* Node::getComponent() const {
    // The last few answers are kept until the components change: a frame asks the same nodes for the
    // same kinds again and again, and each miss of a cast compares type names.
    static const char key = 0; // one per T
    if (m_lookupVersion != m_componentsVersion) {
        for (Lookup& l : m_lookups) l.key = nullptr;
        m_lookupVersion = m_componentsVersion;
    }
    for (const Lookup& l : m_lookups)
        if (l.key == &key) return static_cast<T*>(l.found);
    T* found = nullptr;
    for (const auto& c : m_components)
        if (T* t = dynamic_cast<T*>(c.get())) {
            found = t;
            break;
        }
    m_lookups[m_nextLookup++ % kLookups] = {&key, const_cast<void*>(static_cast<const void*>(found))};
    return found;
}

template <class T> void Node::getComponents(std::vector<T*>& out) const {
    for (const auto& c : m_components)
        if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
}

template <class T> T* Node::findInChildren(bool includeInactive) const {
    if (!includeInactive && !m_activeInHierarchy) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (const auto& ch : m_children)
        if (ch)
            if (T* t = ch->findInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T> T* Node::getComponentInChildren(bool includeInactive) const {
    return findInChildren<T>(includeInactive);
}

template <class T> void Node::collect(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !m_activeInHierarchy) return;
    getComponents<T>(out);
    for (const auto& ch : m_children)
        if (ch) ch->collect<T>(out, includeInactive);
}

template <class T> std::vector<T*> Node::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    collect<T>(out, includeInactive);
    return out;
}

} // namespace engine

#include "engine/core/Behaviour.h"
