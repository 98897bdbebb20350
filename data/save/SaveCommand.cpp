/*
 * Moves the stored player record between the key-value store and a plain file from the command
 * line. runSaveCommand parses the arguments, settles the data folder, opens the store and hands it
 * to exportSave or importSave. A wrong command line returns 2, failed work 1, success 0, and
 * nullopt means the arguments are not a save command. Export writes the stored text unchanged even
 * when it cannot be decoded; import replaces the record only after the file has decoded and the
 * present record has been copied under another key.
 */
#include "data/save/SaveCommand.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "data/save/SaveStore.h"
#include "data/save/SaveText.h"
#include "engine/core/Clock.h"
#include "engine/core/DataDir.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/ReadFile.h"

namespace {

// Far above any real save text; a bigger file is not a save and is not read into memory.
constexpr std::uintmax_t kMaxImportBytes = 16u << 20;

constexpr const char* kUsage = "usage: manavolley save export FILE [--data-dir DIR]\n"
                               "       manavolley save import FILE [--data-dir DIR]\n";

// Returns 2 so callers can return its result directly, and a wrong command line stays distinct
// from failed work, which returns 1.
int usage(std::string_view problem) {
    std::cerr << "manavolley save: " << problem << "\n" << kUsage;
    return 2;
}

int exportSave(engine::KeyValueStore& store, const std::filesystem::path& file) {
    if (!store.hasKey(kGameDataKey)) {
        std::cerr << "manavolley save export: no saved record in " << store.file().string() << "\n";
        return 1;
    }
    const std::string text = store.getString(kGameDataKey);
    // A key may exist with another type or hold an empty text, and neither would give a file worth
    // having.
    if (!store.hasText(kGameDataKey) || text.empty()) {
        std::cerr << "manavolley save export: the stored record in " << store.file().string()
                  << " is empty or not a text; nothing exported\n";
        return 1;
    }
    GameData record;
    std::string why;
    // Decoding is only a check here: the result is discarded and a failure merely warns, so a
    // damaged record can still be got out.
    if (!decodeSaveText(text, record, &why))
        std::cerr << "manavolley save export: warning: the stored record cannot be decoded (" << why
                  << "); exporting it as it is\n";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    // Tested after close because buffered bytes may reach the disk only then. A failed open or
    // write also leaves the stream failed, so one test covers all three.
    if (!out) {
        std::cerr << "manavolley save export: cannot write " << file.string() << "\n";
        return 1;
    }
    std::cout << "exported the saved record to " << file.string() << "\n";
    return 0;
}

int importSave(engine::KeyValueStore& store, const std::filesystem::path& file) {
    std::string error;
    std::optional<std::string> read = engine::readRegularFile(file, kMaxImportBytes, error);
    if (!read) {
        std::cerr << "manavolley save import: cannot read " << file.string() << ": " << error
                  << "; the stored record is unchanged\n";
        return 1;
    }
    std::string& text = *read;
    // A file saved by an editor may end in a line break; nothing else is forgiven.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    GameData record;
    std::string why;
    // Decoding into a local record comes before any write to the store, so a bad file neither
    // replaces the record nor leaves a needless copy.
    if (!decodeSaveText(text, record, &why)) {
        std::cerr << "manavolley save import: " << file.string() << " cannot be decoded (" << why
                  << "); the stored record is unchanged\n";
        return 1;
    }
    if (store.hasKey(kGameDataKey)) {
        // Copied as stored, whatever form it has, so even an entry this game cannot read survives.
        const std::string key =
            keepStoredRecordAside(store, "GameData.import.", "the record is replaced by an import");
        // An empty key means the copy was not written; going on would overwrite the only copy.
        if (key.empty()) {
            std::cerr << "manavolley save import: cannot keep the current record aside; nothing imported\n";
            return 1;
        }
        std::cout << "kept the previous record as \"" << key << "\"\n";
    }
    // Re-encoded by our writer, with the lastSaveTime the file carries.
    if (!store.setString(kGameDataKey, encodeSaveText(record))) {
        std::cerr << "manavolley save import: cannot write the store " << store.file().string() << "\n";
        return 1;
    }
    std::cout << "imported " << file.string() << "\n";
    return 0;
}

} // namespace

std::optional<int> runSaveCommand(std::span<const std::string_view> args) {
    // "save" is the first word that is not --data-dir or its folder, so the folder may come first too.
    std::size_t first = 0;
    // Steps over two words for "--data-dir DIR" and one for "--data-dir=DIR": with "--data-dir d
    // save export f" it stops at index 2. A trailing "--data-dir" carries first past the end,
    // hence the >= test below.
    while (first < args.size() && args[first].starts_with("--data-dir"))
        first += args[first] == "--data-dir" ? 2 : 1;
    if (first >= args.size() || args[first] != "save") return std::nullopt;
    std::vector<std::string_view> positional;
    std::filesystem::path dataDir;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Skipped by position, not by text, so a file that is itself called "save" still counts as
        // an argument.
        if (i == first) continue;
        if (args[i] == "--data-dir") {
            if (i + 1 >= args.size()) return usage("--data-dir needs a folder");
            dataDir = std::filesystem::path(std::string(args[++i]));
        } else if (args[i].starts_with("--data-dir=")) {
            // 11 is the length of "--data-dir=". An empty rest leaves dataDir empty, which falls
            // back to the default folder below. When the option is repeated, the last one wins.
            dataDir = std::filesystem::path(std::string(args[i].substr(11)));
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 2 || (positional[0] != "export" && positional[0] != "import"))
        return usage("expected export or import and one file");
    if (dataDir.empty()) dataDir = engine::defaultDataDir();
    if (dataDir.empty()) {
        std::cerr << "manavolley save: no data folder\n";
        return 1;
    }
    const std::filesystem::path storeFile = dataDir / engine::kPrefsFileName;
    std::error_code ec;
    // Checked before the store is opened, so a folder without a store gets a plain message. A
    // failing exists call counts as no file.
    if (positional[0] == "export" && !std::filesystem::exists(storeFile, ec)) {
        std::cerr << "manavolley save export: no saved record in " << dataDir.string() << "\n";
        return 1;
    }
    if (positional[0] == "import") std::filesystem::create_directories(dataDir, ec);
    // Export only reads, so a record on read-only media can always be got out.
    engine::KeyValueStore store(storeFile, positional[0] == "export" ? engine::StoreAccess::ReadOnly
                                                                     : engine::StoreAccess::ReadWrite);
    if (!store.isOpen()) {
        std::cerr << "manavolley save: " << store.error() << "\n";
        return 1;
    }
    const std::filesystem::path file{std::string(positional[1])};
    return positional[0] == "export" ? exportSave(store, file) : importSave(store, file);
}

std::optional<int> runSaveCommand(int argc, char** argv) {
    std::vector<std::string_view> args;
    // Starts at 1 to leave out the program name. The views point into argv, which outlives the
    // call.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return runSaveCommand(args);
}
