#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "base/Singleton.h"
#include "core/ObjectBase.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Tween.h"
#include "engine/render/Color.h"

namespace engine {
class Graphic;
class Layout;
class Node;
class SpriteRenderer;
} // namespace engine

// A template to instantiate: its name (the last part of its asset path) and its layout.
struct Prefab {
    std::string name;
    std::shared_ptr<const engine::Layout> layout;
    explicit operator bool() const { return layout != nullptr; }
};

// Reusable instances of the templates that appear in bursts (the basic missile and four hit and death
// effects). Idle entries wait under an inactive holder at (1000, 1000, 0) and are handed out oldest
// first; a pool grows when it runs dry and never shrinks. A pool's name is its template's name, every
// instance carries that name, and Recycle finds the pool by the object's name.
class ObjectPool : public Singleton<ObjectPool> {
public:
    class PoolList;

    // The marker on every pooled instance.
    class PoolObject : public ObjectBase {
    public:
        // What callers get: the node itself or the node's component of the pool's element type.
        engine::Object* cachedObject = nullptr;
        bool isDynamicPoolObject = false;

        // A tween that belongs to this use of the object: killed when the object goes back.
        void addTween(engine::TweenHandle tween);

        void onDestroy() override;

    private:
        friend class ObjectPool;
        friend class PoolList;
        // Where the entry is listed now (idle or in use), and its neighbours there.
        PoolList* m_list = nullptr;
        PoolObject* m_prev = nullptr;
        PoolObject* m_next = nullptr;
        // Its pool: the name and the two lists, found once when the entry is made.
        const std::string* m_poolName = nullptr;
        const std::type_index* m_elementType = nullptr;
        PoolList* m_homeIdle = nullptr;
        PoolList* m_homeUsing = nullptr;
        // Colours as made, put back on every spawn.
        std::vector<std::pair<engine::Handle<engine::SpriteRenderer>, engine::Color>> m_spriteColors;
        std::vector<std::pair<engine::Handle<engine::Graphic>, engine::Color>> m_graphicColors;
        std::vector<engine::TweenHandle> m_tweens;
    };

    // An ordered list of entries with O(1) append, removal and taking the oldest; allocates nothing.
    class PoolList {
    public:
        PoolList() = default;
        PoolList(const PoolList&) = delete;
        PoolList& operator=(const PoolList&) = delete;
        ~PoolList() { detachAll(); }
        size_t size() const { return m_count; }
        bool empty() const { return m_count == 0; }
        PoolObject* front() const { return m_head; }
        static PoolObject* next(const PoolObject* e) { return e->m_next; }
        bool contains(const PoolObject* e) const { return e && e->m_list == this; }
        void pushBack(PoolObject* e);
        void remove(PoolObject* e);
        PoolObject* popFront();
        void detachAll();

    private:
        PoolObject* m_head = nullptr;
        PoolObject* m_tail = nullptr;
        size_t m_count = 0;
    };

    // Holders of parked entries, made on first need under this service's node, inactive.
    engine::Handle<engine::Node> m_cachedObjectRecycleTargetTransform;
    engine::Handle<engine::Node> m_cachedObjectRecycleTargetTransformForDynamicCreatedObject;
    // Template per pool.
    std::map<std::string, Prefab, std::less<>> m_prefabDictionary;
    // Every entry CreatePool made, per pool.
    std::map<std::string, std::vector<engine::Handle<PoolObject>>, std::less<>> m_totalObjectPoolDictionary;
    std::map<std::string, PoolList, std::less<>> m_currentNotUsingPoolDictionary;
    std::map<std::string, PoolList, std::less<>> m_currentUsingPoolDictionary;
    std::vector<std::string> m_totalDynamicCreatedPoolNameList;

    void onDestroy() override;

    // poolCount more entries of baseObject (element type T: a component type, or engine::Node).
    template <class T> static void CreatePool(const Prefab& baseObject, int poolCount, bool isDynamicPool);

    // The oldest idle entry (a new one when none is idle) placed under parent (the scene root when null)
    // with the given local placement and switched on; none when the pool does not exist or the entry is
    // not a T.
    template <class T>
    static T* Spawn(std::string_view poolName, engine::Vec3 localPosition = {},
                    engine::Vec3 localRotation = {}, engine::Vec3 localScale = {1, 1, 1},
                    engine::Node* parent = nullptr);
    template <class T>
    static T* Spawn(std::string_view poolName, engine::Vec3 localPosition, engine::Node* parent) {
        return Spawn<T>(poolName, localPosition, {}, {1, 1, 1}, parent);
    }

    // Parks an object handed out by Spawn (the object or its node); anything not in use is ignored.
    static void Recycle(engine::Node* targetObject);
    static void Recycle(engine::Behaviour* targetObject);

    // Recycles every in-use entry of the pools not named in the list.
    static void Clear(const std::vector<std::string>& ignoreObjectPoolNames);
    // Recycles every in-use entry of the pools named in the list.
    static void ClearTargetPools(const std::vector<std::string>& targetObjectPoolNames);
    // Destroys every object of the dynamic pools and forgets those pools.
    static void DestroyDynamicPools();

    // Counts for one pool (0 when it does not exist).
    size_t idleCount(std::string_view poolName) const;
    size_t usingCount(std::string_view poolName) const;
    size_t totalCount(std::string_view poolName) const;
    bool hasPool(std::string_view poolName) const;

private:
    struct ElementType {
        engine::Object* (*cast)(engine::Node*);
        std::type_index type;
    };
    using CastFn = ElementType;
    template <class T> static engine::Object* castTo(engine::Node* n) {
        if constexpr (std::is_same_v<T, engine::Node>)
            return n;
        else
            return n->getComponent<T>();
    }
    void createPool(const Prefab& baseObject, int poolCount, bool isDynamicPool, CastFn cast);
    PoolObject* spawnEntry(std::string_view poolName, engine::Vec3 localPosition, engine::Vec3 localRotation,
                           engine::Vec3 localScale, engine::Node* parent);
    PoolObject* makeEntry(const std::string& poolName, bool isDynamic, engine::Node* holder);
    engine::Node* holder(bool dynamic);
    void recycleEntry(PoolObject* entry);
    void recycleNode(engine::Node* node);
    void recycleWhere(const std::vector<std::string>& names, bool named);
    // Cuts an entry loose from its pool (the pool or the entry is going away).
    static void forgetPool(PoolObject* e);

    // Element type of each pool.
    std::map<std::string, ElementType, std::less<>> m_casts;
    // Where parked entries go in their holder's own coordinates, kept while the holder stays put.
    struct Parking {
        engine::Mat4 holderWorld;
        engine::Vec3 local;
        bool valid = false;
    } m_parking[2];
    engine::Vec3 parkedLocal(engine::Node* holder, bool dynamic);
};

template <class T> void ObjectPool::CreatePool(const Prefab& baseObject, int poolCount, bool isDynamicPool) {
    if (ObjectPool* pool = instance())
        pool->createPool(baseObject, poolCount, isDynamicPool, {&castTo<T>, typeid(T)});
}

template <class T>
T* ObjectPool::Spawn(std::string_view poolName, engine::Vec3 localPosition, engine::Vec3 localRotation,
                     engine::Vec3 localScale, engine::Node* parent) {
    ObjectPool* pool = instance();
    if (!pool) return nullptr;
    PoolObject* e = pool->spawnEntry(poolName, localPosition, localRotation, localScale, parent);
    if (!e || !e->cachedObject) return nullptr;
    // The pool's own element type needs no search; any other type is checked.
    if (e->m_elementType && *e->m_elementType == typeid(T)) return static_cast<T*>(e->cachedObject);
    return dynamic_cast<T*>(e->cachedObject);
}

using PoolObject = ObjectPool::PoolObject;
