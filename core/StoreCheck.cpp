/*
 * Turns the store's problem state into the translated text shown before the game closes, or into
 * nullopt for a usable store.
 */
#include "core/StoreCheck.h"

#include "engine/core/KeyValueStore.h"
#include "i18n/I18NManager.h"

std::optional<std::string> storeProblemMessage(const engine::KeyValueStore& store) {
    std::string path = store.file().string();
    const char* key = nullptr;
    switch (store.problem()) {
    case engine::StoreProblem::None: return std::nullopt;
    case engine::StoreProblem::Locked: key = "STORE_LOCKED"; break;
    case engine::StoreProblem::ReadOnly: key = "STORE_READONLY"; break;
    case engine::StoreProblem::DiskFull: key = "STORE_FULL"; break;
    case engine::StoreProblem::Damaged: key = "STORE_DAMAGED"; break;
    case engine::StoreProblem::NoFolder:
        // The folder is the subject here, so the message names the parent: for data/save.bin it
        // shows data.
        key = "STORE_NOFOLDER";
        path = store.file().parent_path().string();
        break;
    }
    return I18NManager::Format(I18NManager::Get(key), {path}) + "\n" + I18NManager::Get("STORE_QUIT");
}
