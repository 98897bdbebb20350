#include "i18n/I18NText.h"

#include <utility>

namespace {

I18NText::WidgetFinder& widgetFinder() {
    static I18NText::WidgetFinder finder;
    return finder;
}

} // namespace

void I18NText::setWidgetFinder(WidgetFinder finder) {
    widgetFinder() = std::move(finder);
}

void I18NText::findWidget() {
    cachedText = widgetFinder() ? widgetFinder()(*this) : I18NTextWidget();
}

void I18NText::awake() {
    findWidget();
}

void I18NText::start() {
    findWidget();
    getText();
}

void I18NText::onEnable() {
    getText();
}

void I18NText::getText() {
    if (m_currentLanguage == I18NManager::currentLanguage) return;
    m_currentLanguage = I18NManager::currentLanguage;
    if (!cachedText) return;
    std::string text = I18NManager::Get(id);
    if (!stringFormat.empty()) text = I18NManager::Format(text, stringFormat);
    cachedText(text);
}
