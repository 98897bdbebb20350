#include "core/LoadingManager.h"

#include <cmath>
#include <string>

#include "base/CSVReader.h"
#include "core/Scenes.h"
#include "engine/core/SystemLanguage.h"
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
    if (engine::Image* bar = progressBar.get()) bar->setFillAmount(p >= 0.9f ? 1.0f : p);
}

engine::Routine LoadingManager::loadRoutine() {
    co_await engine::nextTick();
    m_load = Scenes::loadSceneAsync(MAIN_SCENE);
    m_load->allowSceneActivation = false;
    while (!m_load->isDone()) {
        const float p = m_load->progress();
        showProgress(p);
        if (p >= 0.9f) m_load->allowSceneActivation = true;
        co_await engine::nextTick();
    }
}
