#pragma once

#include "engine/core/Behaviour.h"
#include "i18n/I18NManager.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Where a localised label writes its text: the text widget on the label's node. Empty when the node has
// no text widget.
using I18NTextWidget = std::function<void(std::string_view text)>;

// A label that shows the text of its key: placed on a node with a text widget, it fills the widget when
// it starts and whenever it is enabled again after the language changed.
class I18NText : public engine::Behaviour {
public:
    // Finds the text widget of a label's node. The UI layer installs the real finder; until then, and
    // for labels not on a node, a label has no widget and only tracks its language.
    using WidgetFinder = std::function<I18NTextWidget(I18NText& label)>;
    static void setWidgetFinder(WidgetFinder finder);

    std::string id;
    std::vector<std::string> stringFormat;
    I18NTextWidget cachedText;
    I18NManager::LanguageType m_currentLanguage = I18NManager::None;

    void awake() override;
    void start() override;
    void onEnable() override;

    // Shows the key's text in the current language unless the label shows that language already.
    void getText();
    void changeLanguageNotification() { getText(); }

private:
    void findWidget();
};
