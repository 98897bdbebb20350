#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Node;

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    OutBack,
};
// The ease every step gets unless it asks for another.
inline constexpr Ease kDefaultEase = Ease::OutQuad;
float applyEase(Ease ease, float t);

enum class LoopType {
    Restart, // jump back to the start values and play again
    Yoyo,    // play backwards, then forwards again, ...
};

// One animated value: when the step begins it reads its start value, then it moves to its end value
// over `duration` seconds. Build them with the helpers below.
struct Tweener {
    float duration = 0;
    Ease ease = kDefaultEase;
    // What the step animates (a node, or the object given to floatTo), for killing tweens by target.
    Handle<Object> target;
    std::function<void()> capture;          // reads the start value
    std::function<void(float eased)> apply; // writes start + (end - start) * eased
    Tweener& setEase(Ease e) {
        ease = e;
        return *this;
    }
};

// Steps on a node (skipped once the node is destroyed). Rotation is numeric on the Euler angles as
// stored: from 0 to -359 turns almost a full turn, -180 to -360 half a turn.
Tweener scaleTo(Node* node, Vec2 scale, float duration);
Tweener scaleTo(Node* node, float scale, float duration);
Tweener moveLocalTo(Node* node, Vec3 position, float duration);
Tweener moveLocalXTo(Node* node, float x, float duration);
Tweener moveLocalYTo(Node* node, float y, float duration);
Tweener rotateLocalTo(Node* node, Vec3 eulerDegrees, float duration);
// Any float (an alpha, a fill amount); a non-null `target` guards the calls (nothing is read or written
// once it is gone).
Tweener floatTo(Object* target, std::function<float()> get, std::function<void(float)> set, float to,
                float duration);

// A running sequence of steps. Created by engine::sequence() (or engine::tween() for one step) and
// advanced on unscaled time in the Tweens phase from the next one on. Copies name the same sequence;
// calls on a finished or killed sequence do nothing.
class TweenHandle {
public:
    TweenHandle() = default;

    // After everything so far.
    TweenHandle& append(Tweener step);
    TweenHandle& appendInterval(float seconds);
    // Together with the last appended or inserted step (same start time).
    TweenHandle& join(Tweener step);
    // At `seconds` from the start of the sequence, whatever else runs then.
    TweenHandle& insert(float seconds, Tweener step);
    // loops: 1 plays once, n plays n times, -1 forever.
    TweenHandle& setLoops(int loops, LoopType type = LoopType::Restart);
    // Runs once the last loop has played; never after a kill.
    TweenHandle& onComplete(std::function<void()> callback);

    // Still playing (not finished, not killed).
    bool isActive() const;
    // Stops where it stands; the completion callback is dropped.
    void kill();
    // Jumps to the end and runs the completion callback (a forever loop ends its current pass).
    void complete();
    // Total length of one pass, in seconds.
    float duration() const;

    uint64_t id() const { return m_id; }
    explicit operator bool() const { return isActive(); }

private:
    friend TweenHandle sequence();
    explicit TweenHandle(uint64_t id) : m_id(id) {}
    uint64_t m_id = 0;
};

// A new empty sequence; append steps to it right away.
TweenHandle sequence();
// A sequence of one step.
TweenHandle tween(Tweener step);

// All running sequences. The world advances it once per tick.
class TweenManager {
public:
    TweenManager();
    ~TweenManager();
    void advance(float unscaledDelta);
    size_t activeCount() const;
    void killAll();

    // Kills (no completion callback) every sequence with a step on `target`.
    void killTweensOf(const Object* target);
    // Kills every sequence with a step on this node, one of its components, or anything below it: for
    // a node going back to a pool.
    void killTweensOfTree(const Node* root);

    struct Sequence;
    // O(1): an id names a slot and its generation.
    Sequence* find(uint64_t id) const;
    uint64_t create();

private:
    std::vector<std::unique_ptr<Sequence>> m_slots; // every sequence made so far; slots are reused
    std::vector<uint32_t> m_freeSlots;
    std::vector<Sequence*> m_active; // started ones in creation order, the order they advance in
};

TweenManager& tweens();

// tweens().killTweensOf(target) and tweens().killTweensOfTree(node).
void killTweensOf(const Object* target);
void killTweensOfTree(const Node* root);

} // namespace engine
