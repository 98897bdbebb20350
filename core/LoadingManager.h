#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Singleton.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace engine {
class Image;
class Text;
} // namespace engine

class SceneLoad;

// The loading scene: two warning lines from the text table, the battle's pictures, templates and
// damage-number glyphs preloaded, then the main scene "sceneGame" loaded in the background. The bar's
// first half is the preload, the rest the scene load, which holds at 0.9 until the scene is switched on.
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

    // What the loading scene preloads before the scene load: battle asset folders, and the glyphs of the
    // floating damage numbers (the digits and tier letters of "Prefabs/UI/TextDamage", size 40, bold).
    static const std::vector<std::string>& preloadFolders();
    static constexpr std::string_view DAMAGE_GLYPHS = "0123456789abcdefghijklmnopqrstuvwxyz";
    static constexpr int DAMAGE_TEXT_SIZE = 40;
    // The preload is spread evenly over this many frames, so the bar moves with the work. A count of
    // frames rather than a time budget: the main scene opens on the same tick on every machine, which
    // keeps scripted headless runs (input at given ticks) the same everywhere.
    static constexpr size_t PRELOAD_FRAMES = 12;

    // The bar's value for the preload's progress, and for the scene load's (0.9 exactly once the scene
    // load reaches 0.9: it holds there until activation).
    static float preloadShare(float preloadProgress);
    static float sceneShare(float sceneProgress);

    const std::shared_ptr<SceneLoad>& sceneLoad() const { return m_load; }

private:
    engine::Routine loadRoutine();
    std::shared_ptr<SceneLoad> m_load;
};
