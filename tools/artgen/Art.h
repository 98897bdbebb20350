#pragma once
// What the art generator produces: pictures (SVG text rasterised to PNG by asset path), templates (layout
// JSON by asset path) and contact sheets (one PNG per family, cells of pictures or sheet-only drawings).
#include "tools/artgen/Svg.h"

#include <map>
#include <nlohmann/json.hpp>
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

struct Output {
    std::map<std::string, std::string> pictures;      // asset path → SVG text (shipped)
    std::map<std::string, std::string> sheetPictures; // key → SVG text (contact sheets only)
    std::map<std::string, json> templates;            // asset path → layout JSON
    std::vector<Sheet> sheets;

    void picture(const std::string& path, const Svg& svg) { pictures[path] = svg.str(); }
    Sheet& sheet(const std::string& name, int cell, int columns) {
        sheets.push_back({name, cell, columns, {}});
        return sheets.back();
    }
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
