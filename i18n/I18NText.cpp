/*
 * Writes the table text of `id` into the text widget on its node, passed through Format when
 * stringFormat has entries.
 */
#include "i18n/I18NText.h"

void I18NText::awake() {
    cachedText = getComponent<engine::Text>();
}

void I18NText::start() {
    cachedText = getComponent<engine::Text>();
    getText();
}

void I18NText::onEnable() {
    getText();
}

void I18NText::getText() {
    // Only the language is compared, so a new id or stringFormat alone does not refresh the label.
    if (m_currentLanguage == I18NManager::currentLanguage) return;
    m_currentLanguage = I18NManager::currentLanguage;
    engine::Text* widget = cachedText.get();
    if (widget == nullptr) return;
    std::string text = I18NManager::Get(id);
    if (!stringFormat.empty()) text = I18NManager::Format(text, stringFormat);
    widget->setText(text);
}
