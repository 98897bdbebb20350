/*
 * Plays timed sequences of steps, where a step reads its start value once and then writes a blend
 * of start and end. A handle carries only an id, which is looked up in a pool of sequences on use,
 * so a stale handle finds nothing. The manager advances the active sequences in creation order,
 * runs the callbacks of those that end, then sweeps the finished ones and returns their slots. A
 * kill only marks a sequence and drops its callback, so the active list keeps its shape until that
 * sweep.
 */
#include "engine/core/Tween.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Node.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Only the input is clamped. OutBack overshoots on purpose: at t = 0.5 it gives about 1.088, then
// comes back to 1.
float applyEase(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    constexpr float pi = 3.14159265358979323846f;
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2 - t);
    // The two halves meet at t = 0.5, where both formulas give 0.5.
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: {
        const float u = t - 1;
        return u * u * u + 1;
    }
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1;
    case Ease::InSine: return 1 - std::cos(t * pi / 2);
    case Ease::OutSine: return std::sin(t * pi / 2);
    case Ease::InOutSine: return -(std::cos(pi * t) - 1) / 2;
    case Ease::OutBack: {
        constexpr float c1 = 1.70158f, c3 = c1 + 1;
        const float u = t - 1;
        return 1 + c3 * u * u * u + c1 * u * u;
    }
    }
    return t;
}

// --- steps ---

namespace {
// Start and end of a step live together so capture and apply agree.
template <class V>
Tweener nodeStep(Node* node, float duration, std::function<V(Node*)> read,
                 std::function<void(Node*, V)> write, std::function<V(V, V, float)> mix, V to) {
    // Shared by both closures, so copies of the Tweener share one start value too.
    struct State {
        Handle<Node> node;
        V from{};
    };
    auto st = std::make_shared<State>();
    st->node = node;
    Tweener t;
    t.duration = duration;
    t.target = node;
    t.capture = [st, read] {
        if (Node* n = st->node.get()) st->from = read(n);
    };
    t.apply = [st, write, mix, to](float e) {
        if (Node* n = st->node.get()) write(n, mix(st->from, to, e));
    };
    return t;
}

Vec3 mix3(Vec3 a, Vec3 b, float t) {
    return {lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.z, b.z, t)};
}
float mix1(float a, float b, float t) {
    return lerp(a, b, t);
}
} // namespace

// The blend keeps z at its captured start value, so the 1 in the end value is not used.
Tweener scaleTo(Node* node, Vec2 scale, float duration) {
    return nodeStep<Vec3>(
        node, duration, [](Node* n) { return n->localScale(); }, [](Node* n, Vec3 v) { n->setLocalScale(v); },
        [](Vec3 a, Vec3 b, float t) {
            return Vec3{lerp(a.x, b.x, t), lerp(a.y, b.y, t), a.z};
        },
        Vec3{scale.x, scale.y, 1});
}

Tweener scaleTo(Node* node, float scale, float duration) {
    return scaleTo(node, Vec2{scale, scale}, duration);
}

Tweener moveLocalTo(Node* node, Vec3 position, float duration) {
    return nodeStep<Vec3>(
        node, duration, [](Node* n) { return n->localPosition(); },
        [](Node* n, Vec3 v) { n->setLocalPosition(v); }, mix3, position);
}

Tweener moveLocalXTo(Node* node, float x, float duration) {
    return nodeStep<float>(
        node, duration, [](Node* n) { return n->localPosition().x; },
        [](Node* n, float v) {
            // The position is read again for each write, so y and z keep what others set meanwhile
            // and an X step can run beside a Y step.
            Vec3 p = n->localPosition();
            p.x = v;
            n->setLocalPosition(p);
        },
        mix1, x);
}

Tweener moveLocalYTo(Node* node, float y, float duration) {
    return nodeStep<float>(
        node, duration, [](Node* n) { return n->localPosition().y; },
        [](Node* n, float v) {
            Vec3 p = n->localPosition();
            p.y = v;
            n->setLocalPosition(p);
        },
        mix1, y);
}

Tweener rotateLocalTo(Node* node, Vec3 eulerDegrees, float duration) {
    return nodeStep<Vec3>(
        node, duration, [](Node* n) { return n->localEulerAngles(); },
        [](Node* n, Vec3 v) { n->setLocalEulerAngles(v); }, mix3, eulerDegrees);
}

Tweener floatTo(Object* target, std::function<float()> get, std::function<void(float)> set, float to,
                float duration) {
    struct State {
        Handle<Object> target;
        bool guarded = false;
        float from = 0;
        // Tells a target that was null from the start, where the calls go through, from one that
        // has died since, where they stop.
        bool alive() const { return !guarded || target.get(); }
    };
    auto st = std::make_shared<State>();
    st->target = target;
    st->guarded = target != nullptr;
    Tweener t;
    t.duration = duration;
    t.target = target;
    t.capture = [st, get = std::move(get)] {
        if (st->alive()) st->from = get();
    };
    t.apply = [st, set = std::move(set), to](float e) {
        if (st->alive()) set(lerp(st->from, to, e));
    };
    return t;
}

// --- sequences ---

struct TweenManager::Sequence {
    struct Element {
        float start = 0;
        Tweener step;
        bool captured = false;
        // Progress last written; -1 lies outside 0..1, so the first evaluation after the capture
        // writes.
        float lastP = -1;
    };
    uint64_t id = 0; // generation << 32 | (slot + 1)
    uint32_t slot = 0;
    uint32_t generation = 0;
    std::vector<Element> elements;
    // Start of the step added last, which is where join puts its step.
    float lastStart = 0;
    // Latest end among the steps: the length of one pass, and where append puts its step.
    float end = 0;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    int loopsDone = 0;
    float time = 0; // into the current pass
    bool backwards = false;
    bool finished = false;
    std::function<void()> onComplete;

    // Back to a fresh sequence (the element storage is kept for the next one).
    void reset() {
        // The slot and generation are left alone, because create builds the next id from them.
        elements.clear();
        lastStart = end = 0;
        loops = 1;
        loopType = LoopType::Restart;
        loopsDone = 0;
        time = 0;
        backwards = false;
        finished = false;
        onComplete = nullptr;
    }

    bool animates(const Object* target) const {
        for (const Element& e : elements)
            if (e.step.target.get() == target) return true;
        return false;
    }

    void add(float start, Tweener step) {
        lastStart = start;
        // A short step inserted early does not shorten the pass: with end at 3, a 1 second step at
        // 0.5 leaves end at 3 but moves lastStart to 0.5.
        end = std::max(end, start + std::max(0.0f, step.duration));
        elements.push_back({start, std::move(step)});
    }

    // Sets every element to where it is at `local` seconds into the pass.
    void evaluate(float local) {
        auto one = [local](Element& e) {
            if (!e.captured) {
                // The start value is read when play first reaches the step, so an appended step
                // starts from where the one before it left the property. Later passes reuse that
                // value.
                if (local < e.start) return;
                if (e.step.capture) e.step.capture();
                e.captured = true;
            }
            // A step without length has nothing to divide by; it jumps from 0 to 1 at its start
            // time.
            const float d = e.step.duration;
            const float p =
                d > 0 ? std::clamp((local - e.start) / d, 0.0f, 1.0f) : (local >= e.start ? 1.0f : 0.0f);
            // Unchanged progress is not written again, so a step that has reached its end leaves
            // the property free for other writers.
            if (p == e.lastP) return;
            e.lastP = p;
            if (e.step.apply) e.step.apply(applyEase(e.step.ease, p));
        };
        // Later steps win on a shared property: forward in order, backward in reverse.
        if (!backwards) {
            for (size_t i = 0; i < elements.size(); ++i) one(elements[i]);
        } else {
            for (size_t i = elements.size(); i-- > 0;) one(elements[i]);
        }
    }

    // With end at 2 and time at 0.5, a backward pass stands at 1.5.
    float local() const { return backwards ? end - time : time; }

    // Plays `dt` seconds; returns true once the last loop is over.
    bool advance(float dt) {
        // An empty sequence, or one of zero-length steps at 0, is applied once and ends whatever
        // its loop count. With an end of 0 the loop below could spin forever.
        if (end <= 0) {
            evaluate(0);
            return true;
        }
        time += dt;
        // Each turn lands exactly on the end of a pass, so final values are not skipped, and
        // carries the rest over: with end at 1, time 0.75 and dt 0.5, the next pass begins at
        // 0.25.
        while (time >= end) {
            float over = time - end;
            time = end;
            evaluate(local());
            ++loopsDone;
            if (loops >= 0 && loopsDone >= loops) return true;
            if (loopType == LoopType::Yoyo) {
                backwards = !backwards;
            } else {
                // Back to the start values, in reverse so the first step's start wins.
                for (size_t i = elements.size(); i-- > 0;) {
                    Element& e = elements[i];
                    if (!e.captured) continue;
                    // Noted as written, so the evaluation below does not write the start value
                    // again for a step that has not begun.
                    e.lastP = 0;
                    if (e.step.apply) e.step.apply(applyEase(e.step.ease, 0));
                }
            }
            if (over > end * 64) over = std::fmod(over, end);
            time = over;
        }
        evaluate(local());
        return false;
    }
};

TweenManager::TweenManager() = default;
TweenManager::~TweenManager() = default;

TweenManager& tweens() {
    static TweenManager* m = new TweenManager(); // callbacks may run late; never destroyed
    return *m;
}

uint64_t TweenManager::create() {
    uint32_t slot;
    if (!m_freeSlots.empty()) {
        slot = m_freeSlots.back();
        m_freeSlots.pop_back();
    } else {
        slot = uint32_t(m_slots.size());
        // Sequences are held by pointer, so the entries in m_active stay valid when this vector
        // grows.
        m_slots.push_back(std::make_unique<Sequence>());
        m_slots.back()->slot = slot;
    }
    Sequence* s = m_slots[slot].get();
    s->reset();
    // Each use of a slot gets a new generation, so old handles no longer match. The second use of
    // slot 0 gives 2 << 32 | 1.
    s->id = uint64_t(++s->generation) << 32 | (uint64_t(slot) + 1);
    m_active.push_back(s);
    return s->id;
}

TweenManager::Sequence* TweenManager::find(uint64_t id) const {
    // The low half holds slot + 1 so that id 0 can mean no sequence. A low half of 0 wraps to a
    // huge number here and fails the range check.
    const uint64_t slot = (id & 0xffffffffu) - 1;
    if (id == 0 || slot >= m_slots.size()) return nullptr;
    Sequence* s = m_slots[size_t(slot)].get();
    return s->id == id && !s->finished ? s : nullptr;
}

void TweenManager::advance(float dt) {
    // Sequences created by callbacks wait for the next tick.
    const size_t n = m_active.size();
    for (size_t i = 0; i < n; ++i) {
        // The pointer is copied out by index because a callback may create sequences and so move
        // the storage of m_active.
        Sequence* s = m_active[i];
        if (s->finished) continue;
        if (s->advance(dt)) {
            // Set before the callback runs, so the sequence's own handle already reads as inactive
            // there and calls through it do nothing.
            s->finished = true;
            if (s->onComplete) {
                auto cb = std::move(s->onComplete);
                s->onComplete = nullptr;
                cb();
            }
        }
    }
    // Finished ones give their slots back (creation order of the rest kept).
    size_t out = 0;
    for (Sequence* s : m_active) {
        if (!s->finished) {
            m_active[out++] = s;
            continue;
        }
        // Lets go of the steps and whatever their closures hold now, not when the slot is next
        // used.
        s->reset();
        s->finished = true; // stays unfindable until the slot is taken again
        m_freeSlots.push_back(s->slot);
    }
    m_active.resize(out);
}

size_t TweenManager::activeCount() const {
    size_t c = 0;
    // Killed sequences stay in m_active until the next sweep, so they are left out by their flag.
    for (const Sequence* s : m_active)
        if (!s->finished) ++c;
    return c;
}

void TweenManager::killAll() {
    for (Sequence* s : m_active) {
        s->finished = true;
        // The flag alone would not do: a kill made from a step's apply can come in the very
        // advance that ends the sequence, which would then still run the callback.
        s->onComplete = nullptr;
    }
}

void TweenManager::killTweensOf(const Object* target) {
    // Pauses and other steps without a target would match null, so null kills nothing.
    if (!target) return;
    for (Sequence* s : m_active)
        if (!s->finished && s->animates(target)) {
            s->finished = true;
            s->onComplete = nullptr;
        }
}

void TweenManager::killTweensOfTree(const Node* root) {
    if (!root) return;
    for (Sequence* s : m_active) {
        if (s->finished) continue;
        for (const Sequence::Element& e : s->elements) {
            Object* o = e.step.target.get();
            if (!o) continue;
            // A target leads into the tree either as a node or as a behaviour through its node;
            // other objects are passed over.
            const Node* n = dynamic_cast<const Node*>(o);
            if (!n)
                if (const auto* b = dynamic_cast<const Behaviour*>(o)) n = b->node();
            if (n && n->isChildOf(root)) {
                s->finished = true;
                s->onComplete = nullptr;
                // One matching step is enough to end the whole sequence, including its steps on
                // targets outside the tree.
                break;
            }
        }
    }
}

void killTweensOf(const Object* target) {
    tweens().killTweensOf(target);
}

void killTweensOfTree(const Node* root) {
    tweens().killTweensOfTree(root);
}

TweenHandle sequence() {
    return TweenHandle(tweens().create());
}

TweenHandle tween(Tweener step) {
    return sequence().append(std::move(step));
}

TweenHandle& TweenHandle::append(Tweener step) {
    if (auto* s = tweens().find(m_id)) s->add(s->end, std::move(step));
    return *this;
}

// A pause is a step with a length but no capture or apply. It moves lastStart as well, so a join
// after it runs during the pause.
TweenHandle& TweenHandle::appendInterval(float seconds) {
    Tweener pause;
    pause.duration = std::max(0.0f, seconds);
    return append(std::move(pause));
}

TweenHandle& TweenHandle::join(Tweener step) {
    if (auto* s = tweens().find(m_id)) s->add(s->lastStart, std::move(step));
    return *this;
}

TweenHandle& TweenHandle::insert(float seconds, Tweener step) {
    if (auto* s = tweens().find(m_id)) s->add(std::max(0.0f, seconds), std::move(step));
    return *this;
}

TweenHandle& TweenHandle::setLoops(int loops, LoopType type) {
    if (auto* s = tweens().find(m_id)) {
        // A count of 0 plays once, and any negative count becomes -1, which the loop check in
        // advance reads as endless.
        s->loops = loops < 0 ? -1 : std::max(1, loops);
        s->loopType = type;
    }
    return *this;
}

TweenHandle& TweenHandle::onComplete(std::function<void()> callback) {
    if (auto* s = tweens().find(m_id)) s->onComplete = std::move(callback);
    return *this;
}

bool TweenHandle::isActive() const {
    return tweens().find(m_id) != nullptr;
}

void TweenHandle::kill() {
    if (auto* s = tweens().find(m_id)) {
        s->finished = true;
        s->onComplete = nullptr;
    }
}

void TweenHandle::complete() {
    auto* s = tweens().find(m_id);
    if (!s) return;
    // An even number of yoyo passes ends back at the start values: with 2 loops the last pass runs
    // backward, so time at end means local 0.
    s->backwards = s->loopType == LoopType::Yoyo && s->loops > 0 && s->loops % 2 == 0;
    s->time = s->end;
    // On a forward pass this also captures steps that play had not reached yet and puts them on
    // their end values.
    s->evaluate(s->local());
    s->finished = true;
    if (s->onComplete) {
        // Moved to a local first, so the callback and its captures are released when this call
        // returns.
        auto cb = std::move(s->onComplete);
        cb();
    }
}

float TweenHandle::duration() const {
    auto* s = tweens().find(m_id);
    // Reads 0 once the sequence has finished or been killed.
    return s ? s->end : 0.0f;
}

} // namespace engine
