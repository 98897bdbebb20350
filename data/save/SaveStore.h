#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class KeyValueStore;
}

// Where and how the player record sits in the key-value store, and the safety net around it.

// The store key of the encoded record.
inline constexpr std::string_view kGameDataKey = "GameData";

// Copies text to the key prefix + now's ticks and logs one line with reason. When the copy cannot be
// written, later saves are refused for the rest of the run so the only copy is never overwritten.
// Returns the key written, or an empty text on failure.
std::string keepStoredTextAside(std::string_view prefix, std::string_view text, std::string_view reason);
// The same for the stored "GameData" entry itself, copied exactly as stored (whatever its type) into
// `store` (the game's own store for the game, the command's for the save tools).
std::string keepStoredRecordAside(engine::KeyValueStore& store, std::string_view prefix,
                                  std::string_view reason);

// True after a failed keepStoredTextAside: saveData must not overwrite the stored record.
bool saveProtected();
// Clears the protection (tests, or a new store).
void resetSaveProtection();

// Seconds from lastSaveTime to now (both in ticks), negative when the clock went back; no
// overflow for any two 64-bit values (a corrupt lastSaveTime included).
double secondsSince(std::int64_t lastSaveTime, std::int64_t now);
