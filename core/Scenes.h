#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Node.h"
#include "engine/core/Routine.h"

// One step of building a scene under its (inactive) root; an empty text on success, else what is wrong.
using SceneBuildStep = std::function<std::string(engine::Node* root)>;

// A background scene load: one build step per tick with the scene root held inactive. Progress stops at
// 0.9 until activation is allowed; one tick later the old scene goes, the new one is switched on and the
// load is done.
class SceneLoad : public engine::AsyncOperation {
public:
    bool isDone() const override { return m_done; }
    float progress() const override;
    bool allowSceneActivation = false;
    // Set when the scene could not be built (the error is in the log); the load is then done.
    bool failed() const { return !m_error.empty(); }
    const std::string& error() const { return m_error; }
    const std::string& sceneName() const { return m_name; }

    // One step of the load (the frame loop calls it once per tick).
    void step();

private:
    friend class Scenes;
    void fail(std::string error);

    std::string m_name;
    std::vector<SceneBuildStep> m_steps;
    engine::Handle<engine::Node> m_root;
    bool m_started = false;
    size_t m_built = 0;
    bool m_done = false;
    bool m_activating = false;
    std::string m_error;
};

// The game's two scenes. A scene is a root node built in steps (its managers and controllers, then its
// layouts from assets/layouts/); only one is loaded at a time, and loading one unloads the other.
class Scenes {
public:
    // Builds a scene now, replacing the current one; nullptr (logged) when it cannot be built.
    static engine::Node* loadScene(std::string_view name);
    static std::shared_ptr<SceneLoad> loadSceneAsync(std::string_view name);
    // The root of the scene now shown (nullptr before the first load).
    static engine::Node* currentScene();
    static std::string currentSceneName();
    // The steps of the scene with this name; empty for an unknown name.
    static std::vector<SceneBuildStep> sceneSteps(std::string_view name);
};
