/*
 * Runs the loading screen as one coroutine, launched by start once the warning lines are filled.
 * Each tick it does a slice of work, maps the progress to a bar value with preloadShare or
 * sceneShare and hands that to showProgress. The scene load starts only when the preload is done,
 * and is kept in m_load.
 */
#include "core/LoadingManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/CSVReader.h"
#include "core/Scenes.h"
#include "engine/core/SystemLanguage.h"
#include "engine/layout/Preloader.h"
#include "engine/ui/Widgets.h"

void LoadingManager::start() {
    setWarnings();
    startRoutine(loadRoutine());
}

void LoadingManager::setWarnings() {
    const std::string column = engine::systemLanguage() == engine::SystemLanguage::Korean ? "KO" : "EN";
    for (const CSVRow& row : CSVReader::Read("Level/Local")) {
        const std::string key = CSVReader::cellText(row, "KEY");
        engine::Text* target = key == "WARN1" ? textWarn1.get() : key == "WARN2" ? textWarn2.get() : nullptr;
        if (target) target->setText(CSVReader::cellText(row, column));
    }
}

void LoadingManager::showProgress(float p) {
    // The percentage rounded to a whole number, as the pattern "##0" writes it.
    const long percent = std::lround(static_cast<double>(p) * 100.0);
    if (engine::Text* t = text.get()) t->setText(std::to_string(percent) + "%");
    // Text and bar part ways at 0.9: the text reads "90%" while the bar is full.
    if (engine::Image* bar = progressBar.get()) bar->setFillAmount(p >= 0.9f ? 1.0f : p);
}

const std::vector<std::string>& LoadingManager::preloadFolders() {
    static const std::vector<std::string> folders{"Prefabs/", "Background/", "Staff/",
                                                  "Stone/",   "DevilStone/", "art/"};
    return folders;
}

float LoadingManager::preloadShare(float preloadProgress) {
    return 0.5f * std::clamp(preloadProgress, 0.0f, 1.0f);
}

float LoadingManager::sceneShare(float sceneProgress) {
    // 0.5 .. 0.9 over the scene load's 0 .. 0.9; written so that 0.9 comes out exactly.
    if (sceneProgress >= 0.9f) return 0.9f;
    // Halfway through the load's range, 0.45, this gives 0.5 + 0.4 * 0.5 = 0.7.
    return std::min(0.9f, 0.5f + 0.4f * (std::max(sceneProgress, 0.0f) / 0.9f));
}

engine::Routine LoadingManager::loadRoutine() {
    co_await engine::nextTick();
    engine::Preloader preload(preloadFolders());
    preload.addGlyphs(DAMAGE_GLYPHS, DAMAGE_TEXT_SIZE, true);
    // Division rounded up: 100 items give 111 / 12 = 9 per frame, done within 12 frames. The
    // minimum of 1 keeps the step from being zero.
    const size_t perFrame = std::max<size_t>(1, (preload.total() + PRELOAD_FRAMES - 1) / PRELOAD_FRAMES);
    while (!preload.isDone()) {
        for (size_t i = 0; i < perFrame && !preload.isDone(); ++i) preload.step(0); // one item each
        showProgress(preloadShare(preload.progress()));
        co_await engine::nextTick();
    }
    m_load = Scenes::loadSceneAsync(MAIN_SCENE);
    m_load->allowSceneActivation = false;
    while (!m_load->isDone()) {
        const float p = m_load->progress();
        showProgress(sceneShare(p));
        // Without this the load would wait at 0.9 and the loop would not end.
        if (p >= 0.9f) m_load->allowSceneActivation = true;
        co_await engine::nextTick();
    }
}
