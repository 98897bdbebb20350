/*
 * Plays clips on nodes. A hook in the Animators phase calls advanceAnimations, which advances the
 * registered Animators first and the ClipPlayers after them. Each drives a ClipRunner that moves
 * the clip time and gathers due events, then poses the node; the events are raised last, so
 * handlers see the new pose. An Animator then goes on to the clip's next state, while a ClipPlayer
 * stays on its clip. Runners hold plain pointers into the clip lists, so a list must stay in place
 * while one of its clips is set.
 */
#include "engine/anim/Animator.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

OrderedRegistry<Animator>& animators() {
    static OrderedRegistry<Animator> v;
    return v;
}
OrderedRegistry<ClipPlayer>& players() {
    static OrderedRegistry<ClipPlayer> v;
    return v;
}

void hookOnce() {
    // The initializer of a static runs once, so the hook is added once however many players are
    // created. A second hook would advance everything twice per tick.
    static bool hooked = [] {
        world().addPhaseHook(FramePhase::Animators, [] { advanceAnimations(Time::deltaTime()); });
        return true;
    }();
    (void)hooked;
}

void raise(Behaviour* self, const std::vector<const std::string*>& events,
           const std::function<void(std::string_view)>& callback) {
    // Goes empty when a handler destroys the behaviour, so it is tested after each listener before
    // self or its node is used again.
    Handle<Behaviour> me = self;
    for (const std::string* name : events) {
        if (!me) return;
        Node* n = self->node();
        if (n) {
            // Indexed, with the size read anew each round, because a listener may add or remove
            // components.
            for (size_t k = 0; k < n->components().size(); ++k) {
                Behaviour* b = n->components()[k].get();
                if (auto* l = dynamic_cast<AnimationEventListener*>(b); l && b->isActiveAndEnabled())
                    l->onAnimationEvent(*name);
                if (!me) return;
            }
        }
        if (callback) callback(*name);
    }
}

template <class T> T lerpKey(const std::vector<AnimKey>& keys, float t, std::optional<T> AnimKey::*field) {
    const AnimKey* before = nullptr;
    const AnimKey* after = nullptr;
    for (const AnimKey& k : keys) {
        if (!(k.*field)) continue;
        if (k.time <= t) before = &k;
        if (k.time >= t && !after) after = &k;
    }
    if (!before) return *(after->*field);
    // Exactly on a key, before and after have the same time, and dividing by their distance would
    // divide by zero. Of several keys at that time the last one wins.
    if (!after || after->time <= before->time) return *(before->*field);
    float u = (t - before->time) / (after->time - before->time);
    if constexpr (std::is_same_v<T, float>) {
        return *(before->*field) + (*(after->*field) - *(before->*field)) * u;
    } else {
        T a = *(before->*field), b = *(after->*field);
        return {a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u};
    }
}

bool hasField(const std::vector<AnimKey>& keys, auto field) {
    return std::any_of(keys.begin(), keys.end(), [&](const AnimKey& k) { return bool(k.*field); });
}

} // namespace

void ClipRunner::start(const AnimClip* clip) {
    m_clip = clip;
    m_time = 0;
    m_firstStep = true;
    m_finished = false;
}

void ClipRunner::advance(float dt, std::vector<const std::string*>& events) {
    if (!m_clip || m_finished) return;
    // With a duration of zero, the looping branch would subtract nothing at each wrap and never
    // get below the end.
    const float d = std::max(m_clip->duration, 1e-4f);
    float from = m_time;
    // A negative step, as from a negative Animator speed, counts as zero: clips do not run
    // backwards.
    float to = m_time + std::max(0.0f, dt);
    // Events at time 0 belong to the first step.
    auto collect = [&](float lo, float hi, bool includeLo) {
        for (const AnimEvent& e : m_clip->events)
            if ((includeLo ? e.time >= lo : e.time > lo) && e.time <= hi) events.push_back(&e.name);
    };
    bool includeLo = m_firstStep;
    m_firstStep = false;
    if (!m_clip->loop) {
        // Time stops exactly at the end, so events up to d are still raised and the last pose is
        // the one that stays.
        if (to >= d) {
            collect(from, d, includeLo);
            m_time = d;
            m_finished = true;
            return;
        }
        collect(from, to, includeLo);
        m_time = to;
        return;
    }
    // Looping: walk across every wrap inside this step.
    int guard = 0;
    // With d = 1, a step of 1.2 from 0.9 gives to = 2.1. It collects (0.9, 1], then [0, 1], then
    // [0, 0.1] after the loop, and leaves the time at 0.1.
    while (to >= d && guard++ < 1000) {
        collect(from, d, includeLo);
        includeLo = true;
        from = 0;
        to -= d;
        // Events at 0 of the next cycle are raised with that cycle; an event at the very end is not
        // raised twice (its time equals d, which is outside (0-, to] unless to reaches d again).
        if (to <= 0) {
            // The step ended exactly on a wrap. Events at 0 have not been raised for the new
            // cycle, so the next step is marked to include them.
            m_time = 0;
            m_firstStep = true;
            return;
        }
    }
    collect(from, to, includeLo);
    m_time = to;
}

void resolveFrames(AnimClip& clip) {
    clip.frameSprites.clear();
    for (const std::string& f : clip.frames) clip.frameSprites.emplace_back(f);
}

namespace {
// Whether `node` is the node `path` names under `root` by its parts' names (empty parts are skipped, as
// Node::find does).
bool sitsAt(const Node* node, const Node* root, std::string_view path) {
    // Compares from the last part upwards. For "arm//hand/" the node must be named "hand" and its
    // parent "arm", and the next parent must be root.
    size_t end = path.size();
    while (true) {
        while (end > 0 && path[end - 1] == '/') --end;
        if (end == 0) return node == root;
        size_t start = path.rfind('/', end - 1);
        start = start == std::string_view::npos ? 0 : start + 1;
        // Reaching root with parts of the path still left means the node sits too high.
        if (!node || node == root || node->name() != path.substr(start, end - start)) return false;
        node = node->parent();
        end = start;
    }
}
} // namespace

// `trusted` when no node under the root was renamed or moved since the kept nodes were last checked.
Node* ClipRunner::trackTarget(Node* root, size_t track, bool trusted) const {
    const std::string& path = m_clip->tracks[track].path;
    if (path.empty()) return root;
    Node* kept = m_targets[track].get();
    if (kept && (trusted || sitsAt(kept, root, path))) return kept;
    Node* found = root->find(path);
    // A failed search stores an empty handle, so a missing part is looked up again on each apply
    // and is found once it exists.
    m_targets[track] = found;
    return found;
}

void ClipRunner::apply(Node* root) const {
    if (!m_clip || !root) return;
    const float t = m_time;
    if (!m_clip->frames.empty()) {
        size_t n = m_clip->frames.size();
        // With 4 frames over 2 seconds, t = 1.1 gives 2.2 and so frame 2. At t = 2 the result
        // would be 4, which min holds to the last frame, 3.
        size_t i = std::min(n - 1, size_t(std::max(0.0f, t / std::max(m_clip->duration, 1e-4f) * float(n))));
        if (auto* sr = root->getComponentInChildren<SpriteRenderer>(true)) {
            if (m_clip->frameSprites.size() == n) {
                const SpriteRef& frame = m_clip->frameSprites[i].get();
                if (sr->sprite() != frame) sr->setSprite(frame);
            } else {
                sr->setSpritePath(m_clip->frames[i]);
            }
        }
    }
    // Targets are indexed by track, so another clip needs a list of its own size, and another root
    // makes the kept nodes wrong. This must come before trackTarget uses the list.
    if (m_targetsClip != m_clip || m_targetsRoot.get() != root) {
        m_targets.assign(m_clip->tracks.size(), Handle<Node>());
        m_targetsClip = m_clip;
        m_targetsRoot = root;
    }
    // Compared before the new version is stored. Freshly reset handles are empty, so they are
    // looked up even when this is true.
    const bool trusted = m_targetsPathsVersion == root->pathsVersion();
    m_targetsPathsVersion = root->pathsVersion();
    for (size_t k = 0; k < m_clip->tracks.size(); ++k) {
        const AnimTrack& track = m_clip->tracks[k];
        if (track.keys.empty()) continue;
        Node* target = trackTarget(root, k, trusted);
        if (!target) continue;
        // A part already in its pose is left alone: moving it would mark it and its children as moved.
        if (hasField(track.keys, &AnimKey::position)) {
            const Vec2 p = lerpKey<Vec2>(track.keys, t, &AnimKey::position);
            const Vec3 lp = target->localPosition();
            if (p.x != lp.x || p.y != lp.y) target->setLocalPosition(p.x, p.y, lp.z);
        }
        if (hasField(track.keys, &AnimKey::rotation)) {
            const Vec3 e = target->localEulerAngles();
            const float z = lerpKey<float>(track.keys, t, &AnimKey::rotation);
            if (z != e.z) target->setLocalEulerAngles({e.x, e.y, z});
        }
        if (hasField(track.keys, &AnimKey::scale)) {
            const Vec2 s = lerpKey<Vec2>(track.keys, t, &AnimKey::scale);
            const Vec3 ls = target->localScale();
            if (s.x != ls.x || s.y != ls.y) target->setLocalScale(s.x, s.y, ls.z);
        }
    }
}

// ---- Animator ----

Animator::Animator() {
    hookOnce();
    animators().add(this, m_registrySlot);
}
Animator::~Animator() {
    animators().remove(m_registrySlot);
}

const std::string& Animator::currentState() const {
    static const std::string none;
    return m_runner.clip() ? m_runner.clip()->name : none;
}

namespace {
// Finds a clip by name; clips of the behaviour's own list get their frames looked up once, here.
const AnimClip* findClip(std::vector<AnimClip>& own, const std::vector<AnimClip>& inUse,
                         std::string_view name) {
    for (const AnimClip& c : inUse) {
        if (c.name != name) continue;
        // A shared list is read-only and skipped here. Filling frameSprites does not move the clip
        // itself, so the returned pointer stays good.
        if (&inUse == &own && c.frameSprites.size() != c.frames.size())
            resolveFrames(own[size_t(&c - inUse.data())]);
        return &c;
    }
    return nullptr;
}
} // namespace

bool Animator::play(std::string_view state) {
    const AnimClip* c = findClip(states, stateList(), state);
    if (!c) return false;
    m_runner.start(c);
    // Shows the first pose at once instead of at the next tick. Events at time 0 wait for the next
    // advance.
    m_runner.apply(node());
    return true;
}

void Animator::onEnable() {
    // A clip that is already set goes on from where it was when the behaviour is enabled again.
    if (!m_runner.clip() && !defaultState.empty()) play(defaultState);
}

void Animator::advance(float dt) {
    if (!m_runner.clip()) return;
    // Cleared here and not in play, so a handler that calls play does not disturb the list being
    // raised.
    m_events.clear();
    m_runner.advance(dt * speed, m_events);
    const AnimClip* clip = m_runner.clip();
    m_runner.apply(node());
    // Read before the handlers run. Afterwards the runner must still be finished on the same clip,
    // so a handler that restarts this very state also holds back the next one.
    bool done = m_runner.finished();
    raise(this, m_events, onEvent);
    // Go on to the next state unless an event handler already picked another one.
    if (done && m_runner.clip() == clip && m_runner.finished() && !clip->next.empty()) play(clip->next);
}

// ---- ClipPlayer ----

ClipPlayer::ClipPlayer() {
    hookOnce();
    players().add(this, m_registrySlot);
}
ClipPlayer::~ClipPlayer() {
    players().remove(m_registrySlot);
}

bool ClipPlayer::play(std::string_view name) {
    const AnimClip* c = findClip(clips, clipList(), name);
    if (!c) return false;
    m_runner.start(c);
    m_runner.apply(node());
    return true;
}

void ClipPlayer::onEnable() {
    // stop clears the clip, so enabling the player again after a stop starts the default clip
    // anew.
    if (playAutomatically && !m_runner.clip() && !defaultClip.empty()) play(defaultClip);
}

void ClipPlayer::advance(float dt) {
    if (!m_runner.clip()) return;
    m_events.clear();
    m_runner.advance(dt, m_events);
    // Also runs after a clip has finished, so its last pose is applied again each tick until stop
    // or another play.
    m_runner.apply(node());
    raise(this, m_events, onEvent);
}

// In creation order. Event handlers may create and destroy animators: those that leave read as holes, and
// the list is only squeezed between walks.
template <class T> void advanceAll(OrderedRegistry<T>& registry, float dt) {
    // Called for its effect, not its result, and before the guard marks the walk as begun.
    registry.items();
    typename OrderedRegistry<T>::WalkGuard walk(registry);
    const auto& list = registry.raw();
    // The size is read each round, so players added by handlers during the walk are reached too.
    for (size_t i = 0; i < list.size(); ++i)
        if (T* t = list[i]; t && t->node() && t->isActiveAndEnabled()) t->advance(dt);
}

void advanceAnimations(float dt) {
    advanceAll(animators(), dt);
    advanceAll(players(), dt);
}

} // namespace engine
