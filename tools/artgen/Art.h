#pragma once
// What the art generator produces: pictures (SVG text rasterised to PNG by asset path), templates (layout
// JSON by asset path) and contact sheets (one PNG per family, cells of pictures or sheet-only drawings).
#include "tools/artgen/Svg.h"

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace artgen {

using nlohmann::json;

struct SheetCell {
    std::string picture; // asset path of a picture, or a key of Output::sheetPictures
};

struct Sheet {
    std::string name; // file name without extension
    int cell = 128;   // cell size in pixels; pictures are fitted into it
    int columns = 8;
    std::vector<SheetCell> cells;
};

// A battle scene put together from finished pictures, to judge the whole look: pictures placed with their
// centres at reference-pixel positions (720×1280, y down), optionally shrunk by a whole factor.
struct Placement {
    std::string picture;
    double x = 0, y = 0;
    int shrink = 1;
};
struct Mockup {
    std::string name;
    std::vector<Placement> items; // drawn in order, the first is the background
};

struct Output {
    std::map<std::string, std::string> pictures; // asset path → SVG text (shipped)
    // Pictures cut down to their drawn part after rasterising; a template node showing one is moved by
    // the cut's offset, so the drawing stays where it was drawn.
    std::set<std::string> trimmed;
    std::map<std::string, std::string> sheetPictures; // key → SVG text (contact sheets only)
    std::map<std::string, json> templates;            // asset path → layout JSON
    std::vector<Sheet> sheets;
    std::vector<Mockup> mockups;

    void picture(const std::string& path, const Svg& svg) { pictures[path] = svg.str(); }
};

// Recipes: one JSON file per family under the recipe folder. Throws std::runtime_error naming the file
// and the problem when a recipe is missing or malformed.
json loadRecipe(const std::string& dir, const std::string& family);
// Reads a field of a recipe member, with a clear error naming the member when it is missing or mistyped.
double numberField(const json& member, const char* key, const std::string& where);
std::string textField(const json& member, const char* key, const std::string& where);
Rgb colorField(const json& member, const char* key, const std::string& where);

// Layout JSON helpers.
json node(const std::string& name, json components = json::array(), json children = json::array());
json spriteComp(const std::string& path, double depthOffset = 0, bool additive = false);
json vec(double x, double y);

// Families (each reads its recipe and fills the output).
void makeUnits(const std::string& recipes, Output& out);
void makeDragons(const std::string& recipes, Output& out);
void makeHeroes(const std::string& recipes, Output& out);
void makeArena(const std::string& recipes, Output& out);
void makeMissiles(const std::string& recipes, Output& out);
void makeEffects(const std::string& recipes, Output& out);
void makeStaffs(const std::string& recipes, Output& out);
void makeStones(const std::string& recipes, Output& out);
void makeDevilStones(const std::string& recipes, Output& out);
void makeBackgrounds(const std::string& recipes, Output& out);
void makeBattlefield(const std::string& recipes, Output& out);

} // namespace artgen
