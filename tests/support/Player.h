#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/App.h"
#include "engine/render/Geometry.h"

namespace engine {
class Node;
}

// Plays the running game the way the program's headless loop does: each tick first queues the scripted
// input due at it, then runs the world's tick on the fixed step. Taps go through the input queue and the
// event system by screen position, so they reach whatever a player would see there: a backdrop, a popup,
// or the control itself.
class Player {
public:
    // Ticks counted from 0, like the ticks of an input script.
    std::int64_t ticks() const { return m_ticks; }
    void tick(int count = 1);

    // Scripted input delivered at its ticks as the run goes (the program's --input lines).
    void setScript(std::vector<engine::ScriptedInput> script);
    bool scriptDone() const { return m_next >= m_script.size(); }

    // Press and release at a point of the 720x1280 reference screen (y down), one tick each.
    void tap(float x, float y);
    // Taps the centre of the control at this node path. An error text, and nothing tapped, when the node
    // is missing, not shown, not a control, or covered at its centre by another control.
    std::string tapNode(std::string_view path);
    // The Back key, one tick.
    void pressBack();

    // The centre of a node's rectangle on the reference screen; nullopt when it is not laid out (not
    // shown, or on no canvas).
    static std::optional<engine::Point2> centreOf(const engine::Node* node);
    // A reference-screen point in pixels of the screen now set (the same letterbox the event system
    // undoes).
    static engine::Point2 toScreen(engine::Point2 reference);

private:
    std::vector<engine::ScriptedInput> m_script;
    std::size_t m_next = 0;
    std::int64_t m_ticks = 0;
};
