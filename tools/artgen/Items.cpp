// The staff grades, the power/mana/soul stones and the devil stone families: gems and staffs drawn from
// a few parameters per member, so each member is its own and each family stays one family.
#include "tools/artgen/Art.h"

#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>

namespace artgen {

namespace {

std::string P(double x, double y) {
    return num(x) + " " + num(y);
}

std::vector<std::pair<double, double>> ring(double cx, double cy, double rx, double ry, int n, double rot,
                                            const std::vector<double>& radii = {}) {
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < n; ++i) {
        const double a = (rot + 360.0 * i / n) * std::numbers::pi / 180;
        const double k = radii.empty() ? 1 : radii[size_t(i) % radii.size()];
        pts.push_back({cx + rx * k * std::cos(a), cy + ry * k * std::sin(a)});
    }
    return pts;
}

std::string ovalD(double cx, double cy, double rx, double ry) {
    return polyD(ring(cx, cy, rx, ry, 32, 0));
}

// The outline of a gem cut around (cx, cy) with rough radius r.
std::string cutD(const std::string& cut, double cx, double cy, double r, unsigned seed) {
    if (cut == "round") return polyD(ring(cx, cy, r, r, 40, 0));
    if (cut == "oval") return polyD(ring(cx, cy, r * 0.78, r, 40, 0));
    if (cut == "hex") return polyD(ring(cx, cy, r, r, 6, -90));
    if (cut == "oct") return polyD(ring(cx, cy, r, r, 8, -67.5));
    if (cut == "square") return polyD(ring(cx, cy, r * 1.05, r * 1.05, 4, -45));
    if (cut == "diamond") return polyD(ring(cx, cy, r * 0.8, r * 1.1, 4, -90));
    if (cut == "tri") return polyD(ring(cx, cy + r * 0.15, r * 1.1, r * 1.1, 3, -90));
    if (cut == "star") return starD(cx, cy, 6, r * 1.1, r * 0.7, -90);
    if (cut == "drop")
        return "M" + P(cx, cy - r * 1.15) + "Q" + P(cx + r * 1.05, cy + r * 0.05) + " " +
               P(cx + r * 0.75, cy + r * 0.55) + "A" + num(r * 0.8) + " " + num(r * 0.8) + " 0 0 1 " +
               P(cx - r * 0.75, cy + r * 0.55) + "Q" + P(cx - r * 1.05, cy + r * 0.05) + " " +
               P(cx, cy - r * 1.15) + "Z";
    if (cut == "heart")
        return "M" + P(cx, cy + r * 1.0) + "Q" + P(cx - r * 1.25, cy) + " " +
               P(cx - r * 0.95, cy - r * 0.55) + "Q" + P(cx - r * 0.5, cy - r * 1.05) + " " +
               P(cx, cy - r * 0.5) + "Q" + P(cx + r * 0.5, cy - r * 1.05) + " " +
               P(cx + r * 0.95, cy - r * 0.55) + "Q" + P(cx + r * 1.25, cy) + " " + P(cx, cy + r * 1.0) + "Z";
    if (cut == "eye")
        return "M" + P(cx - r * 1.15, cy) + "Q" + P(cx, cy - r * 1.2) + " " + P(cx + r * 1.15, cy) + "Q" +
               P(cx, cy + r * 1.2) + " " + P(cx - r * 1.15, cy) + "Z";
    if (cut == "shield")
        return "M" + P(cx - r * 0.9, cy - r * 0.85) + "L" + P(cx + r * 0.9, cy - r * 0.85) + "L" +
               P(cx + r * 0.85, cy) + "Q" + P(cx + r * 0.6, cy + r * 0.8) + " " + P(cx, cy + r * 1.1) + "Q" +
               P(cx - r * 0.6, cy + r * 0.8) + " " + P(cx - r * 0.85, cy) + "Z";
    if (cut == "rough") {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> u(0.78, 1.08);
        std::vector<double> radii;
        for (int i = 0; i < 9; ++i) radii.push_back(u(rng));
        return polyD(ring(cx, cy, r, r * 0.9, 9, double(seed % 40), radii));
    }
    throw std::runtime_error("unknown gem cut \"" + cut + "\"");
}

// A gem in the house style: outline, body gradient, facets from the centre, highlight and sparkle.
std::string gemArt(Svg& svg, const std::string& cut, const Rgb& c, double cx, double cy, double r, int facets,
                   unsigned seed, double sparkle) {
    std::string o;
    const std::string d = cutD(cut, cx, cy, r, seed);
    const Rgb line = outlineOf(c);
    o += pathEl(d, svg.radial(lighter(c, 0.55), 1, darker(c, 0.35), 1, 0.38, 0.32, 0.75));
    // Facet lines from a small table to the rim.
    if (facets > 0) {
        const double t = r * 0.42;
        o += pathEl(polyD(ring(cx - r * 0.05, cy - r * 0.08, t, t, std::max(3, facets), -90)),
                    hex(lighter(c, 0.35)), hex(lighter(c, 0.6)), 1.5, 0.7);
        for (const auto& [x, y] : ring(cx, cy, r * 0.92, r * 0.92, std::max(3, facets), -90))
            o += lineEl(cx + (x - cx) * 0.45, cy + (y - cy) * 0.45, x, y, hex(lighter(c, 0.5)), 1.3, 0.55);
    }
    o += pathEl("M" + P(cx - r * 0.6, cy - r * 0.2) + "Q" + P(cx - r * 0.5, cy - r * 0.65) + " " +
                    P(cx - r * 0.1, cy - r * 0.7),
                "", "#ffffff", r * 0.14, 0.85);
    o += pathEl(d, "", hex(line), 3);
    if (sparkle > 0)
        o += pathEl(starD(cx + r * 0.45, cy - r * 0.5, 4, r * 0.35 * sparkle + 3, 1.5, -90), "#ffffff", "", 0,
                    0.95);
    return o;
}

std::string settingArt(const std::string& setting, double cx, double cy, double r, int prongs) {
    if (setting == "none" || setting.empty()) return "";
    const Rgb metal = setting == "gold"       ? parseHex("#f2c14e")
                      : setting == "silver"   ? parseHex("#c9d3e0")
                      : setting == "bone"     ? parseHex("#e8dcc0")
                      : setting == "obsidian" ? parseHex("#2b2236")
                                              : parseHex("#b87333");
    std::string o;
    o += circleEl(cx, cy, r * 1.22, "", hex(outlineOf(metal)), r * 0.3);
    o += circleEl(cx, cy, r * 1.22, "", hex(metal), r * 0.18);
    for (const auto& [x, y] : ring(cx, cy, r * 1.22, r * 1.22, std::max(3, prongs), -90)) {
        o += pathEl(polyD({{x - 4, y}, {cx + (x - cx) * 1.22, cy + (y - cy) * 1.22}, {x + 4, y}}), hex(metal),
                    hex(outlineOf(metal)), 2);
    }
    return o;
}

} // namespace

// ---- staffs ----

void makeStaffs(const std::string& recipes, Output& out) {
    json r = loadRecipe(recipes, "staffs");
    Sheet sheet{"staffs", 112, 13, {}};
    int n = 0;
    std::string top;
    for (const json& m : r["members"]) {
        const std::string where = "staffs.json staff_" + std::to_string(n);
        const std::string material = textField(m, "material", where);
        const Rgb shaft = colorField(m, "shaft", where), trim = colorField(m, "trim", where),
                  gem = colorField(m, "gem", where);
        const double gemSize = numberField(m, "gemSize", where), glow = numberField(m, "glow", where);
        const int ornaments = int(numberField(m, "ornaments", where)),
                  bands = int(numberField(m, "bands", where));
        const std::string head = textField(m, "head", where);
        Svg svg(96, 220);
        const double cx = 48, hy = 52; // the gem's centre
        std::string o;
        // Glow behind the head, larger and stronger with the grade.
        if (glow > 0)
            o += circleEl(cx, hy, 24 + 26 * glow, svg.radial(lighter(gem, 0.3), 0.35 + 0.5 * glow, gem, 0));
        // Shaft: tapered, darker outline, one highlight stripe on the left.
        const double wTop = 5 + 1.5 * (material != "wood"), wBot = 3.5;
        const std::string shaftD = "M" + P(cx - wTop, hy + 14) + "L" + P(cx - wBot, 212) + "Q" + P(cx, 217) +
                                   " " + P(cx + wBot, 212) + "L" + P(cx + wTop, hy + 14) + "Z";
        o += pathEl(shaftD, hex(shaft), hex(outlineOf(shaft)), 3);
        o += lineEl(cx - wTop * 0.45, hy + 18, cx - wBot * 0.4, 206, hex(lighter(shaft, 0.4)), 1.8, 0.8);
        if (material == "wood") {
            for (int k = 0; k < 3; ++k)
                o += ellipseEl(cx + (k % 2 ? 1.5 : -1.5), 100 + k * 36, 1.6, 3.2, hex(darker(shaft, 0.4)));
        } else if (material == "crystal") {
            for (int k = 0; k < 5; ++k)
                o += lineEl(cx - 3, 90 + k * 24, cx + 3, 102 + k * 24, hex(lighter(shaft, 0.6)), 1.4, 0.8);
        } else if (material == "runed" || material == "celestial") {
            for (int k = 0; k < 4; ++k)
                o += pathEl(starD(cx, 98 + k * 28, material == "runed" ? 3 : 4, 3.5, 1.4),
                            hex(lighter(gem, 0.3)));
        }
        for (int b = 0; b < bands; ++b) {
            const double y = hy + 24 + b * (130.0 / std::max(1, bands));
            o += rectEl(cx - wTop - 1.5, y, 2 * wTop + 3, 5, 2, hex(trim), hex(outlineOf(trim)), 2);
        }
        // Butt cap.
        o += circleEl(cx, 212, 4.5, hex(trim), hex(outlineOf(trim)), 2);
        // Head: the cradle that holds the gem.
        const Rgb cradle = head == "knob" ? shaft : trim;
        if (head == "knob") {
            o += styledShape(blobD(cx, hy + 6, 15, 12, 5, 0.12, 0.7), cradle, 3, cx, hy + 6, 14);
        } else if (head == "claw" || head == "crescent" || head == "crown" || head == "halo" ||
                   head == "wings") {
            const int prongs = head == "claw" ? 3 : head == "crown" ? 5 : 4;
            if (head == "crescent" || head == "halo" || head == "wings")
                o += pathEl("M" + P(cx - 22, hy - 12) + "Q" + P(cx - 20, hy + 22) + " " + P(cx, hy + 22) +
                                "Q" + P(cx + 20, hy + 22) + " " + P(cx + 22, hy - 12) + "Q" +
                                P(cx + 12, hy + 12) + " " + P(cx, hy + 12) + "Q" + P(cx - 12, hy + 12) + " " +
                                P(cx - 22, hy - 12) + "Z",
                            hex(cradle), hex(outlineOf(cradle)), 3);
            for (int k = 0; k < prongs && head != "crescent"; ++k) {
                const double a =
                    (-90 + (k - (prongs - 1) / 2.0) * (head == "crown" ? 34 : 48)) * std::numbers::pi / 180;
                const double x = cx + std::cos(a) * (gemSize + 8), y = hy + 6 + std::sin(a) * (gemSize + 10);
                o += pathEl("M" + P(cx - 4, hy + 14) + "Q" + P(x, hy + 10) + " " + P(x, y) + "L" +
                                P(x + 3, y + 4) + "Q" + P(cx + 4, hy + 8) + " " + P(cx + 4, hy + 14) + "Z",
                            hex(cradle), hex(outlineOf(cradle)), 2.5);
            }
            o += styledShape(ovalD(cx, hy + 14, 9, 5), cradle, 2.5, cx, hy + 14, 8);
        }
        if (head == "halo") o += circleEl(cx, hy, gemSize + 14, "", hex(lighter(trim, 0.3)), 3, 0.9);
        if (head == "wings")
            for (int side = -1; side <= 1; side += 2)
                o += styledShape("M" + P(cx + side * 10, hy + 6) + "Q" + P(cx + side * 34, hy - 30) + " " +
                                     P(cx + side * 44, hy - 24) + "Q" + P(cx + side * 36, hy - 8) + " " +
                                     P(cx + side * 40, hy + 2) + "Q" + P(cx + side * 28, hy + 2) + " " +
                                     P(cx + side * 30, hy + 12) + "Q" + P(cx + side * 20, hy + 10) + " " +
                                     P(cx + side * 10, hy + 6) + "Z",
                                 lighter(trim, 0.5), 2.5, cx + side * 28, hy - 6, 12);
        // The gem, then ornaments: side gems climbing the shaft, and floating sparks at the top grades.
        o += gemArt(svg,
                    head == "knob" ? "round"
                    : gemSize > 13 ? "oct"
                                   : "hex",
                    gem, cx, hy, gemSize, material == "wood" ? 0 : 6, unsigned(n), std::min(1.0, glow + 0.3));
        for (int k = 0; k < ornaments; ++k) {
            const double side = k % 2 ? 1 : -1, y = hy + 26 + (k / 2) * 16;
            if (k < 4)
                o += gemArt(svg, "diamond", lighter(gem, 0.15), cx + side * 11, y, 4.5, 0, unsigned(k), 0);
            else
                o += pathEl(starD(cx + side * (28 + k), hy - 20 - (k - 4) * 8, 4, 6, 2),
                            hex(lighter(gem, 0.6)), "", 0, 0.9);
        }
        svg.raw(o);
        const std::string path = "Staff/staff_" + std::to_string(n);
        out.picture(path, svg);
        sheet.cells.push_back({path});
        top = svg.str();
        ++n;
    }
    if (n != 52) throw std::runtime_error("staffs.json: needs 52 grades");
    // The grade after the top one is asked for by the upgrade screen: it shows the top staff again.
    out.pictures["Staff/staff_52"] = top;
    out.sheets.push_back(sheet);
}

// ---- stones ----

void makeStones(const std::string& recipes, Output& out) {
    json r = loadRecipe(recipes, "stones");
    Sheet sheet{"stones", 112, 13, {}};
    {
        Svg svg(96, 96);
        svg.raw(circleEl(48, 48, 38, "#1b1f3b", "#8a7fb8", 3, 0.85));
        svg.raw(circleEl(48, 48, 30, "", "#5d5486", 2.5));
        svg.raw(rectEl(43, 28, 10, 40, 4, "#ffd54a", "#6b4f0a", 2.5));
        svg.raw(rectEl(28, 43, 40, 10, 4, "#ffd54a", "#6b4f0a", 2.5));
        svg.raw(rectEl(44.5, 29.5, 7, 37, 3, "#ffd54a"));
        out.picture("Stone/add", svg);
        sheet.cells.push_back({"Stone/add"});
    }
    int n = 0;
    for (const json& m : r["members"]) {
        ++n;
        const std::string where = "stones.json stone" + std::to_string(n);
        Svg svg(96, 96);
        const Rgb c = colorField(m, "color", where);
        const double glow = numberField(m, "glow", where);
        std::string o;
        if (glow > 0) o += circleEl(48, 48, 46, svg.radial(lighter(c, 0.3), 0.25 + 0.45 * glow, c, 0));
        const std::string setting = m.value("setting", std::string("none"));
        o += settingArt(setting, 48, 48, 28, int(m.value("prongs", 4)));
        o += gemArt(svg, textField(m, "cut", where), c, 48, 48, 30, int(numberField(m, "facets", where)),
                    unsigned(n), glow);
        svg.raw(o);
        const std::string path = "Stone/stone" + std::to_string(n);
        out.picture(path, svg);
        sheet.cells.push_back({path});
    }
    if (n != 38) throw std::runtime_error("stones.json: needs 38 stones");
    out.sheets.push_back(sheet);
}

void makeDevilStones(const std::string& recipes, Output& out) {
    json r = loadRecipe(recipes, "devilstones");
    const std::vector<std::pair<std::string, int>> families = {
        {"Low", 14},  {"Mid", 18},      {"High", 49},      {"Legend", 41},   {"Collection", 36},
        {"Rare", 31}, {"RealRare", 11}, {"OpenSkill1", 3}, {"OpenSkill2", 3}};
    std::map<std::string, int> counts;
    std::map<std::string, Sheet> sheets;
    for (const json& m : r["members"]) {
        const std::string family = textField(m, "family", "devilstones.json");
        const int index = ++counts[family];
        const std::string where = "devilstones.json " + family + " " + std::to_string(index);
        Svg svg(96, 96);
        const Rgb c = colorField(m, "color", where);
        const double glow = numberField(m, "glow", where);
        const int spikes = int(numberField(m, "spikes", where));
        const std::string inner = textField(m, "inner", where);
        std::string o;
        if (glow > 0) o += circleEl(48, 48, 47, svg.radial(lighter(c, 0.2), 0.2 + 0.55 * glow, c, 0));
        // Devil horns or spikes around the stone.
        for (int k = 0; k < spikes; ++k) {
            const double a =
                (-90 + (k - (spikes - 1) / 2.0) * (spikes > 2 ? 40 : 70)) * std::numbers::pi / 180;
            const double x = 48 + std::cos(a) * 30, y = 48 + std::sin(a) * 30;
            const double tx = 48 + std::cos(a) * 46, ty = 48 + std::sin(a) * 46;
            const Rgb horn = parseHex(m.value("horn", std::string("#2b1a2e")));
            o += pathEl(polyD({{x + std::sin(a) * 7, y - std::cos(a) * 7},
                               {tx, ty},
                               {x - std::sin(a) * 7, y + std::cos(a) * 7}}),
                        hex(horn), hex(outlineOf(horn)), 2.5);
        }
        o += settingArt(m.value("setting", std::string("none")), 48, 48, 27, int(m.value("prongs", 4)));
        o += gemArt(svg, textField(m, "cut", where), c, 48, 48, 29, int(numberField(m, "facets", where)),
                    unsigned(index * 7 + family.size()), glow);
        const Rgb mark = lighter(c, 0.75);
        if (inner == "eye") {
            o += ellipseEl(48, 50, 11, 7, "#1a0a14", hex(mark), 2);
            o += ellipseEl(48, 50, 3, 6, hex(mark));
        } else if (inner == "rune") {
            o += pathEl("M42 40L54 40L46 50L56 60L40 60", "", hex(mark), 3, 0.9);
        } else if (inner == "star") {
            o += pathEl(starD(48, 50, 5, 10, 4), hex(mark), "", 0, 0.9);
        } else if (inner == "swirl") {
            o += pathEl("M48 50m-8 0a8 8 0 1 1 8 8a5 5 0 1 1 -5 -5", "", hex(mark), 2.5, 0.85);
        } else if (inner == "skull") {
            o += circleEl(48, 47, 9, hex(mark), "#1a0a14", 1.5);
            o += rectEl(43, 52, 10, 6, 2, hex(mark), "#1a0a14", 1.5);
            o += circleEl(44.5, 47, 2.6, "#1a0a14");
            o += circleEl(51.5, 47, 2.6, "#1a0a14");
        } else if (inner == "wing") {
            for (int side = -1; side <= 1; side += 2)
                o += pathEl("M" + P(48 + side * 3, 52) + "Q" + P(48 + side * 16, 36) + " " +
                                P(48 + side * 20, 42) + "Q" + P(48 + side * 14, 50) + " " +
                                P(48 + side * 3, 52) + "Z",
                            hex(mark), "", 0, 0.9);
        } else if (inner != "none") {
            throw std::runtime_error(where + ": unknown inner mark \"" + inner + "\"");
        }
        svg.raw(o);
        const std::string path =
            "DevilStone/" + family + "/" + (family == "Collection" ? "c" : "") + std::to_string(index);
        out.picture(path, svg);
        auto& s = sheets[family];
        if (s.name.empty()) s = {"devil_" + family, 112, family == "Collection" ? 12 : 10, {}};
        s.cells.push_back({path});
    }
    for (const auto& [family, count] : families) {
        if (counts[family] != count)
            throw std::runtime_error("devilstones.json: " + family + " needs " + std::to_string(count) +
                                     " stones, has " + std::to_string(counts[family]));
        out.sheets.push_back(sheets[family]);
    }
    if (counts.size() != families.size()) throw std::runtime_error("devilstones.json: unknown family");
}

} // namespace artgen
