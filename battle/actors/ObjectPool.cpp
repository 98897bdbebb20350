/*
 * Keeps ready-made instances per template name and moves each between an idle and an in-use list.
 * createPool registers the name in all the maps and fills the idle list, spawnEntry takes the
 * oldest entry, places it and marks it in use, and recycleNode checks an object and sends it back
 * through recycleEntry. The lists are threaded through the entries themselves, so an entry is in
 * one list at most. Entries also hold pointers into the pool's maps, so forgetPool has to cut them
 * loose before a map entry goes away.
 */
#include "battle/actors/ObjectPool.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/layout/Layout.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Widgets.h"

namespace {

// A world position; parkedLocal converts it into the holder's coordinates.
constexpr engine::Vec3 kParkedPosition{1000, 1000, 0};

} // namespace

// --- PoolList ---

void ObjectPool::PoolList::pushBack(PoolObject* e) {
    // Leaving the old list first keeps an entry in one list at a time, since there is a single
    // pair of neighbour links.
    if (e->m_list) e->m_list->remove(e);
    e->m_list = this;
    e->m_prev = m_tail;
    e->m_next = nullptr;
    if (m_tail)
        m_tail->m_next = e;
    else
        m_head = e;
    m_tail = e;
    ++m_count;
}

void ObjectPool::PoolList::remove(PoolObject* e) {
    // An entry of another list, or none, is ignored; unlinking it here would spoil this list's
    // ends and count.
    if (!contains(e)) return;
    if (e->m_prev)
        e->m_prev->m_next = e->m_next;
    else
        m_head = e->m_next;
    if (e->m_next)
        e->m_next->m_prev = e->m_prev;
    else
        m_tail = e->m_prev;
    e->m_prev = e->m_next = nullptr;
    e->m_list = nullptr;
    --m_count;
}

ObjectPool::PoolObject* ObjectPool::PoolList::popFront() {
    PoolObject* e = m_head;
    if (e) remove(e);
    return e;
}

// Clears each entry's m_list, so an entry that outlives the list does not reach back into it from
// its own onDestroy.
void ObjectPool::PoolList::detachAll() {
    while (m_head) remove(m_head);
}

// --- PoolObject ---

void ObjectPool::PoolObject::addTween(engine::TweenHandle tween) {
    // Finished tweens are dropped on each add, so the vector does not grow without bound during a
    // long use.
    std::erase_if(m_tweens, [](const engine::TweenHandle& t) { return !t.isActive(); });
    m_tweens.push_back(tween);
}

// Takes the entry out of its list, so spawnEntry cannot be handed a destroyed object.
void ObjectPool::PoolObject::onDestroy() {
    if (m_list) m_list->remove(this);
}

// --- ObjectPool ---

void ObjectPool::onDestroy() {
    // forgetPool unlinks the front entry, which is what ends the while loop. Entries can outlive
    // the pool under other parents, so their pointers into its maps are cleared here.
    for (auto* dict : {&m_currentNotUsingPoolDictionary, &m_currentUsingPoolDictionary})
        for (auto& [name, list] : *dict)
            while (PoolObject* e = list.front()) forgetPool(e);
    // Reaches entries that are in neither list at this moment.
    for (auto& [name, all] : m_totalObjectPoolDictionary)
        for (auto& h : all)
            if (PoolObject* e = h.get()) forgetPool(e);
}

// Makes the holder on first need, and again if the kept one is gone or about to be destroyed.
// Being inactive, it keeps everything parked below it switched off.
engine::Node* ObjectPool::holder(bool dynamic) {
    engine::Handle<engine::Node>& kept = dynamic ? m_cachedObjectRecycleTargetTransformForDynamicCreatedObject
                                                 : m_cachedObjectRecycleTargetTransform;
    if (engine::Node* n = kept.get(); n && !n->isPendingDestroy()) return n;
    engine::Node* n =
        engine::Node::create(dynamic ? "PoolParentForDynamicCreatedObject" : "PoolParent", node());
    n->setActive(false);
    kept = n;
    return n;
}

ObjectPool::PoolObject* ObjectPool::makeEntry(const std::string& poolName, bool isDynamic,
                                              engine::Node* parkHolder) {
    // The name must already be in the template, cast and both list maps; the lookups here are not
    // checked.
    const Prefab& prefab = m_prefabDictionary.find(poolName)->second;
    std::string error;
    // Made under the parked holder, so nothing wakes until it is handed out.
    engine::Node* n = prefab.layout->instantiate(parkHolder, nullptr, error);
    if (!n) {
        engine::logError("pool \"" + poolName + "\": " + error);
        return nullptr;
    }
    n->setName(poolName);
    n->setPosition(kParkedPosition);
    PoolObject* e = n->addComponent<PoolObject>();
    const ElementType& element = m_casts.find(poolName)->second;
    e->cachedObject = element.cast(n);
    e->m_elementType = &element.type;
    e->isDynamicPoolObject = isDynamic;
    auto idle = m_currentNotUsingPoolDictionary.find(poolName);
    // Pointers to a std::map's keys and values stay valid while other pools are added, and until
    // their own element is erased.
    e->m_poolName = &idle->first;
    e->m_homeIdle = &idle->second;
    e->m_homeUsing = &m_currentUsingPoolDictionary.find(poolName)->second;
    // Recorded before the first use, so these are the template's colours and not those left by a
    // fade.
    for (engine::SpriteRenderer* r : n->getComponentsInChildren<engine::SpriteRenderer>(true))
        e->m_spriteColors.push_back({r, r->color});
    for (engine::Graphic* g : n->getComponentsInChildren<engine::Graphic>(true))
        e->m_graphicColors.push_back({g, g->color()});
    return e;
}

void ObjectPool::createPool(const Prefab& baseObject, int poolCount, bool isDynamicPool, CastFn cast) {
    if (!baseObject) return;
    const std::string& name = baseObject.name;
    // For a name that already exists the first template and element type stay, and the call just
    // adds more entries of them.
    m_prefabDictionary.try_emplace(name, baseObject);
    m_casts.try_emplace(name, cast);
    if (isDynamicPool) m_totalDynamicCreatedPoolNameList.push_back(name);
    engine::Node* parkHolder = holder(isDynamicPool);
    auto& all = m_totalObjectPoolDictionary[name];
    auto& idle = m_currentNotUsingPoolDictionary[name];
    // Creates the empty in-use list, which makeEntry looks up without a check.
    m_currentUsingPoolDictionary[name];
    for (int i = 0; i < poolCount; ++i) {
        PoolObject* e = makeEntry(name, isDynamicPool, parkHolder);
        // A template that fails once is not tried again in this call; the pool stays registered
        // with the entries made so far.
        if (!e) return;
        all.push_back(e);
        idle.pushBack(e);
    }
}

ObjectPool::PoolObject* ObjectPool::spawnEntry(std::string_view poolName, engine::Vec3 localPosition,
                                               engine::Vec3 localRotation, engine::Vec3 localScale,
                                               engine::Node* parent) {
    auto idleIt = m_currentNotUsingPoolDictionary.find(poolName);
    if (idleIt == m_currentNotUsingPoolDictionary.end()) return nullptr;
    // Takes the oldest idle entry. One made because the list ran dry is not recorded in
    // m_totalObjectPoolDictionary and counts as non-dynamic, even in a dynamic pool.
    PoolObject* e = idleIt->second.popFront();
    // Entries whose node was destroyed by someone else have left the list already.
    if (!e) e = makeEntry(idleIt->first, false, holder(false));
    if (!e) return nullptr;
    engine::Node* n = e->node();
    // The parent is set first because the placement below is relative to it.
    n->setParent(parent, false);
    n->setLocalPosition(localPosition);
    n->setLocalEulerAngles(localRotation);
    n->setLocalScale(localScale);
    for (auto& [renderer, color] : e->m_spriteColors)
        if (engine::SpriteRenderer* r = renderer.get()) r->color = color;
    for (auto& [graphic, color] : e->m_graphicColors)
        if (engine::Graphic* g = graphic.get()) g->setColor(color);
    // Comes after placement and colours, so an entry whose own flag is off wakes with both in
    // place. recycleEntry does not clear that flag; parking relies on the inactive holder.
    if (!n->activeSelf()) n->setActive(true);
    // Until here a spawned entry is in neither list, so recycleNode would ignore it.
    e->m_homeUsing->pushBack(e);
    return e;
}

void ObjectPool::recycleEntry(PoolObject* e) {
    // Killed before parking, so that a tween from this use cannot move or recolour the object in
    // its next one.
    for (engine::TweenHandle& t : e->m_tweens) t.kill();
    e->m_tweens.clear();
    engine::Node* n = e->node();
    engine::Node* h = holder(e->isDynamicPoolObject);
    n->setParent(h, false);
    n->setLocalPosition(parkedLocal(h, e->isDynamicPoolObject));
    e->m_homeIdle->pushBack(e);
}

engine::Vec3 ObjectPool::parkedLocal(engine::Node* h, bool dynamic) {
    Parking& p = m_parking[dynamic ? 1 : 0];
    const engine::Mat4 world = h->worldMatrix();
    // The inverse is worked out again only when the holder's matrix has changed. For a holder at
    // (5, 0, 0) without rotation or scale, the parked position becomes (995, 1000, 0).
    if (!p.valid || std::memcmp(world.m, p.holderWorld.m, sizeof world.m) != 0) {
        p.holderWorld = world;
        p.local = world.inverseAffine().transformPoint(kParkedPosition);
        p.valid = true;
    }
    return p.local;
}

// Does nothing for an object that is not pooled, has been renamed, was cut loose or is already
// parked, so recycling twice is harmless. m_homeUsing can be followed once m_poolName is set,
// since forgetPool clears them together.
void ObjectPool::recycleNode(engine::Node* n) {
    if (!n) return;
    // The marker is the last component the pool added, so look from the back.
    PoolObject* e = nullptr;
    const auto& comps = n->components();
    for (auto it = comps.rbegin(); it != comps.rend() && !e; ++it) e = dynamic_cast<PoolObject*>(it->get());
    // The entry must be in use in the pool named like the object.
    if (!e || !e->m_poolName || *e->m_poolName != n->name() || !e->m_homeUsing->contains(e)) return;
    e->m_homeUsing->remove(e);
    recycleEntry(e);
}

void ObjectPool::Recycle(engine::Node* targetObject) {
    if (!targetObject) return;
    if (ObjectPool* pool = instance()) pool->recycleNode(targetObject);
}

void ObjectPool::Recycle(engine::Behaviour* targetObject) {
    if (!targetObject) return;
    if (ObjectPool* pool = instance()) pool->recycleNode(targetObject->node());
}

void ObjectPool::recycleWhere(const std::vector<std::string>& names, bool named) {
    // Gathered first, because recycling unlinks entries from the very lists being walked.
    std::vector<PoolObject*> gathered;
    for (auto& [name, list] : m_currentUsingPoolDictionary) {
        const bool listed = std::find(names.begin(), names.end(), name) != names.end();
        // With names {"A"}, named true keeps just pool A, and named false keeps every pool but A.
        // An empty list with named false therefore recycles all pools.
        if (listed != named) continue;
        for (PoolObject* e = list.front(); e; e = PoolList::next(e)) gathered.push_back(e);
    }
    for (PoolObject* e : gathered) recycleNode(e->node());
}

void ObjectPool::Clear(const std::vector<std::string>& ignoreObjectPoolNames) {
    if (ObjectPool* pool = instance()) pool->recycleWhere(ignoreObjectPoolNames, false);
}

void ObjectPool::ClearTargetPools(const std::vector<std::string>& targetObjectPoolNames) {
    if (ObjectPool* pool = instance()) pool->recycleWhere(targetObjectPoolNames, true);
}

void ObjectPool::forgetPool(PoolObject* e) {
    if (e->m_list) e->m_list->remove(e);
    e->m_poolName = nullptr;
    e->m_homeIdle = e->m_homeUsing = nullptr;
}

void ObjectPool::DestroyDynamicPools() {
    ObjectPool* pool = instance();
    if (!pool) return;
    for (const std::string& name : pool->m_totalDynamicCreatedPoolNameList) {
        for (auto* dict : {&pool->m_currentNotUsingPoolDictionary, &pool->m_currentUsingPoolDictionary}) {
            auto it = dict->find(name);
            // A name can be in the list twice when createPool ran twice for it; the second pass
            // finds nothing.
            if (it == dict->end()) continue;
            while (PoolObject* e = it->second.popFront()) {
                // Must come before the erase below, which frees the name and lists that the entry
                // points to.
                forgetPool(e);
                engine::destroy(e->node());
            }
            dict->erase(it);
        }
        if (auto it = pool->m_totalObjectPoolDictionary.find(name);
            it != pool->m_totalObjectPoolDictionary.end()) {
            // Catches recorded entries that were in neither list.
            for (auto& h : it->second)
                if (PoolObject* e = h.get()) {
                    forgetPool(e);
                    engine::destroy(e->node());
                }
            pool->m_totalObjectPoolDictionary.erase(it);
        }
        pool->m_prefabDictionary.erase(name);
        pool->m_casts.erase(name);
    }
    pool->m_totalDynamicCreatedPoolNameList.clear();
}

size_t ObjectPool::idleCount(std::string_view poolName) const {
    auto it = m_currentNotUsingPoolDictionary.find(poolName);
    return it == m_currentNotUsingPoolDictionary.end() ? 0 : it->second.size();
}

size_t ObjectPool::usingCount(std::string_view poolName) const {
    auto it = m_currentUsingPoolDictionary.find(poolName);
    return it == m_currentUsingPoolDictionary.end() ? 0 : it->second.size();
}

// Counts what createPool recorded, including entries destroyed since, but not those added by
// spawnEntry. A pool of 2 with 3 objects out reports 0 idle, 3 in use and 2 in total.
size_t ObjectPool::totalCount(std::string_view poolName) const {
    auto it = m_totalObjectPoolDictionary.find(poolName);
    return it == m_totalObjectPoolDictionary.end() ? 0 : it->second.size();
}

// True from createPool on, even if no entry could be made.
bool ObjectPool::hasPool(std::string_view poolName) const {
    return m_currentNotUsingPoolDictionary.count(poolName) != 0;
}
