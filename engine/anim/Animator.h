#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/OrderedRegistry.h"
#include "engine/render/Sprite.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Behaviours that want animation events (raised by name at authored times) implement this; every such
// behaviour on the animated node gets each event.
class AnimationEventListener {
public:
    virtual ~AnimationEventListener() = default;
    virtual void onAnimationEvent(std::string_view name) = 0;
};

// One key pose of a node under the animated one (path "" is the node itself).
struct AnimKey {
    float time = 0;
    std::optional<Vec2> position;
    std::optional<float> rotation; // local z in degrees
    std::optional<Vec2> scale;
};

struct AnimTrack {
    std::string path;
    std::vector<AnimKey> keys; // sorted by time
};

struct AnimEvent {
    float time = 0;
    std::string name;
};

// A named clip or animator state: sprite frames spread evenly over the duration and/or key poses,
// events at times, looping or going on to the next state when it ends.
struct AnimClip {
    std::string name;
    float duration = 1.0f;
    bool loop = false;
    std::string next;
    std::vector<std::string> frames; // sprite paths, drawn by the first sprite renderer of the node
    // The frames looked up once (resolveFrames); while it does not match `frames`, frames are found by path.
    std::vector<SpriteSlot> frameSprites;
    std::vector<AnimTrack> tracks;
    std::vector<AnimEvent> events; // sorted by time
};

// Fills clip.frameSprites from clip.frames (templates do this when they load).
void resolveFrames(AnimClip& clip);

// Plays one clip at a time on a node: applies frames and poses, raises events in (last, now] so none is
// skipped or doubled across frames or loop wraps.
class ClipRunner {
public:
    void start(const AnimClip* clip);
    void clear() { m_clip = nullptr; }
    const AnimClip* clip() const { return m_clip; }
    float time() const { return m_time; }
    bool finished() const { return m_finished; }
    // Advances; raised event names are appended to `events`.
    void advance(float dt, std::vector<const std::string*>& events);
    void apply(Node* root) const;

private:
    // The node each track of the clip moves, found by path once and kept while it still sits at that path
    // under the same root (a rig's parts are posed every frame).
    Node* trackTarget(Node* root, size_t track, bool trusted) const;
    mutable std::vector<Handle<Node>> m_targets;
    mutable const AnimClip* m_targetsClip = nullptr;
    mutable Handle<Node> m_targetsRoot;
    mutable uint64_t m_targetsPathsVersion = 0; // the root's pathsVersion() when they were last checked
    const AnimClip* m_clip = nullptr;
    float m_time = 0;
    bool m_firstStep = true;
    bool m_finished = false;
};

// A state machine of named states, played by name; replaying the current state restarts it. Advances
// on the engine frame time in the Animators phase.
class Animator : public Behaviour {
public:
    Animator();
    ~Animator() override;

    std::vector<AnimClip> states;
    // Clips shared by every instance of a template (read-only); used while `states` is empty.
    void setSharedStates(std::shared_ptr<const std::vector<AnimClip>> shared) {
        m_shared = std::move(shared);
    }
    const std::vector<AnimClip>& stateList() const { return states.empty() && m_shared ? *m_shared : states; }
    std::string defaultState;
    float speed = 1.0f;
    // Also called for each event (after the node's listeners).
    std::function<void(std::string_view)> onEvent;

    // Plays the state from its start; false (and nothing changes) for an unknown name.
    bool play(std::string_view state);
    const std::string& currentState() const;
    float stateTime() const { return m_runner.time(); }

    void onEnable() override;
    void advance(float dt);

private:
    friend class ClipPlayer;
    std::shared_ptr<const std::vector<AnimClip>> m_shared;
    ClipRunner m_runner;
    std::vector<const std::string*> m_events;
    RegistrySlot m_registrySlot;
};

// The legacy clip player: play(name) stops every other clip and plays that one, looping by default.
class ClipPlayer : public Behaviour {
public:
    ClipPlayer();
    ~ClipPlayer() override;

    std::vector<AnimClip> clips;
    // Clips shared by every instance of a template (read-only); used while `clips` is empty.
    void setSharedClips(std::shared_ptr<const std::vector<AnimClip>> shared) { m_shared = std::move(shared); }
    const std::vector<AnimClip>& clipList() const { return clips.empty() && m_shared ? *m_shared : clips; }
    std::string defaultClip;
    bool playAutomatically = true;
    std::function<void(std::string_view)> onEvent;

    bool play(std::string_view clip);
    void stop() { m_runner.clear(); }
    bool isPlaying() const { return m_runner.clip() && !m_runner.finished(); }
    bool isPlaying(std::string_view clip) const { return isPlaying() && m_runner.clip()->name == clip; }

    void onEnable() override;
    void advance(float dt);

private:
    std::shared_ptr<const std::vector<AnimClip>> m_shared;
    ClipRunner m_runner;
    std::vector<const std::string*> m_events;
    RegistrySlot m_registrySlot;
};

// Advances every active animator and clip player (the Animators phase does this each tick).
void advanceAnimations(float dt);

} // namespace engine
