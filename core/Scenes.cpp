#include "core/Scenes.h"

#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace {

engine::Handle<engine::Node> g_current;
std::string g_currentName;
std::vector<std::weak_ptr<SceneLoad>> g_pending;
engine::World* g_hookedWorld = nullptr;

void switchTo(engine::Node* root, std::string_view name) {
    if (engine::Node* old = g_current.get(); old && old != root) engine::destroy(old);
    g_current = root;
    g_currentName = std::string(name);
    root->setActive(true);
}

engine::Node* makeRoot(std::string_view name) {
    engine::Node* root = engine::Node::create(std::string(name));
    root->setActive(false);
    return root;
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
    if (m_steps.empty()) return 0.0f;
    // Exactly 0.9 once every step is built: the product can round below it for some step counts, and the
    // loading screen allows activation only at 0.9.
    if (m_built >= m_steps.size()) return 0.9f;
    return 0.9f * static_cast<float>(m_built) / static_cast<float>(m_steps.size());
}

void SceneLoad::fail(std::string error) {
    m_error = std::move(error);
    engine::logError("scene \"" + m_name + "\" failed to load: " + m_error);
    if (engine::Node* root = m_root.get()) engine::destroy(root);
    m_done = true;
}

void SceneLoad::step() {
    if (m_done) return;
    if (!m_started) {
        m_started = true;
        m_steps = Scenes::sceneSteps(m_name);
        if (m_steps.empty()) return fail("no such scene");
        m_root = makeRoot(m_name);
        return;
    }
    engine::Node* root = m_root.get();
    if (!root) return fail("its root was destroyed while loading");
    if (m_built < m_steps.size()) {
        if (std::string e = m_steps[m_built](root); !e.empty()) return fail(e);
        ++m_built;
        return;
    }
    // Everything is built: waiting for activation, which comes one step after it is allowed, so the full
    // bar is on screen for a frame.
    if (!allowSceneActivation) return;
    if (!m_activating) {
        m_activating = true;
        return;
    }
    switchTo(root, m_name);
    m_done = true;
}

engine::Node* Scenes::loadScene(std::string_view name) {
    std::vector<SceneBuildStep> steps = sceneSteps(name);
    if (steps.empty()) {
        engine::logError("scene \"" + std::string(name) + "\" failed to load: no such scene");
        return nullptr;
    }
    engine::Node* root = makeRoot(name);
    for (const SceneBuildStep& s : steps) {
        if (std::string e = s(root); !e.empty()) {
            engine::logError("scene \"" + std::string(name) + "\" failed to load: " + e);
            engine::destroy(root);
            return nullptr;
        }
    }
    switchTo(root, name);
    return root;
}

std::shared_ptr<SceneLoad> Scenes::loadSceneAsync(std::string_view name) {
    ensureHook();
    auto load = std::make_shared<SceneLoad>();
    load->m_name = std::string(name);
    g_pending.push_back(load);
    return load;
}

engine::Node* Scenes::currentScene() {
    return g_current.get();
}

std::string Scenes::currentSceneName() {
    return g_current.get() ? g_currentName : std::string();
}
