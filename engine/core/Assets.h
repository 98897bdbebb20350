#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Asset paths are relative, use '/' and carry no extension: "Level/level" is assets/Level/level.csv.
// They are looked up first in the committed assets/ folder, then in the build's generated one.

// The text of an asset; nullopt (and one log line per missing path) when there is none.
std::optional<std::string> loadTextAsset(std::string_view path);
// The asset paths (no extension) in a folder and its subfolders, sorted, each once.
std::vector<std::string> listAssets(std::string_view folder);
// The file behind an asset path, for loaders of binary assets (sprites, sounds, templates). When
// `extensions` is not empty only files with one of them (e.g. ".png") count. Logs nothing.
std::optional<std::filesystem::path> findAssetFile(std::string_view path,
                                                   const std::vector<std::string>& extensions = {});

// The roots searched, in order. Tests may point them elsewhere; an empty list restores the defaults.
std::vector<std::filesystem::path> assetRoots();
void setAssetRootsForTests(std::vector<std::filesystem::path> roots);

} // namespace engine
