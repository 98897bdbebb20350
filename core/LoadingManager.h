#pragma once

#include <memory>

#include "base/Singleton.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace engine {
class Image;
class Text;
} // namespace engine

class SceneLoad;

// The loading scene: two warning lines from the text table, and the main scene "sceneGame" loaded in the
// background with its percentage and bar.
class LoadingManager : public Singleton<LoadingManager> {
public:
    static constexpr std::string_view MAIN_SCENE = "sceneGame";

    engine::Handle<engine::Image> progressBar;
    engine::Handle<engine::Text> text;
    engine::Handle<engine::Text> textWarn1;
    engine::Handle<engine::Text> textWarn2;

    void start() override;

    // Fills the warning lines: the Korean text on a Korean device, the English one everywhere else. A
    // missing row leaves its line as it was.
    void setWarnings();
    // Shows progress p (0..1) as "NN%" and on the bar; from 0.9 on the bar is full.
    void showProgress(float p);

    const std::shared_ptr<SceneLoad>& sceneLoad() const { return m_load; }

private:
    engine::Routine loadRoutine();
    std::shared_ptr<SceneLoad> m_load;
};
