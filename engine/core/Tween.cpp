#include "engine/core/Tween.h"

#include "engine/core/Node.h"

#include <algorithm>
#include <cmath>

namespace engine {

float applyEase(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    constexpr float pi = 3.14159265358979323846f;
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2 - t);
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
    struct State {
        Handle<Node> node;
        V from{};
    };
    auto st = std::make_shared<State>();
    st->node = node;
    Tweener t;
    t.duration = duration;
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
        bool alive() const { return !guarded || target.get(); }
    };
    auto st = std::make_shared<State>();
    st->target = target;
    st->guarded = target != nullptr;
    Tweener t;
    t.duration = duration;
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
        float lastP = -1;
    };
    uint64_t id = 0;
    std::vector<Element> elements;
    float lastStart = 0;
    float end = 0;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    int loopsDone = 0;
    float time = 0; // into the current pass
    bool backwards = false;
    bool finished = false;
    std::function<void()> onComplete;

    void add(float start, Tweener step) {
        lastStart = start;
        end = std::max(end, start + std::max(0.0f, step.duration));
        elements.push_back({start, std::move(step)});
    }

    // Sets every element to where it is at `local` seconds into the pass.
    void evaluate(float local) {
        auto one = [local](Element& e) {
            if (!e.captured) {
                if (local < e.start) return;
                if (e.step.capture) e.step.capture();
                e.captured = true;
            }
            const float d = e.step.duration;
            const float p =
                d > 0 ? std::clamp((local - e.start) / d, 0.0f, 1.0f) : (local >= e.start ? 1.0f : 0.0f);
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

    float local() const { return backwards ? end - time : time; }

    // Plays `dt` seconds; returns true once the last loop is over.
    bool advance(float dt) {
        if (end <= 0) {
            evaluate(0);
            return true;
        }
        time += dt;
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
    auto s = std::make_unique<Sequence>();
    s->id = m_nextId++;
    const uint64_t id = s->id;
    m_sequences.push_back(std::move(s));
    return id;
}

TweenManager::Sequence* TweenManager::find(uint64_t id) const {
    if (id == 0) return nullptr;
    for (const auto& s : m_sequences)
        if (s->id == id && !s->finished) return s.get();
    return nullptr;
}

void TweenManager::advance(float dt) {
    // Sequences created by callbacks wait for the next tick.
    const size_t n = m_sequences.size();
    for (size_t i = 0; i < n; ++i) {
        Sequence* s = m_sequences[i].get();
        if (s->finished) continue;
        if (s->advance(dt)) {
            s->finished = true;
            if (s->onComplete) {
                auto cb = std::move(s->onComplete);
                cb();
            }
        }
    }
    std::erase_if(m_sequences, [](const std::unique_ptr<Sequence>& s) { return s->finished; });
}

size_t TweenManager::activeCount() const {
    size_t c = 0;
    for (const auto& s : m_sequences)
        if (!s->finished) ++c;
    return c;
}

void TweenManager::killAll() {
    for (auto& s : m_sequences) s->finished = true;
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
    s->backwards = s->loopType == LoopType::Yoyo && s->loops > 0 && s->loops % 2 == 0;
    s->time = s->end;
    s->evaluate(s->local());
    s->finished = true;
    if (s->onComplete) {
        auto cb = std::move(s->onComplete);
        cb();
    }
}

float TweenHandle::duration() const {
    auto* s = tweens().find(m_id);
    return s ? s->end : 0.0f;
}

} // namespace engine
