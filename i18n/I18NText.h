#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"
#include "i18n/I18NManager.h"

#include <string>
#include <vector>

// A label that shows the text of its key: placed on a node with a text widget, it fills the widget when
// it starts and whenever it is enabled again after the language changed.
class I18NText : public engine::Behaviour {
public:
    std::string id;
    std::vector<std::string> stringFormat;
    // The text widget on the same node; none when the node has no text widget.
    engine::Handle<engine::Text> cachedText;
    I18NManager::LanguageType m_currentLanguage = I18NManager::None;

    void awake() override;
    void start() override;
    void onEnable() override;

    // Shows the key's text in the current language unless the label shows that language already.
    void getText();
    void changeLanguageNotification() { getText(); }
};
