#pragma once
// For the screen tests that draw the game's screens to pictures for looking at them as a player would:
// the languages they draw in, and writing the frame on screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/ui/SceneRenderer.h"
#include "i18n/I18NManager.h"

struct ScreenLanguage {
    I18NManager::LanguageType type;
    const char* code;
};
inline constexpr ScreenLanguage kScreenLanguages[] = {
    {I18NManager::Korean, "ko"}, {I18NManager::English, "en"}, {I18NManager::Japanese, "ja"}};

// Writes the frame on screen to <build dir>/<folder>/<name>_<language>.png.
inline void shootScreen(const char* folder, const std::string& name, const char* language) {
    const std::filesystem::path dir = std::filesystem::path(MV_TEST_BINARY_DIR) / folder;
    std::filesystem::create_directories(dir);
    const std::string file = (dir / (name + "_" + language + ".png")).string();
    EXPECT_TRUE(engine::SceneRenderer::instance().writeScreenshot(file)) << file;
}
