// Battlefield backgrounds, the battle panel's own pictures (hero, teacher, devil, chest, open power), the
// HUD icons, the HP bar and the damage number.
#include "tools/artgen/Art.h"

#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>

namespace artgen {

namespace {

// Returns the pair without a path command or outer spaces, so callers write the letter in front
// and, inside a Q or A command, the blank between control point and end point themselves.
std::string P(double x, double y) {
    return num(x) + " " + num(y);
}

// Moves the line width to the end so it can default to 3. Small props pass 2.5 to keep the outline
// in proportion. Callers give roughly the middle of the shape as cx, cy and about half its extent
// as r.
std::string sh(const std::string& d, const Rgb& c, double cx, double cy, double r, double line = 3) {
    return styledShape(d, c, line, cx, cy, r);
}

// ---- backgrounds ----

std::string treeD(double x, double base, double h, double w) {
    // Eleven points run from the tip down the right side and back up the left as a mirror image.
    // With base 380, h 100 and w 40 the tip is at y 280 and the lower skirt at y 360 reaches 28
    // pixels to each side, so the tree is 1.4 times w wide. The trunk is 9.6 pixels across.
    return polyD({{x, base - h},
                  {x + w * 0.5, base - h * 0.55},
                  {x + w * 0.28, base - h * 0.58},
                  {x + w * 0.7, base - h * 0.2},
                  {x + w * 0.12, base - h * 0.22},
                  {x + w * 0.12, base},
                  {x - w * 0.12, base},
                  {x - w * 0.12, base - h * 0.22},
                  {x - w * 0.7, base - h * 0.2},
                  {x - w * 0.28, base - h * 0.58},
                  {x - w * 0.5, base - h * 0.55}});
}

// Markup is gathered in one string from back to front, because SVG paints later elements over
// earlier ones: sky, far layer, ground, props, platform, vignette. Moving a block therefore
// changes what covers what, and also which random numbers it receives.
Svg background(const json& m, const std::string& where) {
    // The centre, (360, 640), is also where the at helper in makeBattlefield puts world (0, 0), so
    // both have to change together if this size does.
    const int W = 720, H = 1280;
    Svg svg(W, H);
    const Rgb sky0 = colorField(m, "sky0", where), sky1 = colorField(m, "sky1", where);
    const Rgb ground0 = colorField(m, "ground0", where), ground1 = colorField(m, "ground1", where);
    const Rgb accent = colorField(m, "accent", where), far = colorField(m, "far", where);
    const std::string theme = textField(m, "theme", where);
    // One generator, seeded from the recipe, feeds the whole picture, so a member redraws the same
    // with the same build. Each u(rng) takes the next number of the stream: adding, removing or
    // moving one shifts everything drawn after it.
    std::mt19937 rng(unsigned(numberField(m, "seed", where)));
    std::uniform_real_distribution<double> u(0, 1);
    const double horizon = 330;
    std::string o;
    // The sky runs 40 pixels past the horizon, down to y 370, which is exactly where the ground
    // rectangle starts, so no gap shows between them.
    o += rectEl(0, 0, W, horizon + 40, 0, svg.linear({{sky0, 1}, {sky1, 1}}));
    // The factor 0.9 keeps star centres above y 297, and opacity varies from 0.3 to 0.9 so that
    // they don't all look equally near.
    for (int i = 0; i < 70; ++i)
        o += circleEl(u(rng) * W, u(rng) * horizon * 0.9, 0.8 + u(rng) * 1.8, "#ffffff", "", 0,
                      0.3 + 0.6 * u(rng));
    // A recipe without the field gets a moon. Switching it off also skips two random draws, so the
    // ridge and everything scattered later come out differently. The ranges keep the centre
    // between x 120 and 600 and between y 70 and 150.
    if (m.value("moon", true)) {
        const double mx = 120 + u(rng) * 480, my = 70 + u(rng) * 80;
        o += circleEl(mx, my, 90, svg.radial(lighter(accent, 0.6), 0.35, accent, 0));
        o += circleEl(mx, my, 34, "#f4f1ff", hex(lighter(sky1, 0.3)), 3);
        o += circleEl(mx + 9, my - 6, 7, "#dcd6f2");
        o += circleEl(mx - 11, my + 10, 5, "#dcd6f2");
    }
    // Far layer: mountains, walls or crystal spires.
    std::string farD = "M0 " + num(horizon + 40);
    // The step of 60 divides 720 evenly, so the last of the 13 ridge points falls exactly on the
    // right edge. A width that isn't a multiple of 60 would end the ridge early with a slope.
    // Peaks lie between y 200 and 290.
    for (int x = 0; x <= W; x += 60) farD += "L" + P(x, horizon - 40 - u(rng) * 90);
    farD += "L" + P(W, horizon + 40) + "Z";
    o += pathEl(farD, hex(far), hex(darker(far, 0.3)), 3);
    if (theme == "forest") {
        // Neighbouring trees are at most 85 pixels apart, while the narrowest is 98 wide at its
        // skirt, so the row closes into a wood. The trunks end at y 380, ten pixels below the
        // ground's top edge, and the ground painted later hides their feet. The other themes' far
        // shapes use the same overlap.
        for (int i = 0; i < 14; ++i) {
            const double x = i * 55 + u(rng) * 30, h = 120 + u(rng) * 90;
            o += pathEl(treeD(x, horizon + 50, h, 70 + u(rng) * 30), hex(darker(far, 0.35 + 0.2 * u(rng))),
                        hex(darker(far, 0.65)), 3);
        }
    } else if (theme == "ruins") {
        for (int i = 0; i < 6; ++i) {
            const double x = i * 130 + u(rng) * 40, h = 80 + u(rng) * 120, w = 40 + u(rng) * 30;
            // The four top corners have different offsets, which makes the broken edge: with h 100
            // they lie at y 280, 270, 285 and 275.
            o += sh("M" + P(x, horizon + 50) + "L" + P(x, horizon + 50 - h) + "L" +
                        P(x + w * 0.3, horizon + 40 - h) + "L" + P(x + w * 0.6, horizon + 55 - h) + "L" +
                        P(x + w, horizon + 45 - h) + "L" + P(x + w, horizon + 50) + "Z",
                    darker(far, 0.2), x + w / 2, horizon - h / 2, w / 2);
            // The window hangs from a fraction of the wall's height. Even for the lowest wall, h
            // 80, it spans y 342 to 364 and so stays above the ground that starts at 370.
            o += rectEl(x + w * 0.3, horizon + 60 - h * 0.6, w * 0.4, 22, 10, hex(accent), "", 0, 0.5);
        }
    } else if (theme == "crystal") {
        for (int i = 0; i < 12; ++i) {
            const double x = u(rng) * W, h = 60 + u(rng) * 140, w = 18 + u(rng) * 20;
            const Rgb c = mix(accent, far, 0.3 + 0.4 * u(rng));
            // The glow goes in before its crystal so that it shines from behind, and it ends at
            // zero opacity so no rim is visible.
            o += circleEl(x, horizon + 40 - h * 0.5, h * 0.6, svg.radial(accent, 0.25, accent, 0));
            o += sh(polyD({{x - w, horizon + 50},
                           {x - w * 0.6, horizon + 50 - h * 0.8},
                           {x, horizon + 50 - h},
                           {x + w * 0.6, horizon + 50 - h * 0.75},
                           {x + w, horizon + 50}}),
                    c, x, horizon + 50 - h / 2, w);
        }
    } else if (theme == "arena") {
        // Stands: rows of arches and banners.
        o += rectEl(0, horizon - 120, W, 170, 0, hex(darker(far, 0.15)), hex(darker(far, 0.5)), 3);
        // The second row is shifted by 31, half the 62 pixel pitch, so its arches stand between
        // those of the first. The arch feet are 44 apart, twice the arc radius of 22, which makes
        // each top an exact half circle.
        for (int row = 0; row < 2; ++row)
            for (int i = 0; i < 12; ++i) {
                const double x = i * 62 + row * 31, y = horizon - 100 + row * 70;
                o += pathEl("M" + P(x + 8, y + 50) + "L" + P(x + 8, y + 18) + "A22 22 0 0 1 " +
                                P(x + 52, y + 18) + "L" + P(x + 52, y + 50) + "Z",
                            hex(darker(far, 0.55)), hex(darker(far, 0.7)), 2.5);
                o += circleEl(x + 30, y + 30, 4, hex(accent), "", 0, 0.8);
            }
        // Hues step by 72 degrees, giving 10, 82, 154, 226 and 298, so the five banners spread
        // evenly round the colour wheel. The middle of the lower edge is 12 pixels higher than its
        // corners and forms the notch.
        for (int i = 0; i < 5; ++i) {
            const double x = 60 + i * 150;
            const Rgb c = hsl(i * 72 + 10, 0.7, 0.45);
            o += sh(polyD({{x, horizon - 150},
                           {x + 34, horizon - 150},
                           {x + 34, horizon - 70},
                           {x + 17, horizon - 82},
                           {x, horizon - 70}}),
                    c, x + 17, horizon - 110, 16);
        }
    } else {
        // This is the one place where the theme is checked. The props loop further down treats
        // whatever is left over as the arena, so a new theme needs a branch here and another
        // there, or it gets torches.
        throw std::runtime_error(where + ": unknown theme \"" + theme + "\"");
    }
    // Ground: from the horizon to the bottom, lighter towards the middle where the fight is.
    o += rectEl(
        0, horizon + 40, W, H - horizon - 40, 0,
        svg.linear({{darker(ground0, 0.2), 1}, {ground0, 1}, {ground1, 1}, {darker(ground1, 0.35), 1}}));
    o += ellipseEl(W / 2.0, 640, 420, 300, svg.radial(lighter(ground0, 0.18), 0.55, ground0, 0));
    // Each row moves down by the current height before that height grows by 12%: 26 at y 390, 29.1
    // at y 416, 32.6 at about y 445. Stones are 2.2 heights wide on a pitch of 2.4, which leaves
    // the joints, and the fmod start shifts rows against each other so the joints don't line up.
    if (theme == "ruins" || theme == "arena") {
        // Paving: rows of stones that shrink towards the horizon.
        for (double y = horizon + 60, h = 26; y < H; y += h, h *= 1.12)
            for (double x = -40 + std::fmod(y, 2 * h); x < W; x += h * 2.4)
                o += rectEl(x, y, h * 2.2, h * 0.85, 6, hex(lighter(ground0, 0.08 + 0.06 * u(rng))),
                            hex(darker(ground0, 0.35)), 2, 0.55);
    }
    if (theme == "arena") {
        o += ellipseEl(W / 2.0, 640, 300, 210, "", hex(accent), 5, 0.55);
        o += ellipseEl(W / 2.0, 640, 200, 140, "", hex(accent), 3, 0.4);
    }
    // A worn path up the middle of the field, and soft patches across it.
    if (theme == "forest" || theme == "crystal") {
        // The path narrows from 300 pixels at the bottom to 80 at y 380, which gives the depth.
        // Its control points, at x 340 and 420, lie right of the middle, so it bends slightly
        // instead of running straight.
        o += pathEl("M" + P(W / 2.0 - 150, H) + "Q" + P(W / 2.0 - 20, 800) + " " +
                        P(W / 2.0 - 40, horizon + 50) + "L" + P(W / 2.0 + 40, horizon + 50) + "Q" +
                        P(W / 2.0 + 60, 800) + " " + P(W / 2.0 + 150, H) + "Z",
                    hex(lighter(ground0, 0.12)), "", 0, 0.45);
    }
    // Patches are kept between y 410 and 1160 and are much wider than high, so they read as lying
    // flat on the ground.
    for (int i = 0; i < 16; ++i) {
        const double x = u(rng) * W, y = horizon + 80 + u(rng) * (H - horizon - 200);
        o += ellipseEl(x, y, 40 + 50 * u(rng), 12 + 14 * u(rng), hex(lighter(ground0, 0.1 + 0.1 * u(rng))),
                       "", 0, 0.35);
    }
    // Props framing the field at both sides: bushes, broken columns, crystal clusters or torches.
    for (int i = 0; i < 10; ++i) {
        // Even props go to the left, odd ones to the right, with their centres 20 to 50 pixels
        // inside the edge.
        const double side = i % 2 ? 1 : -1;
        // The integer division puts two props in each row, one per side: rows start at y 440, 590,
        // 740, 890 and 1040, and the random part moves each prop down by less than 30. In floating
        // point the two sides would no longer share a row.
        const double y = horizon + 110 + (i / 2) * 150 + 30 * u(rng);
        const double x = W / 2.0 + side * (W / 2.0 - 20 - 30 * u(rng));
        // Size follows depth: about 0.79 at y 440 and 1.25 at y 1040. The offsets and radii of a
        // prop are multiplied by k so that it keeps its proportions.
        const double k = 0.7 + (y - horizon) / H;
        if (theme == "forest") {
            o += sh(blobD(x, y, 46 * k, 30 * k, 6, 0.12, u(rng) * 6), darker(mix(ground1, accent, 0.25), 0.2),
                    x, y, 30 * k);
            o += circleEl(x + 10 * k, y - 8 * k, 4 * k, hex(lighter(accent, 0.3)), "", 0, 0.9);
        } else if (theme == "ruins") {
            o += sh("M" + P(x - 18 * k, y + 10 * k) + "L" + P(x - 18 * k, y - 50 * k) + "L" +
                        P(x - 4 * k, y - 58 * k) + "L" + P(x + 6 * k, y - 46 * k) + "L" +
                        P(x + 18 * k, y - 54 * k) + "L" + P(x + 18 * k, y + 10 * k) + "Z",
                    lighter(far, 0.2), x, y - 20 * k, 18 * k);
            o += ellipseEl(x, y + 12 * k, 30 * k, 8 * k, "#000000", "", 0, 0.3);
        } else if (theme == "crystal") {
            // The crystals are 18 wide but only 14 apart, before scaling, so they overlap into one
            // cluster with the rightmost in front. The glow after the loop is painted over their
            // feet.
            for (int c = 0; c < 3; ++c) {
                const double cx = x + (c - 1) * 14 * k, h = (40 + 30 * u(rng)) * k;
                o += sh(polyD({{cx - 9 * k, y},
                               {cx - 5 * k, y - h * 0.8},
                               {cx, y - h},
                               {cx + 5 * k, y - h * 0.75},
                               {cx + 9 * k, y}}),
                        mix(accent, far, 0.2 + 0.3 * u(rng)), cx, y - h / 2, 9 * k, 2.5);
            }
            o += ellipseEl(x, y, 50 * k, 14 * k, svg.radial(accent, 0.45, accent, 0));
        } else {
            // Post, glow, then flame: the glow lights the top of the post, and the flame stays
            // sharp because nothing covers it.
            o += rectEl(x - 5 * k, y - 50 * k, 10 * k, 60 * k, 3, "#5a3a22", "#2a1a10", 2.5);
            o +=
                circleEl(x, y - 60 * k, 26 * k, svg.radial(parseHex("#ffcf5a"), 0.7, parseHex("#ff6a1a"), 0));
            o += pathEl("M" + P(x, y - 76 * k) + "Q" + P(x + 10 * k, y - 60 * k) + " " + P(x, y - 52 * k) +
                            "Q" + P(x - 10 * k, y - 60 * k) + " " + P(x, y - 76 * k) + "Z",
                        "#ffd36a", "#b8420c", 2);
        }
    }
    // Scattered details: grass tufts, stones, glowing flowers or shards.
    for (int i = 0; i < 60; ++i) {
        const double x = u(rng) * W, y = horizon + 60 + u(rng) * (H - horizon - 120);
        const double k = 0.6 + (y - horizon) / H;
        // The product is below 3, so kind is 0, 1 or 2. In the arena kind 0 fails the first test
        // and falls through to the glowing shard, so no grass grows there and about two thirds of
        // the details glow.
        const int kind = int(u(rng) * 3);
        if (kind == 0 && theme != "arena")
            o += pathEl("M" + P(x - 8 * k, y) + "L" + P(x - 4 * k, y - 14 * k) + "L" + P(x, y - 3 * k) + "L" +
                            P(x + 4 * k, y - 16 * k) + "L" + P(x + 8 * k, y),
                        hex(lighter(ground0, 0.25)), hex(darker(ground0, 0.4)), 2);
        else if (kind == 1)
            o +=
                sh(polyD({{x - 12 * k, y}, {x - 8 * k, y - 9 * k}, {x + 6 * k, y - 11 * k}, {x + 13 * k, y}}),
                   lighter(ground1, 0.25), x, y - 5 * k, 8 * k, 2.5);
        else {
            o += circleEl(x, y, 10 * k, svg.radial(accent, 0.5, accent, 0));
            o += circleEl(x, y, 3 * k, hex(lighter(accent, 0.5)));
        }
    }
    // The hero's platform at the bottom centre: a magic circle that glows.
    const double py = 1000;
    // In the mockup the hero's picture is centred at y 985, so the feet, drawn near its lower
    // edge, come down on this circle around y 1000.
    o += ellipseEl(W / 2.0, py, 250, 90, svg.radial(lighter(accent, 0.3), 0.45, accent, 0));
    o += ellipseEl(W / 2.0, py, 190, 62, "", hex(lighter(accent, 0.3)), 4, 0.8);
    o += ellipseEl(W / 2.0, py, 150, 48, "", hex(lighter(accent, 0.5)), 2.5, 0.7);
    // Twelve stars at 30 degree steps follow an ellipse of 170 by 55, which lies between the outer
    // ring of 190 by 62 and the inner one of 150 by 48.
    for (int i = 0; i < 12; ++i) {
        const double a = i * std::numbers::pi / 6;
        o += pathEl(starD(W / 2.0 + std::cos(a) * 170, py + std::sin(a) * 55, 4, 7, 2),
                    hex(lighter(accent, 0.6)), "", 0, 0.85);
    }
    // Vignette towards the edges so the HUD reads.
    o += rectEl(0, 0, W, 140, 0, svg.linear({{{0, 0, 0}, 0.55}, {{0, 0, 0}, 0}}));
    // Starts at y 1020 and so crosses the lower part of the platform. Both dark bands have to come
    // last, or later shapes would stand undimmed behind the HUD.
    o += rectEl(0, H - 260, W, 260, 0, svg.linear({{{0, 0, 0}, 0}, {{0, 0, 0}, 0.6}}));
    svg.raw(o);
    return svg;
}

// ---- characters and props ----

Svg heroBack() {
    // The hero seen from behind, looking up the field: hat, cape, raised right hand (the staff is apart).
    Svg svg(140, 180);
    std::string o;
    const Rgb cape = parseHex("#3b4fb8"), trim = parseHex("#ffd54a"), skin = parseHex("#f1c7a0"),
              hat = parseHex("#2a2f7a"), hair = parseHex("#6b3f22");
    o += ellipseEl(70, 170, 46, 9, "#000000", "", 0, 0.3);
    // The hem's control point is at y 176, but a quadratic curve gets only halfway there from its
    // ends at 162, so the cloth reaches y 169 and stays inside the 180 pixel picture. The same
    // halfway rule applies to the other Q curves with level ends.
    o += sh("M" + P(36, 70) + "Q" + P(70, 58) + " " + P(104, 70) + "L" + P(118, 162) + "Q" + P(70, 176) +
                " " + P(22, 162) + "Z",
            cape, 70, 116, 44);
    // Repeats the hem curve of the cape point for point. Change one and the trim comes off the
    // edge.
    o += pathEl("M" + P(22, 162) + "Q" + P(70, 176) + " " + P(118, 162), "", hex(trim), 4);
    o += lineEl(70, 74, 70, 166, hex(darker(cape, 0.3)), 2.5, 0.7);
    // Arms: left at the side, right raised to the staff.
    o += sh("M" + P(38, 74) + "Q" + P(22, 96) + " " + P(26, 124) + "L" + P(36, 124) + "Q" + P(36, 98) + " " +
                P(48, 80) + "Z",
            darker(cape, 0.1), 34, 98, 12);
    o += sh("M" + P(96, 76) + "Q" + P(118, 66) + " " + P(124, 44) + "L" + P(114, 40) + "Q" + P(108, 60) +
                " " + P(90, 68) + "Z",
            darker(cape, 0.1), 108, 58, 12);
    // Two arcs between the same two points close the hand. The points are 15.3 apart, just under
    // the diameter of 16; beyond that SVG would enlarge the radius by itself. The hand follows the
    // sleeve so that it covers the sleeve's end.
    o += sh("M" + P(113, 38) + "A8 8 0 1 1 " + P(126, 46) + "A8 8 0 1 1 " + P(113, 38) + "Z", skin, 119, 42,
            7);
    o += sh("M" + P(25, 122) + "A7 7 0 1 1 " + P(37, 126) + "A7 7 0 1 1 " + P(25, 122) + "Z", skin, 31, 125,
            6);
    // Head from behind: hair, hat with a wide brim and a tall crooked point.
    o += sh("M" + P(50, 58) + "A20 20 0 1 1 " + P(90, 58) + "A20 18 0 1 1 " + P(50, 58) + "Z", hair, 70, 52,
            18);
    // Strands falling to the collar, so the back of the head reads as hair.
    for (int i = -2; i <= 2; ++i)
        o += pathEl("M" + P(70 + i * 6, 44) + "Q" + P(70 + i * 8.5, 58) + " " + P(70 + i * 7, 70), "",
                    hex(darker(hair, 0.45)), 2.2, 0.9);
    o += pathEl("M" + P(52, 66) + "Q" + P(70, 76) + " " + P(88, 66), "", hex(darker(hair, 0.5)), 2.5);
    o += sh("M" + P(26, 46) + "Q" + P(70, 28) + " " + P(114, 46) + "Q" + P(70, 62) + " " + P(26, 46) + "Z",
            hat, 70, 46, 40);
    // The cone stands on y 42, inside the brim drawn before it, and its tip at x 88 is right of
    // the head's centre at 70, which makes it crooked. The band that follows hides the seam
    // between cone and brim.
    o += sh("M" + P(48, 42) + "Q" + P(60, 4) + " " + P(88, -2 + 8) + "Q" + P(80, 16) + " " + P(92, 42) + "Z",
            hat, 70, 26, 18);
    o += pathEl("M" + P(48, 40) + "Q" + P(70, 34) + " " + P(92, 40), "", hex(trim), 5);
    o += pathEl(starD(84, 12, 5, 6, 2.5), hex(trim), hex(outlineOf(trim)), 1.5);
    svg.raw(o);
    return svg;
}

// Painted from the robe outwards: face over the collar, beard over the face, hat over the
// forehead. The sleeve and hand come last so they lie over the robe.
Svg teacher() {
    Svg svg(120, 150);
    std::string o;
    const Rgb robe = parseHex("#5c3d8f"), beard = parseHex("#eeeef4"), skin = parseHex("#f0c9a4"),
              trim = parseHex("#ffd54a");
    o += ellipseEl(60, 142, 40, 7, "#000000", "", 0, 0.3);
    o += sh("M" + P(34, 60) + "Q" + P(60, 50) + " " + P(86, 60) + "L" + P(100, 140) + "Q" + P(60, 150) + " " +
                P(20, 140) + "Z",
            robe, 60, 100, 38);
    o += pathEl("M" + P(20, 140) + "Q" + P(60, 150) + " " + P(100, 140), "", hex(trim), 4);
    o += sh("M" + P(42, 44) + "A18 18 0 1 1 " + P(78, 44) + "A18 18 0 1 1 " + P(42, 44) + "Z", skin, 60, 44,
            17);
    // Both edges share their ends at y 50. The lower one sinks to y 81 and the upper one to y 56,
    // which leaves the face free above the beard.
    o += sh("M" + P(44, 50) + "Q" + P(60, 112) + " " + P(76, 50) + "Q" + P(60, 62) + " " + P(44, 50) + "Z",
            beard, 60, 70, 14);
    o += circleEl(53, 42, 2.5, "#2a1a10");
    o += circleEl(67, 42, 2.5, "#2a1a10");
    o += sh("M" + P(30, 34) + "Q" + P(60, 22) + " " + P(90, 34) + "Q" + P(60, 42) + " " + P(30, 34) + "Z",
            robe, 60, 33, 30);
    o += sh("M" + P(46, 30) + "Q" + P(56, 0) + " " + P(80, 4) + "Q" + P(70, 14) + " " + P(74, 30) + "Z", robe,
            62, 18, 14);
    o += pathEl(starD(66, 18, 5, 5, 2), hex(trim));
    // Hand holding out the staff on the right.
    o += sh("M" + P(84, 70) + "Q" + P(100, 82) + " " + P(104, 94) + "L" + P(96, 98) + "Q" + P(90, 86) + " " +
                P(80, 80) + "Z",
            robe, 92, 84, 10);
    o += sh("M" + P(96, 92) + "A6 6 0 1 1 " + P(106, 98) + "A6 6 0 1 1 " + P(96, 92) + "Z", skin, 101, 95, 5);
    svg.raw(o);
    return svg;
}

// A picture of its own, so that it can be placed apart from the figure. The mockup sets it 55
// pixels right of the teacher's centre, near the outstretched hand, which is 41 pixels from that
// centre.
Svg teacherStaff() {
    Svg svg(48, 170);
    std::string o;
    const Rgb wood = parseHex("#8a5a2e"), gem = parseHex("#7fe3ff");
    o += circleEl(24, 26, 22, svg.radial(gem, 0.55, gem, 0));
    o += pathEl("M" + P(20, 36) + "L" + P(21, 166) + "L" + P(27, 166) + "L" + P(28, 36) + "Z", hex(wood),
                hex(outlineOf(wood)), 3);
    // The head reaches down to about y 38 and covers the top of the shaft at y 36. The gem follows
    // so that it sits in front of the wood.
    o += sh("M" + P(12, 30) + "Q" + P(10, 12) + " " + P(24, 8) + "Q" + P(38, 12) + " " + P(36, 30) + "Q" +
                P(30, 40) + " " + P(24, 38) + "Q" + P(16, 40) + " " + P(12, 30) + "Z",
            wood, 24, 24, 12);
    o += circleEl(24, 24, 8, hex(gem), hex(outlineOf(gem)), 2.5);
    o += circleEl(21, 21, 2.5, "#ffffff");
    svg.raw(o);
    return svg;
}

Svg devil() {
    Svg svg(160, 160);
    std::string o;
    const Rgb skin = parseHex("#d9304f"), dark = parseHex("#4a1030"), eye = parseHex("#ffe14a");
    o += circleEl(80, 84, 74, svg.radial(parseHex("#ff3a6a"), 0.4, parseHex("#7a1cff"), 0));
    // side is -1, then 1, and multiplies each horizontal offset from the middle at x 80, so one
    // set of numbers draws both halves. Wings and horns come before body and head, which hide
    // their roots.
    for (int side = -1; side <= 1; side += 2) {
        o += sh("M" + P(80 + side * 20, 70) + "Q" + P(80 + side * 70, 30) + " " + P(80 + side * 74, 70) +
                    "L" + P(80 + side * 60, 66) + "L" + P(80 + side * 62, 90) + "L" + P(80 + side * 46, 80) +
                    "L" + P(80 + side * 40, 100) + "Z",
                dark, 80 + side * 50, 70, 20);
        o += sh("M" + P(80 + side * 14, 42) + "Q" + P(80 + side * 36, 30) + " " + P(80 + side * 34, 6) + "Q" +
                    P(80 + side * 26, 26) + " " + P(80 + side * 6, 34) + "Z",
                parseHex("#f4e6c8"), 80 + side * 24, 28, 10);
    }
    o += sh("M" + P(50, 96) + "Q" + P(80, 84) + " " + P(110, 96) + "L" + P(104, 140) + "Q" + P(80, 150) +
                " " + P(56, 140) + "Z",
            skin, 80, 118, 26);
    // The end points are 68 apart, twice the horizontal radius, so the two arcs make a full
    // ellipse of 34 by 32 around (80, 64).
    o += sh("M" + P(46, 64) + "A34 32 0 1 1 " + P(114, 64) + "A34 32 0 1 1 " + P(46, 64) + "Z", skin, 80, 64,
            32);
    for (int side = -1; side <= 1; side += 2) {
        // The outer corner is at y 54 and the inner at y 62, and this slant gives the scowl.
        o += pathEl(polyD({{80 + side * 24.0, 54}, {80 + side * 6.0, 62}, {80 + side * 22.0, 68}}), hex(eye),
                    "#2a0a18", 2);
        o += circleEl(80 + side * 17, 62, 3, "#2a0a18");
    }
    // Both curves run between the corners at y 80. The lower one reaches y 88 and the upper y 84,
    // so the mouth is a thin crescent, and the fangs after it hang from y 82 to 90 across it.
    o += pathEl("M" + P(62, 80) + "Q" + P(80, 96) + " " + P(98, 80) + "Q" + P(80, 88) + " " + P(62, 80) + "Z",
                "#2a0a18");
    o += pathEl(polyD({{68, 82}, {72, 90}, {75, 84}}), "#ffffff");
    o += pathEl(polyD({{92, 82}, {88, 90}, {85, 84}}), "#ffffff");
    svg.raw(o);
    return svg;
}

// Every radius is a share of half the size, so the same look works at any size. At 256 the ray
// tips reach 121.6, the ring 70.4 and the bright core 32. The glow stops one pixel short of the
// edge so it isn't cut off. With rays at 0 the star is left out and rayAlpha has no effect.
Svg glowPicture(int size, const Rgb& inner, const Rgb& outer, int rays, double rayAlpha) {
    Svg svg(size, size);
    const double c = size / 2.0;
    std::string o;
    o += circleEl(c, c, c - 1, svg.radial(inner, 0.9, outer, 0));
    if (rays > 0)
        o += pathEl(starD(c, c, rays, c * 0.95, c * 0.18), hex(lighter(inner, 0.4)), "", 0, rayAlpha);
    o += circleEl(c, c, c * 0.55, "", hex(lighter(inner, 0.3)), 4, 0.7);
    o += circleEl(c, c, c * 0.25, svg.radial({1, 1, 1}, 0.95, inner, 0));
    svg.raw(o);
    return svg;
}

// Shadow, box, bands and lock are the same in both states, so swapping the two pictures changes
// only the lid and contents. Lid and treasure are drawn before the box, whose front then covers
// their lower edges.
Svg chest(bool open) {
    Svg svg(160, 150);
    std::string o;
    const Rgb wood = parseHex("#9a5b2a"), metal = parseHex("#ffd54a"), dark = parseHex("#3a1c0c");
    o += ellipseEl(80, 138, 62, 10, "#000000", "", 0, 0.3);
    if (open) {
        o += circleEl(80, 70, 70, svg.radial(parseHex("#fff2a0"), 0.85, metal, 0));
        o += sh("M" + P(22, 62) + "L" + P(30, 18) + "L" + P(130, 18) + "L" + P(138, 62) + "Z",
                darker(wood, 0.15), 80, 40, 50);
        o += rectEl(22, 60, 116, 12, 3, hex(dark));
        // Odd coins sit 6 pixels higher, which makes the heap uneven. The lower ones reach y 75,
        // but the box front from y 68 hides that part, so they seem to lie inside.
        for (int i = 0; i < 7; ++i)
            o += circleEl(40 + i * 13, 66 - (i % 2) * 6, 9, hex(metal), hex(outlineOf(metal)), 2.5);
        o += pathEl(polyD({{100, 52}, {108, 44}, {116, 52}, {108, 64}}), "#ff3d7f", "#5a0a24", 2.5);
    } else {
        o += sh("M" + P(20, 70) + "Q" + P(20, 30) + " " + P(80, 26) + "Q" + P(140, 30) + " " + P(140, 70) +
                    "Z",
                wood, 80, 50, 56);
        for (int x : {42, 118}) o += rectEl(x - 7, 30, 14, 42, 3, hex(metal), hex(outlineOf(metal)), 2.5);
    }
    o += sh("M" + P(20, 68) + "L" + P(140, 68) + "L" + P(136, 132) + "L" + P(24, 132) + "Z", wood, 80, 100,
            56);
    // Uses the same centres as the lid bands, 42 and 118, so on the closed chest each strap runs
    // on from lid to box, with 4 pixels of overlap at the seam.
    for (int x : {42, 118}) o += rectEl(x - 7, 68, 14, 64, 3, hex(metal), hex(outlineOf(metal)), 2.5);
    o += rectEl(66, 74, 28, 30, 6, hex(metal), hex(outlineOf(metal)), 3);
    o += circleEl(80, 86, 5, hex(dark));
    o += rectEl(78, 88, 4, 9, 1, hex(dark));
    svg.raw(o);
    return svg;
}

// Picks the drawing by name and throws on an unknown one instead of returning an empty picture. A
// new icon needs a branch here and its name in the list in makeBattlefield.
Svg hudIcon(const std::string& kind) {
    Svg svg(64, 64);
    std::string o;
    const Rgb gold = parseHex("#ffd54a"), ruby = parseHex("#e0245e"), mana = parseHex("#39d98a"),
              exp = parseHex("#59b8ff"), white = parseHex("#f4f1ff");
    if (kind == "coin") {
        o += circleEl(32, 32, 24, hex(gold), hex(outlineOf(gold)), 3);
        o += circleEl(32, 32, 16, "", hex(darker(gold, 0.25)), 3);
        o += pathEl(starD(32, 32, 4, 10, 3.5), hex(lighter(gold, 0.6)));
        o += ellipseEl(23, 21, 6, 3.5, "#ffffff", "", 0, 0.8);
    } else if (kind == "ruby") {
        o += pathEl(polyD({{32, 58}, {6, 26}, {18, 10}, {46, 10}, {58, 26}}), hex(ruby), hex(outlineOf(ruby)),
                    3);
        o += pathEl(polyD({{32, 50}, {16, 26}, {48, 26}}), hex(lighter(ruby, 0.3)));
        o += pathEl(polyD({{18, 12}, {28, 12}, {22, 22}}), "#ffffff", "", 0, 0.8);
    } else if (kind == "mana") {
        o += pathEl("M32 4Q58 34 50 46Q44 60 32 60Q20 60 14 46Q6 34 32 4Z", hex(mana), hex(outlineOf(mana)),
                    3);
        o += ellipseEl(24, 38, 5, 9, "#ffffff", "", 0, 0.7);
    } else if (kind == "exp") {
        o += pathEl(starD(32, 33, 5, 27, 12), hex(exp), hex(outlineOf(exp)), 3);
        o += pathEl(starD(30, 31, 5, 12, 5), hex(lighter(exp, 0.6)));
    } else if (kind == "level") {
        o += pathEl("M8 10L56 10L56 36Q56 54 32 60Q8 54 8 36Z", hex(parseHex("#7a4fd6")), "#1e1040", 3);
        o += pathEl("M20 22L32 40L44 22", "", hex(gold), 6);
    } else if (kind == "stage") {
        o += lineEl(16, 6, 16, 60, "#3a2a1a", 6);
        o += pathEl("M18 8L56 16L18 30Z", hex(ruby), hex(outlineOf(ruby)), 3);
    } else if (kind == "try") {
        o += pathEl("M32 56L10 34Q2 22 12 14Q22 6 32 18Q42 6 52 14Q62 22 54 34Z", hex(ruby),
                    hex(outlineOf(ruby)), 3);
        o += ellipseEl(20, 22, 5, 3.5, "#ffffff", "", 0, 0.8);
    } else if (kind == "pause") {
        o += circleEl(32, 32, 27, "#1b1f3b", hex(gold), 3, 0.9);
        o += rectEl(21, 18, 8, 28, 3, hex(white));
        o += rectEl(35, 18, 8, 28, 3, hex(white));
    } else if (kind == "auto") {
        o += circleEl(32, 32, 27, "#1b1f3b", hex(gold), 3, 0.9);
        // The arc has radius 18 around roughly (32, 32) and runs clockwise from the top for about
        // 243 degrees, leaving the gap at the upper left.
        o += pathEl("M32 14A18 18 0 1 1 16 40", "", hex(white), 5);
        o += pathEl(polyD({{10, 36}, {22, 34}, {16, 46}}), hex(white));
        o += pathEl(polyD({{27, 24}, {42, 32}, {27, 40}}), hex(gold));
    } else {
        throw std::runtime_error("unknown HUD icon " + kind);
    }
    svg.raw(o);
    return svg;
}

} // namespace

void makeBackgrounds(const std::string& recipes, Output& out) {
    json r = loadRecipe(recipes, "backgrounds");
    Sheet sheet{"backgrounds", 640, 4, {}};
    for (const json& m : r["members"]) {
        const std::string path = textField(m, "path", "backgrounds.json");
        // The path is read first because it also goes into the location text for errors, so a bad
        // field can be traced to its member.
        out.picture(path, background(m, "backgrounds.json " + path));
        sheet.cells.push_back({path});
    }
    // push_back copies the sheet, so its cells have to be complete by now. If a member throws, the
    // pictures before it are already in out but the sheet is not.
    out.sheets.push_back(sheet);
}

void makeBattlefield(const std::string& recipes, Output& out) {
    (void)recipes;
    Sheet sheet{"battlefield", 192, 6, {}};
    // Registers a picture and its sheet cell together so that the two can't drift apart. Pictures
    // passed straight to out.picture, such as the HP bar below, don't appear on this sheet.
    auto add = [&](const std::string& path, const Svg& svg) {
        out.picture(path, svg);
        sheet.cells.push_back({path});
    };
    add("art/battle/hero", heroBack());
    add("art/battle/teacher", teacher());
    add("art/battle/teacher_staff", teacherStaff());
    add("art/battle/devil", devil());
    // Uses the same two colours as the aura in devil, so figure and effect match.
    add("art/battle/devil_effect", glowPicture(256, parseHex("#ff3a6a"), parseHex("#7a1cff"), 10, 0.35));
    add("art/battle/open_power", glowPicture(192, parseHex("#ffe27a"), parseHex("#ff9a1a"), 12, 0.6));
    add("art/battle/chest", chest(false));
    add("art/battle/chest_open", chest(true));
    for (const char* k : {"coin", "ruby", "mana", "exp", "level", "stage", "try", "pause", "auto"})
        add(std::string("art/hud/") + k, hudIcon(k));
    {
        Svg s(112, 112);
        // Opacity rises from 0 in the middle to 0.6 at the rim, so a skill picture under the frame
        // stays visible.
        s.raw(rectEl(4, 4, 104, 104, 22,
                     s.radial(parseHex("#fff2a0"), 0, parseHex("#ffd54a"), 0.6, 0.5, 0.5, 0.6)));
        // The same outline is stroked twice, 6 wide and then 2 wide in a paler tone, which leaves
        // a gold edge on both sides of a bright core.
        s.raw(rectEl(6, 6, 100, 100, 20, "", "#ffd54a", 6));
        s.raw(rectEl(6, 6, 100, 100, 20, "", "#fff6c8", 2));
        add("art/skill/frame_selected", s);
    }
    {
        Svg s(96, 96);
        // At 0.72 opacity the covered skill is dimmed but can still be recognised.
        s.raw(rectEl(2, 2, 92, 92, 18, "#0b0d1c", "", 0, 0.72));
        add("art/skill/cover_dark", s);
    }
    {
        Svg s(48, 48);
        // A dark stroke of 8 under a light one of 4 leaves a 2 pixel outline on each side of the
        // shackle. Its ends at y 22 vanish under the body, which starts at y 21 and is therefore
        // drawn afterwards.
        s.raw(pathEl("M15 22L15 15A9 9 0 0 1 33 15L33 22", "", "#1b1f3b", 8));
        s.raw(pathEl("M15 22L15 15A9 9 0 0 1 33 15L33 22", "", "#c9d3e0", 4));
        s.raw(rectEl(9, 21, 30, 22, 5, "#ffd54a", "#5a3f0a", 3));
        s.raw(circleEl(24, 30, 3.5, "#5a3f0a"));
        s.raw(rectEl(22.5, 31, 3, 7, 1, "#5a3f0a"));
        add("art/skill/lock", s);
    }
    out.sheets.push_back(sheet);

    // A battle put together from the finished pictures (world x, y → reference pixels).
    auto at = [](const std::string& pic, double x, double y, int shrink = 1) {
        // One world unit is 100 pixels and y changes sign, since world y points up and picture y
        // down. The hero at (0, -3.45) lands on (360, 985).
        return Placement{pic, 360 + x * 100, 640 - y * 100, shrink};
    };
    // Items hold only picture names. hp_frame and hp_fill are listed here although they are added
    // further down, so the mockup can be drawn only after this function has finished.
    Mockup m{"battle_mockup",
             {at("Background/Normal/background0", 0, 0),
              at("Units/GROUP0/Boss0#0", 0.1, 1.7),
              at("Units/GROUP0/Unit0#0", -1.7, 2.2),
              at("Units/GROUP0/Unit1#1", 1.6, 2.0),
              at("Units/GROUP0/Unit2#0", -1.2, 0.2),
              at("Units/GROUP0/Unit3#3", 1.0, -0.9),
              at("art/ui/hp_frame", -1.2, -0.3),
              at("art/ui/hp_fill", -1.2, -0.3),
              at("Effects/EffectType_Damage_Common#peak", 1.0, -0.6),
              at("Missiles/MissileType_05#sheet", 0.6, -1.8),
              at("Missiles/MissileType_08#sheet", -0.3, -0.4),
              at("Missiles/MissileType_01#sheet", 0.2, 0.9),
              at("art/battle/hero", 0, -3.45),
              at("Staff/staff_30", 0.45, -3.0, 1),
              at("art/battle/teacher", -2.5, -3.2),
              at("art/battle/teacher_staff", -1.95, -3.25),
              at("art/battle/book_3", 2.6, -2.75, 2),
              at("art/hud/coin", -3.2, 5.9),
              at("art/hud/ruby", -1.2, 5.9),
              at("art/hud/level", 1.0, 5.9),
              at("art/hud/pause", 3.2, 5.9),
              at("art/hud/mana", -3.2, -4.55),
              at("art/hud/exp", -3.2, -5.0),
              at("art/hud/auto", 3.2, -4.6)}};
    // Ten pictures at a pitch of 70 pixels run from x 45 to 675, evenly about the middle at 360,
    // all at y 1225.
    for (int k = 0; k < 10; ++k)
        m.items.push_back(at("art/skill/skill_" + std::to_string(k), -3.15 + k * 0.7, -5.85, 2));
    // Marks the skill with index 2, using the loop's own formula for x. The cover and lock below
    // do the same for index 9, so a change of start or pitch has to be made in all four places.
    m.items.push_back(at("art/skill/frame_selected", -3.15 + 2 * 0.7, -5.85, 2));
    m.items.push_back(at("art/skill/cover_dark", -3.15 + 9 * 0.7, -5.85, 2));
    m.items.push_back(at("art/skill/lock", -3.15 + 9 * 0.7, -5.85, 1));
    out.mockups.push_back(m);

    // The HP bar (frame with the fill as its first child) and the floating damage number.
    {
        // The fill is 8 pixels smaller both ways, which leaves 4 on each side when centred. The
        // frame's line ends 2.75 pixels in, so the fill doesn't touch it.
        Svg frame(96, 18), fill(88, 10);
        frame.raw(rectEl(1.5, 1.5, 93, 15, 7, "#141024", "#ffd54a", 2.5, 0.92));
        fill.raw(rectEl(0, 0, 88, 10, 5, fill.linear({{parseHex("#ff7a7a"), 1}, {parseHex("#e02040"), 1}})));
        fill.raw(rectEl(3, 1.5, 82, 3, 1.5, "#ffffff", "", 0, 0.45));
        out.picture("art/ui/hp_frame", frame);
        out.picture("art/ui/hp_fill", fill);
        // The Rect size repeats the picture's 88 by 10 so it isn't stretched. The bar starts full,
        // with fillAmount at 1.
        json fillNode = node("Fill", json::array({{{"type", "Rect"}, {"size", vec(88, 10)}},
                                                  {{"type", "Image"},
                                                   {"sprite", "art/ui/hp_fill"},
                                                   {"fillMethod", "Horizontal"},
                                                   {"fillOrigin", 0},
                                                   {"fillAmount", 1.0}}}));
        json root = node("@hpBar",
                         json::array({{{"type", "Rect"}, {"size", vec(96, 18)}},
                                      {{"type", "Image"}, {"sprite", "art/ui/hp_frame"}},
                                      {{"type", "HPBar"}}}),
                         json::array({fillNode}));
        // Assigning by key replaces an earlier template of the same name.
        out.templates["Prefabs/UI/@hpBar"] = {{"root", root}};
    }
    {
        // The text is a starting value. Note the two meanings of "size": a width and height in
        // Rect, a single number for the lettering in Text.
        json root = node("TextDamage", json::array({{{"type", "Rect"}, {"size", vec(260, 64)}},
                                                    {{"type", "Text"},
                                                     {"text", "0"},
                                                     {"size", 40},
                                                     {"bold", true},
                                                     {"alignH", "Center"},
                                                     {"alignV", "Middle"},
                                                     {"color", "#ffffff"}},
                                                    {{"type", "DamageEffect"}}}));
        out.templates["Prefabs/UI/TextDamage"] = {{"root", root}};
    }
}

} // namespace artgen
