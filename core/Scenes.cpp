#include "core/Scenes.h"

#include <vector>

#include "core/GameLayoutTypes.h"
#include "core/Layout.h"
#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace scenes {

struct SceneLoad::State {
    std::unique_ptr<layout::Plan> plan;
};

namespace {

engine::Handle<engine::Node> g_current;
std::string g_currentName;
std::vector<std::weak_ptr<SceneLoad>> g_pending;
engine::World* g_hookedWorld = nullptr;

std::string layoutPath(std::string_view name) {
    registerGameLayoutTypes();
    return "layouts/" + std::string(name);
}

void switchTo(engine::Node* root, std::string_view name) {
    if (engine::Node* old = g_current.get(); old && old != root) engine::destroy(old);
    g_current = root;
    g_currentName = std::string(name);
    root->setActive(true);
}

// Advances every pending load once per tick, after the routines (so a routine that started a load sees
// its first step on the next tick).
void ensureHook() {
    engine::World& w = engine::world();
    if (g_hookedWorld == &w) return;
    g_hookedWorld = &w;
    w.addPhaseHook(engine::FramePhase::Routines, [] {
        auto pending = g_pending;
        for (auto& weak : pending)
            if (auto load = weak.lock()) load->step();
        std::erase_if(g_pending, [](const std::weak_ptr<SceneLoad>& w) {
            auto l = w.lock();
            return !l || l->isDone();
        });
    });
}

} // namespace

float SceneLoad::progress() const {
    if (m_done) return 1.0f;
    const float p = 0.9f * static_cast<float>(m_built) / static_cast<float>(m_total);
    return p > 0.9f ? 0.9f : p;
}

void SceneLoad::step() {
    if (m_done) return;
    layout::Plan* plan = m_state->plan.get();
    if (!plan) {
        // First step: read and check the layout, make the (inactive) root.
        m_state->plan = layout::Plan::loadAsset(layoutPath(m_name));
        plan = m_state->plan.get();
        if (plan->ok() && plan->buildRoot()) {
            m_total = plan->partCount() + 2; // the layout, its parts, the bindings
            m_built = 1;
        }
    } else if (m_built < m_total) {
        const size_t part = m_built - 1;
        const bool ok = part < plan->partCount() ? plan->buildPart(part) : plan->bind();
        if (ok) ++m_built;
    } else {
        // Everything is built: waiting for activation, which comes one step after it is allowed, so the
        // full bar is on screen for a frame.
        if (!allowSceneActivation) return;
        if (!m_activating) {
            m_activating = true;
            return;
        }
        switchTo(plan->root(), m_name);
        m_done = true;
        return;
    }
    if (!plan->ok()) {
        m_error = plan->error();
        engine::logError("scene \"" + m_name + "\" failed to load: " + m_error);
        if (plan->root()) engine::destroy(plan->root());
        m_done = true;
    }
}

engine::Node* loadScene(std::string_view name) {
    auto plan = layout::Plan::loadAsset(layoutPath(name));
    bool ok = plan->buildRoot() != nullptr;
    for (size_t i = 0; ok && i < plan->partCount(); ++i) ok = plan->buildPart(i);
    ok = ok && plan->bind();
    if (!ok) {
        engine::logError("scene \"" + std::string(name) + "\" failed to load: " + plan->error());
        if (plan->root()) engine::destroy(plan->root());
        return nullptr;
    }
    switchTo(plan->root(), name);
    return plan->root();
}

std::shared_ptr<SceneLoad> loadSceneAsync(std::string_view name) {
    ensureHook();
    auto load = std::make_shared<SceneLoad>();
    load->m_name = std::string(name);
    load->m_state = std::make_shared<SceneLoad::State>();
    g_pending.push_back(load);
    return load;
}

engine::Node* currentScene() {
    return g_current.get();
}

std::string currentSceneName() {
    return g_current.get() ? g_currentName : std::string();
}

} // namespace scenes
