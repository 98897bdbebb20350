// The staff grades, the power/mana/soul stones and the devil stone families: gems and staffs drawn from
// a few parameters per member, so each member is its own and each family stays one family.
#include "tools/artgen/Art.h"

#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>

namespace artgen {

namespace {

// Formats one coordinate pair for path data. Callers join it straight to a command letter, so a
// space is added by hand only between pairs that share one command.
std::string P(double x, double y) {
    return num(x) + " " + num(y);
}

// Places n points evenly round an ellipse, starting at rot degrees. SVG y runs downwards, so -90
// starts at the top and the points go clockwise on screen: n = 4 gives top, right, bottom, left.
// The first point is not repeated at the end, and n of 0 gives an empty list.
std::vector<std::pair<double, double>> ring(double cx, double cy, double rx, double ry, int n, double rot,
                                            const std::vector<double>& radii = {}) {
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < n; ++i) {
        const double a = (rot + 360.0 * i / n) * std::numbers::pi / 180;
        // The optional factors push points in or out and repeat from the start when there are
        // fewer than n. An empty list has to be caught first, because the modulo would divide by
        // zero.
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
    // r is a rough size that the cuts stretch or shrink: the oval is 0.78 r to each side, while
    // the drop's tip lies 1.15 r above the centre, so a caller needs some room beyond r.
    if (cut == "round") return polyD(ring(cx, cy, r, r, 40, 0));
    if (cut == "oval") return polyD(ring(cx, cy, r * 0.78, r, 40, 0));
    if (cut == "hex") return polyD(ring(cx, cy, r, r, 6, -90));
    // -67.5 is half of the 45 degree step away from the top, so the octagon has a flat side up
    // instead of a corner.
    if (cut == "oct") return polyD(ring(cx, cy, r, r, 8, -67.5));
    // Corners on the diagonals give upright sides; half a side is 1.05 r times 0.707, about 0.74
    // r.
    if (cut == "square") return polyD(ring(cx, cy, r * 1.05, r * 1.05, 4, -45));
    if (cut == "diamond") return polyD(ring(cx, cy, r * 0.8, r * 1.1, 4, -90));
    // The shift downwards balances the triangle round the centre: with r = 20 the tip lies 19
    // above cy and the base 14 below, instead of 22 and 11.
    if (cut == "tri") return polyD(ring(cx, cy + r * 0.15, r * 1.1, r * 1.1, 3, -90));
    if (cut == "star") return starD(cx, cy, 6, r * 1.1, r * 0.7, -90);
    // Two curves run from the tip down the sides and an arc joins them from right to left. Its
    // sweep flag of 1 makes it bulge downwards; 0 would hollow the bottom out.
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
        // The seed alone decides the shape, so a member keeps its stone from run to run. The
        // standard fixes the generator's numbers but not how the distribution maps them, so
        // another standard library may cut the stones differently.
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> u(0.78, 1.08);
        std::vector<double> radii;
        for (int i = 0; i < 9; ++i) radii.push_back(u(rng));
        // The nine corners take one radius each. They stand 40 degrees apart, so seed % 40 covers
        // the whole-degree turns that make a difference: seed 47 starts at 7 degrees.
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
    // The gradient is made by the svg passed in, so the returned markup belongs in that same svg;
    // the makers below all add it there.
    o += pathEl(d, svg.radial(lighter(c, 0.55), 1, darker(c, 0.35), 1, 0.38, 0.32, 0.75));
    // Facet lines from a small table to the rim.
    if (facets > 0) {
        const double t = r * 0.42;
        // A count of 0 skips the facets altogether, while 1 or 2 is raised to 3, the fewest
        // corners that enclose an area. The table sits slightly up and to the left, towards the
        // highlight.
        o += pathEl(polyD(ring(cx - r * 0.05, cy - r * 0.08, t, t, std::max(3, facets), -90)),
                    hex(lighter(c, 0.35)), hex(lighter(c, 0.6)), 1.5, 0.7);
        // The count and start angle match the table's, so each line begins near one of its
        // corners: 0.45 of the way to a rim of 0.92 r is 0.414 r, just under the table's 0.42 r.
        for (const auto& [x, y] : ring(cx, cy, r * 0.92, r * 0.92, std::max(3, facets), -90))
            o += lineEl(cx + (x - cx) * 0.45, cy + (y - cy) * 0.45, x, y, hex(lighter(c, 0.5)), 1.3, 0.55);
    }
    o += pathEl("M" + P(cx - r * 0.6, cy - r * 0.2) + "Q" + P(cx - r * 0.5, cy - r * 0.65) + " " +
                    P(cx - r * 0.1, cy - r * 0.7),
                "", "#ffffff", r * 0.14, 0.85);
    // The outline is traced again without a fill, after the facets and the highlight, so that only
    // the sparkle lies over it.
    o += pathEl(d, "", hex(line), 3);
    // The added 3 keeps the sparkle visible on small gems: r = 30 with sparkle 0.5 gives 5.25 + 3
    // = 8.25. A sparkle of 0 leaves it out, as the charms and side gems do.
    if (sparkle > 0)
        o += pathEl(starD(cx + r * 0.45, cy - r * 0.5, 4, r * 0.35 * sparkle + 3, 1.5, -90), "#ffffff", "", 0,
                    0.95);
    return o;
}

// A metal ring with prongs for the stones. Both stone makers add it before the gem, so the gem
// covers whatever reaches inwards.
std::string settingArt(const std::string& setting, double cx, double cy, double r, int prongs) {
    if (setting == "none" || setting.empty()) return "";
    // A name outside these four takes the last colour without an error, unlike an unknown cut,
    // which throws.
    const Rgb metal = setting == "gold"       ? parseHex("#f2c14e")
                      : setting == "silver"   ? parseHex("#c9d3e0")
                      : setting == "bone"     ? parseHex("#e8dcc0")
                      : setting == "obsidian" ? parseHex("#2b2236")
                                              : parseHex("#b87333");
    std::string o;
    // The wide dark ring goes first and the narrower metal one on top, which leaves a dark rim on
    // both sides: for r = 28 the strokes are 8.4 and 5.04 wide, so each rim is 1.68.
    o += circleEl(cx, cy, r * 1.22, "", hex(outlineOf(metal)), r * 0.3);
    o += circleEl(cx, cy, r * 1.22, "", hex(metal), r * 0.18);
    // At least three prongs are drawn. Their tips lie at 1.22 times the ring's own 1.22 r, about
    // 1.49 r: r = 28 reaches 41.7, inside the 48 that a stone picture has from centre to edge.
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
    Sheet sheet{"staffs", 120, 13, {}};
    // n is the grade in the file name and also the source of variation for the ribbon side, knots,
    // leaves and wing size. Inserting a member therefore changes the look of later grades as well
    // as their names.
    int n = 0;
    std::string top;
    for (const json& m : r["members"]) {
        const std::string where = "staffs.json staff_" + std::to_string(n);
        const std::string material = textField(m, "material", where);
        const Rgb shaft = colorField(m, "shaft", where), trim = colorField(m, "trim", where),
                  gem = colorField(m, "gem", where);
        const double gemSize = numberField(m, "gemSize", where), glow = numberField(m, "glow", where);
        const double thick = numberField(m, "thickness", where);
        const int ornaments = int(numberField(m, "ornaments", where)),
                  bands = int(numberField(m, "bands", where));
        const int prongs = int(numberField(m, "prongs", where)),
                  charms = int(numberField(m, "charms", where));
        const std::string head = textField(m, "head", where), cut = textField(m, "cut", where);
        Svg svg(120, 240);
        // The head's position limits the glow: at glow 1 the halo's radius is 22 + 36 = 58, which
        // just touches the top edge at y = 0. A larger glow would be cut off there.
        const double cx = 60, hy = 58; // the gem's centre
        std::string o;
        // Glow and rays behind the head, larger and stronger with the grade.
        if (glow > 0)
            o += circleEl(cx, hy, 22 + 36 * glow, svg.radial(lighter(gem, 0.3), 0.3 + 0.55 * glow, gem, 0));
        // Rays appear only above 0.55 and also reach 30 + 28 = 58 at glow 1, the same limit as the
        // halo.
        if (glow > 0.55)
            o += pathEl(starD(cx, hy, 12, 30 + 28 * glow, 8, -90), hex(lighter(gem, 0.6)), "", 0,
                        0.25 + 0.3 * glow);
        // Ribbon tied under the head.
        if (m.contains("ribbon")) {
            const Rgb rib = colorField(m, "ribbon", where);
            // The ribbon lengthens with the glow, from 34 to 64 at glow 1, and hangs to the right
            // on odd grades and to the left on even ones.
            const double len = 34 + 30 * glow, side = n % 2 ? 1 : -1;
            const std::string d = "M" + P(cx, hy + 24) + "Q" + P(cx + side * 22, hy + 30) + " " +
                                  P(cx + side * 16, hy + 24 + len * 0.6) + "Q" +
                                  P(cx + side * 12, hy + 24 + len) + " " + P(cx + side * 26, hy + 30 + len);
            // The same open path is stroked twice; the 6 wide ribbon over the 10 wide dark stroke
            // leaves an outline of 2 on each side.
            o += pathEl(d, "", hex(outlineOf(rib)), 10);
            o += pathEl(d, "", hex(rib), 6);
        }
        // Shaft: tapered, darker outline, one highlight stripe on the left.
        const double wTop = thick, wBot = thick * 0.65;
        // The shaft starts 14 below the gem's centre, where the head drawn later hides its upper
        // end. thick is half the width at the top: 6 gives 12 there and 7.8 at the bottom.
        const std::string shaftD = "M" + P(cx - wTop, hy + 14) + "L" + P(cx - wBot, 230) + "Q" + P(cx, 236) +
                                   " " + P(cx + wBot, 230) + "L" + P(cx + wTop, hy + 14) + "Z";
        o += pathEl(shaftD, hex(shaft), hex(outlineOf(shaft)), 3);
        o += lineEl(cx - wTop * 0.45, hy + 18, cx - wBot * 0.4, 224, hex(lighter(shaft, 0.4)), 2, 0.8);
        // The material picks the surface pattern. A name without a branch leaves the shaft plain
        // and raises no error, but it still gets the collar, which depends only on the material
        // not being wood.
        if (material == "wood") {
            // Three to five knots, repeating every three grades; the fifth lies at y = 220, still
            // above the cap at the foot.
            for (int k = 0; k < 3 + n % 3; ++k)
                o += ellipseEl(cx + (k % 2 ? 1.5 : -1.5), 100 + k * 30, 1.8, 3.4, hex(darker(shaft, 0.45)));
            // Young branches still carry a few leaves, placed differently every grade.
            const Rgb leaf = hsl(95 + 12 * n, 0.55, 0.42);
            for (int k = 0; k <= n % 3; ++k) {
                // The integer division moves the leaves 22 lower every third grade, and side
                // alternates along the shaft. Grade 4 has two leaves: the first on the left at 58
                // + 30 + 22 = 110, the second on the right at 127.
                const double side = (k + n) % 2 ? 1 : -1, y = hy + 30 + k * 17 + (n / 3) * 22;
                o += styledShape("M" + P(cx + side * wTop, y) + "Q" + P(cx + side * (wTop + 14), y - 12) +
                                     " " + P(cx + side * (wTop + 22), y - 4) + "Q" +
                                     P(cx + side * (wTop + 12), y + 6) + " " + P(cx + side * wTop, y) + "Z",
                                 leaf, 2, cx + side * (wTop + 12), y - 3, 6);
            }
        } else if (material == "silver") {
            for (int k = 0; k < 6; ++k)
                o += lineEl(cx - wTop, 92 + k * 22, cx + wTop, 104 + k * 22, hex(lighter(trim, 0.3)), 2, 0.9);
        } else if (material == "crystal") {
            for (int k = 0; k < 5; ++k)
                o += pathEl(polyD({{cx - wTop + 1, 96.0 + k * 26},
                                   {cx, 88.0 + k * 26},
                                   {cx + wTop - 1, 96.0 + k * 26},
                                   {cx, 104.0 + k * 26}}),
                            hex(lighter(gem, 0.5)), "", 0, 0.8);
        } else if (material == "runed" || material == "celestial") {
            for (int k = 0; k < 4; ++k)
                o += pathEl(starD(cx, 100 + k * 30, material == "runed" ? 3 : 4, wTop * 0.8, wTop * 0.3),
                            hex(lighter(gem, 0.35)));
        }
        for (int b = 0; b < bands; ++b) {
            // Bands share a length of 140 below the head, so more bands stand closer instead of
            // running off the shaft: four bands lie at y = 84, 119, 154 and 189.
            const double y = hy + 26 + b * (140.0 / std::max(1, bands));
            o += rectEl(cx - wTop - 2, y, 2 * wTop + 4, 6, 2.5, hex(trim), hex(outlineOf(trim)), 2);
        }
        // The cap is drawn after the shaft and is 2 wider than its foot on each side, so it covers
        // the rounded end.
        o += circleEl(cx, 230, wBot + 2, hex(trim), hex(outlineOf(trim)), 2.5);
        // Iron and harder staffs carry a spiked collar behind the head.
        if (material != "wood")
            o += styledShape(starD(cx, hy + 2, 6 + prongs, gemSize + 13, gemSize + 5, -90), darker(trim, 0.1),
                             2.5, cx, hy + 2, gemSize + 9);
        // Head: the cradle that holds the gem.
        const Rgb cradle = head == "knob" ? shaft : trim;
        // A knob is a swelling of the shaft itself, in the shaft's colour. It has no separate
        // prongs; the prong count and the grade shape the blob instead.
        if (head == "knob") {
            o += styledShape(blobD(cx, hy + 6, gemSize + 10, gemSize + 6, prongs, 0.14, 0.7 * n), cradle, 3,
                             cx, hy + 6, gemSize + 8);
        } else {
            // Halo and wings get both this cup and the prongs below, a crescent has the cup alone,
            // and the remaining heads have prongs without a cup.
            if (head == "crescent" || head == "halo" || head == "wings") {
                const double w = gemSize + 12;
                o += pathEl("M" + P(cx - w, hy - 14) + "Q" + P(cx - w, hy + 24) + " " + P(cx, hy + 24) + "Q" +
                                P(cx + w, hy + 24) + " " + P(cx + w, hy - 14) + "Q" +
                                P(cx + w * 0.55, hy + 13) + " " + P(cx, hy + 13) + "Q" +
                                P(cx - w * 0.55, hy + 13) + " " + P(cx - w, hy - 14) + "Z",
                            hex(cradle), hex(outlineOf(cradle)), 3);
            }
            if (head != "crescent")
                for (int k = 0; k < prongs; ++k) {
                    const double spread = head == "crown" ? 150.0 / prongs : 120.0 / prongs;
                    // Subtracting (prongs - 1) / 2 centres the fan on straight up, so a single
                    // prong points at -90. A crown with four prongs has 37.5 degrees between them,
                    // at 56.25 and 18.75 on either side of the top.
                    const double a = (-90 + (k - (prongs - 1) / 2.0) * spread) * std::numbers::pi / 180;
                    const double x = cx + std::cos(a) * (gemSize + 9),
                                 y = hy + 2 + std::sin(a) * (gemSize + 11);
                    // The prongs spring from one foot at hy + 15, which the oval drawn after the
                    // loop covers. Their tips lie beyond the gem's radius, so they still show once
                    // the gem is painted over them.
                    o += pathEl("M" + P(cx - 5, hy + 15) + "Q" + P(x, hy + 12) + " " + P(x, y) + "L" +
                                    P(x + 3.5, y + 5) + "Q" + P(cx + 5, hy + 9) + " " + P(cx + 5, hy + 15) +
                                    "Z",
                                hex(cradle), hex(outlineOf(cradle)), 2.5);
                }
            o += styledShape(ovalD(cx, hy + 15, wTop + 5, 6), cradle, 2.5, cx, hy + 15, 8);
        }
        if (head == "halo") o += circleEl(cx, hy, gemSize + 15, "", hex(lighter(trim, 0.3)), 3.5, 0.9);
        if (head == "wings")
            for (int side = -1; side <= 1; side += 2) {
                // k enlarges the wings in four steps from 1 to 1.24, repeating every four grades.
                // The points near the cradle are not multiplied, so the roots stay attached at any
                // size.
                const double k = 1 + 0.08 * (n % 4);
                o += styledShape("M" + P(cx + side * 12, hy + 8) + "Q" + P(cx + side * 36 * k, hy - 32 * k) +
                                     " " + P(cx + side * 52 * k, hy - 26 * k) + "Q" +
                                     P(cx + side * 42 * k, hy - 9) + " " + P(cx + side * 47 * k, hy + 2) +
                                     "Q" + P(cx + side * 33 * k, hy + 3) + " " +
                                     P(cx + side * 35 * k, hy + 14) + "Q" + P(cx + side * 22, hy + 12) + " " +
                                     P(cx + side * 12, hy + 8) + "Z",
                                 lighter(trim, 0.45), 2.5, cx + side * 32, hy - 8, 14);
            }
        // Charms hanging from the cradle.
        for (int k = 0; k < charms; ++k) {
            // The charms are centred under the head, 12 apart, and odd ones hang 8 lower so that
            // neighbours stay apart: three charms lie at x = 48, 60, 72 and y = 92, 100, 92.
            const double x = cx + (k - (charms - 1) / 2.0) * 12, y = hy + 34 + 8 * (k % 2);
            o += lineEl(x, hy + 18, x, y, hex(outlineOf(trim)), 1.5);
            o += gemArt(svg, "round", lighter(gem, 0.1), x, y + 3, 4, 0, unsigned(k), 0);
        }
        // The gem, then ornaments: side gems climbing the shaft, and floating sparks at the top grades.
        o += gemArt(svg, cut, gem, cx, hy, gemSize, material == "wood" ? 0 : 6, unsigned(n),
                    std::min(1.0, glow + 0.3));
        for (int k = 0; k < ornaments; ++k) {
            // Even k goes left and odd k right. The integer division puts each pair at one height,
            // so the side gems sit at y = 88, 88, 106, 106.
            const double side = k % 2 ? 1 : -1, y = hy + 30 + (k / 2) * 18;
            // The first four ornaments are side gems. Later ones float beside the head, each
            // higher and further out: k = 4 is 38 to the left at y = 34, k = 5 is 40 to the right
            // at y = 25.
            if (k < 4)
                o += gemArt(svg, "diamond", lighter(gem, 0.15), cx + side * (wTop + 6), y, 5, 0, unsigned(k),
                            0);
            else
                o += pathEl(starD(cx + side * (30 + 2 * k), hy - 24 - (k - 4) * 9, 4, 7, 2.2),
                            hex(lighter(gem, 0.6)), "", 0, 0.95);
        }
        svg.raw(o);
        const std::string path = "Staff/staff_" + std::to_string(n);
        out.picture(path, svg);
        sheet.cells.push_back({path});
        // Overwritten by each member, so after the loop it holds the last grade's finished
        // picture. It has to be read after svg.raw, or it would lack the drawing.
        top = svg.str();
        ++n;
    }
    // Checking before the extra picture is stored makes sure that top really is grade 51.
    if (n != 52) throw std::runtime_error("staffs.json: needs 52 grades");
    // The grade after the top one is asked for by the upgrade screen: it shows the top staff again.
    out.pictures["Staff/staff_52"] = top;
    // The sheet shows the 52 members only; the repeated top staff has a picture but no cell.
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
        // The second bar's outline crosses the first bar. This slightly smaller fill without an
        // outline paints over the crossing, so the two bars read as one plus sign.
        svg.raw(rectEl(44.5, 29.5, 7, 37, 3, "#ffd54a"));
        out.picture("Stone/add", svg);
        sheet.cells.push_back({"Stone/add"});
    }
    int n = 0;
    for (const json& m : r["members"]) {
        // Counting up before use numbers the stones from 1, unlike the staffs, which start at 0.
        ++n;
        const std::string where = "stones.json stone" + std::to_string(n);
        Svg svg(96, 96);
        const Rgb c = colorField(m, "color", where);
        const double glow = numberField(m, "glow", where);
        std::string o;
        if (glow > 0) o += circleEl(48, 48, 46, svg.radial(lighter(c, 0.3), 0.25 + 0.45 * glow, c, 0));
        const std::string setting = m.value("setting", std::string("none"));
        // The ring for r = 28 is centred at 34.16 and 8.4 wide, so its inner edge lies at about
        // 29.96 and meets a round gem of radius 30. Change both sizes together, or a gap opens
        // between them.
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
    // The list fixes both how many stones each family must have and the order in which the sheets
    // are added.
    const std::vector<std::pair<std::string, int>> families = {
        {"Low", 14},  {"Mid", 18},      {"High", 49},      {"Legend", 41},   {"Collection", 36},
        {"Rare", 31}, {"RealRare", 11}, {"OpenSkill1", 3}, {"OpenSkill2", 3}};
    std::map<std::string, int> counts;
    std::map<std::string, Sheet> sheets;
    for (const json& m : r["members"]) {
        const std::string family = textField(m, "family", "devilstones.json");
        // A family's first stone creates its counter at 0 and so gets index 1. Members of
        // different families may be mixed in the recipe, since only the order within a family
        // matters. An unknown name gets a counter too, which the last check relies on.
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
            // The spikes fan out round straight up, 40 degrees apart, or 70 when there are only
            // two: two stand at -125 and -55, three at -130, -90 and -50.
            const double a =
                (-90 + (k - (spikes - 1) / 2.0) * (spikes > 2 ? 40 : 70)) * std::numbers::pi / 180;
            const double x = 48 + std::cos(a) * 30, y = 48 + std::sin(a) * 30;
            // Tips at 46 stay inside the 48 between the centre and the edge of the picture.
            const double tx = 48 + std::cos(a) * 46, ty = 48 + std::sin(a) * 46;
            const Rgb horn = parseHex(m.value("horn", std::string("#2b1a2e")));
            // The base is laid at right angles to the spike's direction, 7 to each side, so a
            // spike is 14 wide whichever way it points.
            o += pathEl(polyD({{x + std::sin(a) * 7, y - std::cos(a) * 7},
                               {tx, ty},
                               {x - std::sin(a) * 7, y + std::cos(a) * 7}}),
                        hex(horn), hex(outlineOf(horn)), 2.5);
        }
        // Added after the spikes and before the gem, so the ring covers the spikes' feet and the
        // gem covers the ring's inner edge.
        o += settingArt(m.value("setting", std::string("none")), 48, 48, 27, int(m.value("prongs", 4)));
        o += gemArt(svg, textField(m, "cut", where), c, 48, 48, 29, int(numberField(m, "facets", where)),
                    unsigned(index * 7 + family.size()), glow);
        const Rgb mark = lighter(c, 0.75);
        // The mark lies over the finished gem. "none" draws nothing, and a name without a branch
        // throws, so a typing error does not pass as a plain stone.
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
        // Only Collection puts a letter before the number, as in DevilStone/Collection/c1 beside
        // DevilStone/Low/1.
        const std::string path =
            "DevilStone/" + family + "/" + (family == "Collection" ? "c" : "") + std::to_string(index);
        out.picture(path, svg);
        auto& s = sheets[family];
        // An empty name means that the map has just created this sheet, so it is set up once, at
        // the family's first stone.
        if (s.name.empty()) s = {"devil_" + family, 112, family == "Collection" ? 12 : 10, {}};
        s.cells.push_back({path});
    }
    for (const auto& [family, count] : families) {
        // A family with no members at all gets a counter of 0 here, so it fails with "has 0"
        // instead of adding an empty sheet.
        if (counts[family] != count)
            throw std::runtime_error("devilstones.json: " + family + " needs " + std::to_string(count) +
                                     " stones, has " + std::to_string(counts[family]));
        out.sheets.push_back(sheets[family]);
    }
    // By now each listed family has a counter, so a different size can only mean that the recipe
    // names an extra one. The test relies on the loop above having run first.
    if (counts.size() != families.size()) throw std::runtime_error("devilstones.json: unknown family");
}

} // namespace artgen
