#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Opens an address in the system browser or mail program (store page, support mail, community page).
// Only "http://", "https://" and "mailto:" addresses without spaces or control characters are passed
// on; anything else is refused with a log line and false.
bool openUrl(std::string_view url);
bool isOpenableUrl(std::string_view url);

// Installed by the window backend; without one (headless) addresses are only recorded.
void setUrlOpener(std::function<bool(const std::string&)> opener);
// What openUrl passed on while no opener was installed, oldest first.
const std::vector<std::string>& recordedUrls();
void clearRecordedUrls();

} // namespace engine
