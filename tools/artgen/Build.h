#pragma once
// The whole art build: draws every family from the recipes, rasterises the drawings on a few threads,
// writes the pictures and templates into the asset folder and one contact sheet per family.
#include "engine/render/Sprite.h"

#include <string>

namespace artgen {

struct BuildFolders {
    std::string recipes; // the committed recipes
    std::string assets;  // the generated asset root (pictures as PNG, templates as JSON)
    std::string sheets;  // contact sheets
    std::string work;    // the SVG drawings, kept for inspection
};

struct BuildResult {
    bool ok = false;
    std::string error;
    size_t pictures = 0, templates = 0, sheets = 0;
};

BuildResult buildArt(const BuildFolders& folders, engine::ImageDecoder& decoder, unsigned threads);

} // namespace artgen
