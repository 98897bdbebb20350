#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Node.h"
#include "engine/core/Routine.h"

// The game's two scenes. A scene is a root node built from the layout "layouts/<name>"; only one is
// loaded at a time, and loading one unloads the other.
namespace scenes {

// A background scene load: the layout is read on the first tick, then one top-level part is built per
// tick with the scene root held inactive. Progress stops at 0.9 until activation is allowed; then the old
// scene goes, the new one is switched on and the load is done.
class SceneLoad : public engine::AsyncOperation {
public:
    bool isDone() const override { return m_done; }
    float progress() const override;
    bool allowSceneActivation = false;
    // Set when the layout could not be loaded (the error is in the log); the load is then done.
    bool failed() const { return !m_error.empty(); }
    const std::string& error() const { return m_error; }
    const std::string& sceneName() const { return m_name; }

    // One step of the load (the frame loop calls it once per tick).
    void step();

private:
    friend std::shared_ptr<SceneLoad> loadSceneAsync(std::string_view name);
    struct State;
    std::string m_name;
    std::shared_ptr<State> m_state;
    size_t m_built = 0;
    size_t m_total = 1;
    bool m_done = false;
    bool m_activating = false;
    std::string m_error;
};

// Loads a scene now, replacing the current one; nullptr (logged) when its layout fails.
engine::Node* loadScene(std::string_view name);
std::shared_ptr<SceneLoad> loadSceneAsync(std::string_view name);
// The root of the scene now shown (nullptr before the first load).
engine::Node* currentScene();
std::string currentSceneName();

} // namespace scenes
