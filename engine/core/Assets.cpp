/*
 * Maps asset paths without extension to files below a list of root folders, reads text assets and
 * lists what a folder holds. The lookups go through the roots in order and the first match wins,
 * so an earlier root hides files of the same name in a later one. Paths are checked before they
 * touch the disk. The replaceable root list and the set of misses already logged are shared by the
 * whole process, without a lock.
 */
#include "engine/core/Assets.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

namespace engine {

namespace {
// Empty means that the built-in roots apply.
std::vector<std::filesystem::path>& overrideRoots() {
    static std::vector<std::filesystem::path> r;
    return r;
}

// Paths that loadTextAsset has already complained about, so a text asked for again and again logs
// one line.
std::set<std::string>& reportedMissing() {
    static std::set<std::string> s;
    return s;
}

// Relative, no "." or ".." parts, no backslashes: an asset path can never leave its root.
bool isSafeAssetPath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
    size_t start = 0;
    // `<=` gives a path with a trailing slash one more, empty part, which is refused: for "a/" the
    // second pass starts at 2, the size of the path.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

// Files in `dir` whose name without extension is `stem`, sorted by name so the choice is stable.
std::vector<std::filesystem::path> candidates(const std::filesystem::path& dir, const std::string& stem) {
    std::vector<std::filesystem::path> out;
    // With an error code, a folder missing under one root yields no files instead of an exception.
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::end(it);
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        // stem() drops only the last extension, so "a.b.png" matches the stem "a.b". Files without
        // an extension are left out.
        if (it->path().stem().string() == stem && it->path().has_extension()) out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}
} // namespace

// The order is the priority: source assets come before generated ones.
std::vector<std::filesystem::path> assetRoots() {
    if (!overrideRoots().empty()) return overrideRoots();
    return {MV_SOURCE_ASSETS_DIR, MV_GENERATED_ASSETS_DIR};
}

// An empty list brings the built-in roots back. The log memory is cleared because a path missing
// before may exist under the new roots, and a new miss should be logged again.
void setAssetRootsForTests(std::vector<std::filesystem::path> roots) {
    overrideRoots() = std::move(roots);
    reportedMissing().clear();
}

std::optional<std::filesystem::path> findAssetFile(std::string_view path,
                                                   const std::vector<std::string>& extensions) {
    if (!isSafeAssetPath(path)) return std::nullopt;
    std::filesystem::path rel(path);
    if (!extensions.empty()) {
        // Known extensions: look the few names up directly (in name order, as a folder scan would find
        // them) instead of listing the folder for every picture of a large family.
        std::vector<std::string> exts = extensions;
        // The caller's order of extensions has no effect: {".png", ".jpg"} tries ".jpg" first. The
        // root counts before the extension, so any match in the first root beats the second.
        std::sort(exts.begin(), exts.end());
        const std::string stem = std::string(path);
        for (const auto& root : assetRoots())
            for (const std::string& ext : exts) {
                std::error_code ec;
                // The extension is appended, not replaced, so a name with a dot such as "v1.2"
                // keeps its ".2".
                std::filesystem::path file = root / (stem + ext);
                if (std::filesystem::is_regular_file(file, ec)) return file;
            }
        return std::nullopt;
    }
    for (const auto& root : assetRoots()) {
        for (const auto& file : candidates(root / rel.parent_path(), rel.filename().string())) {
            if (extensions.empty() || std::find(extensions.begin(), extensions.end(),
                                                file.extension().string()) != extensions.end())
                return file;
        }
    }
    return std::nullopt;
}

// A file that can't be read is logged on every call, a missing or refused path only the first
// time.
std::optional<std::string> loadTextAsset(std::string_view path) {
    std::optional<std::filesystem::path> file = findAssetFile(path);
    if (file) {
        std::ifstream in(*file, std::ios::binary);
        if (in) {
            std::ostringstream ss;
            ss << in.rdbuf();
            // Tests bad() rather than fail(), and on the input stream, so an empty file comes back
            // as an empty string and not as an error.
            if (!in.bad()) return ss.str();
        }
        logError("cannot read the asset file " + file->string());
        return std::nullopt;
    }
    // insert() reports true only for a path that is new to the set.
    if (reportedMissing().insert(std::string(path)).second) {
        logError(isSafeAssetPath(path) ? "asset not found: " + std::string(path)
                                       : "asset path refused: " + std::string(path));
    }
    return std::nullopt;
}

std::vector<std::string> listAssets(std::string_view folder) {
    // A set, so the result is sorted and a name found in two roots or with two extensions appears
    // once: "click.wav" and "click.ogg" give one "click".
    std::set<std::string> found;
    std::string prefix(folder);
    while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
    // An empty folder name lists the roots themselves, so it skips the check, which would refuse
    // it.
    if (!prefix.empty() && !isSafeAssetPath(prefix)) return {};
    for (const auto& root : assetRoots()) {
        std::filesystem::path dir = prefix.empty() ? root : root / prefix;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
             !ec && it != std::filesystem::end(it); it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            const std::string name = it->path().filename().string();
            if (name.empty() || name.front() == '.') continue;
            // Relative to the root, not to the folder, and written with forward slashes below: the
            // result, such as "Sounds/ui/click", can be passed to findAssetFile as it is.
            std::filesystem::path rel = std::filesystem::relative(it->path(), root, ec);
            if (ec) continue;
            rel.replace_extension();
            found.insert(rel.generic_string());
        }
    }
    return {found.begin(), found.end()};
}

} // namespace engine
