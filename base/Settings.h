#pragma once

#include <optional>
#include <string>
#include <string_view>

// The game's settings that are not balance or texts (addresses and the like), from the text asset
// "config/settings" (a JSON object of texts). Read once and kept.
class Settings {
public:
    // The text setting `key`; nullopt (and one log line) when the file or the key is missing.
    static std::optional<std::string> getText(std::string_view key);
    // Drops what was read, so the next call reads the file again (tests).
    static void reload();

    // The key of the store listing page the review prompt opens.
    static constexpr std::string_view KEY_STORE_URL = "storeListingUrl";
};
