// Enemy groups, stage bosses, hero opponents and arena fighters: all two-legged rigs.
#include "tools/artgen/Humanoid.h"

#include <cmath>
#include <stdexcept>

namespace artgen {

namespace {

// This default is not multiplied by a unit's scale, whereas the widths passed explicitly below,
// such as 2 * s, grow with its height.
constexpr double kLine = 3; // outline width at the reference size

// Formats one "x y" pair for path data.
std::string P(double x, double y) {
    return num(x) + " " + num(y);
}

std::string capsuleD(double x0, double y0, double x1, double y1, double w) {
    // A rounded bar from (x0, y0) to (x1, y1).
    const double dx = x1 - x0, dy = y1 - y0, len = std::max(1e-6, std::hypot(dx, dy));
    // Half the bar's width, measured along its normal. The lower bound on len keeps the division
    // finite when both ends coincide; the normal is then zero and the outline collapses to a
    // point.
    const double nx = -dy / len * w / 2, ny = dx / len * w / 2;
    return "M" + P(x0 + nx, y0 + ny) + "L" + P(x1 + nx, y1 + ny) + "A" + num(w / 2) + " " + num(w / 2) +
           " 0 0 1 " + P(x1 - nx, y1 - ny) + "L" + P(x0 - nx, y0 - ny) + "A" + num(w / 2) + " " + num(w / 2) +
           " 0 0 1 " + P(x0 + nx, y0 + ny) + "Z";
}

// Two half arcs, because SVG drops an arc whose start and end are the same point. Both use the
// same sweep, so the second half returns on the opposite side and closes the circle.
std::string circleD(double cx, double cy, double r) {
    return "M" + P(cx - r, cy) + "A" + num(r) + " " + num(r) + " 0 1 0 " + P(cx + r, cy) + "A" + num(r) +
           " " + num(r) + " 0 1 0 " + P(cx - r, cy) + "Z";
}

std::string ellipseD(double cx, double cy, double rx, double ry) {
    return "M" + P(cx - rx, cy) + "A" + num(rx) + " " + num(ry) + " 0 1 0 " + P(cx + rx, cy) + "A" + num(rx) +
           " " + num(ry) + " 0 1 0 " + P(cx - rx, cy) + "Z";
}

// The geometry lives entirely in d. The centre and r only place the shadow and highlight copies,
// so when a shape is moved or resized, these arguments have to follow.
std::string shape(const std::string& d, const Rgb& c, double cx, double cy, double r, double line = kLine) {
    return styledShape(d, c, line, cx, cy, r);
}

// Draws a mirrored pair at x = -gap and x = +gap, so gap is half the distance between the eyes.
// The skull form is a dark socket with a lit dot and a translucent halo; the other form is a white
// eye with iris, pupil and glint.
std::string glowEyes(const Look& l, double cy, double gap, double r, bool skull) {
    const double s = l.height / 100;
    std::string out;
    for (int side = -1; side <= 1; side += 2) {
        const double x = side * gap;
        if (skull) {
            out += ellipseEl(x, cy, r * 1.5, r * 1.3, "#1a0f24");
            out += circleEl(x, cy, r * 0.8, hex(l.eyes));
            out += circleEl(x, cy, r * 1.6, hex(l.eyes), "", 0, 0.25);
        } else {
            out += ellipseEl(x, cy, r * 1.2, r * 1.35, "#fdfbf2", hex(outlineOf(l.skin)), 1.5 * s);
            // Iris and pupil share one offset, outwards and slightly down, so they stay
            // concentric. The glint is shifted left on both eyes instead of being mirrored, to
            // agree with light from the upper left.
            out += circleEl(x + side * r * 0.15, cy + r * 0.2, r * 0.75, hex(l.eyes));
            out += circleEl(x + side * r * 0.15, cy + r * 0.2, r * 0.35, "#120a18");
            out += circleEl(x - r * 0.3, cy - r * 0.35, r * 0.28, "#ffffff");
        }
    }
    return out;
}

} // namespace

// Builds a Look from one recipe entry; where is the prefix that tells error messages which entry
// was being read. Optional keys that are absent leave the Look's own defaults in place, apart from
// the two colours that fall back to others.
Look readLook(const json& m, const std::string& where) {
    Look l;
    l.height = numberField(m, "height", where);
    if (m.contains("width")) l.width = numberField(m, "width", where);
    l.skin = colorField(m, "skin", where);
    l.cloth = colorField(m, "cloth", where);
    l.trim = colorField(m, "trim", where);
    l.eyes = colorField(m, "eyes", where);
    // Weapon and hair colours fall back to trim and cloth, so those two must already have been
    // read at this point.
    l.weaponColor = m.contains("weaponColor") ? colorField(m, "weaponColor", where) : l.trim;
    l.hair = m.contains("hair") ? colorField(m, "hair", where) : l.cloth;
    // Reads an optional word and accepts it only if it is in the given list; anything else throws
    // with the entry, the key and the word. An absent key returns early and is not checked.
    auto opt = [&](const char* key, std::string& field, std::initializer_list<const char*> allowed) {
        if (!m.contains(key)) return;
        field = textField(m, key, where);
        for (const char* a : allowed)
            if (field == a) return;
        throw std::runtime_error(where + ": unknown " + key + " \"" + field + "\"");
    };
    // These lists have to agree with the strings compared in the drawing functions. A word added
    // here without a branch there would be accepted and then drawn as the fallback, or not at all.
    // Some words rely on that: "face" is headArt's final else, and "tunic" is the plain garment in
    // bodyArt.
    opt("head", l.head, {"round", "skull", "long", "face"});
    opt("headgear", l.headgear,
        {"none", "hood", "helmet", "horns", "crown", "cap", "bandana", "hair", "hat", "mask"});
    opt("ears", l.ears, {"none", "pointy", "round"});
    opt("body", l.body, {"tunic", "ribs", "slime", "robe", "armor", "vest"});
    opt("weapon", l.weapon,
        {"none", "club", "dagger", "spear", "sword", "axe", "staff", "bow", "fork", "mace", "orb"});
    opt("extra", l.extra, {"none", "wings", "tail", "cape", "shield"});
    return l;
}

// Paints back to front: ears, horns and the rear of hood or hair, then the head with its features,
// then the front headgear. Later strings cover earlier ones, so moving a step changes what is
// hidden.
std::string headArt(const Look& l) {
    // The part's origin lies near the bottom of the head and y grows downwards. At height 100, r
    // is 17 and cy is -15, so a round head spans -32 to 2.
    const double s = l.height / 100, r = 17 * s, cy = -15 * s;
    std::string out;
    // Behind the head: ears, horns, hood back.
    if (l.ears == "pointy")
        for (int side = -1; side <= 1; side += 2)
            out += shape(polyD({{side * r * 0.7, cy - r * 0.2},
                                {side * r * 1.75, cy - r * 0.75},
                                {side * r * 0.85, cy + r * 0.45}}),
                         l.skin, side * r * 1.1, cy, r * 0.5);
    if (l.ears == "round")
        for (int side = -1; side <= 1; side += 2)
            out +=
                shape(circleD(side * r * 0.95, cy - r * 0.1, r * 0.38), l.skin, side * r * 0.95, cy, r * 0.4);
    // Horns belong to the rear layer so that the head covers their roots.
    if (l.headgear == "horns")
        for (int side = -1; side <= 1; side += 2)
            out += shape("M" + P(side * r * 0.35, cy - r * 0.7) + "Q" + P(side * r * 1.5, cy - r * 1.1) +
                             " " + P(side * r * 1.1, cy - r * 2.1) + "Q" + P(side * r * 1.0, cy - r * 1.2) +
                             " " + P(side * r * 0.75, cy - r * 0.35) + "Z",
                         l.trim, side * r, cy - r * 1.2, r * 0.5);
    // The rear half of the hood, slightly larger than the head so that it shows as a rim. The
    // front half is added after the face.
    if (l.headgear == "hood")
        out += shape(ellipseD(0, cy - r * 0.05, r * 1.25, r * 1.2), l.cloth, 0, cy, r * 1.2);
    // A lumpy mass of hair behind the head; seven lobes with a 7 percent wobble break up the edge.
    // The fringe follows in the front layer.
    if (l.headgear == "hair")
        out += shape(blobD(0, cy - r * 0.1, r * 1.2, r * 1.15, 7, 0.07, 0.5), l.hair, 0, cy, r * 1.1);

    // The head itself.
    if (l.head == "round") {
        out += shape(circleD(0, cy, r), l.skin, 0, cy, r);
        out += glowEyes(l, cy - r * 0.05, r * 0.42, r * 0.24, false);
        // The control point lies below both ends, which bends the mouth into a smile. The curve
        // reaches halfway to it, so its lowest point is at 0.61 * r.
        out += pathEl("M" + P(-r * 0.35, cy + r * 0.5) + "Q" + P(0, cy + r * 0.72) + " " +
                          P(r * 0.35, cy + r * 0.5),
                      "", hex(outlineOf(l.skin)), 2 * s);
        if (l.ears == "pointy") // goblin teeth
            for (int side = -1; side <= 1; side += 2)
                out += pathEl(polyD({{side * r * 0.28, cy + r * 0.55},
                                     {side * r * 0.18, cy + r * 0.8},
                                     {side * r * 0.08, cy + r * 0.6}}),
                              "#fffbe8");
    } else if (l.head == "long") {
        // Narrower and taller than the round head, with the eyes set closer together and the mouth
        // filled to look open.
        out += shape(ellipseD(0, cy, r * 0.85, r * 1.1), l.skin, 0, cy, r);
        out += glowEyes(l, cy - r * 0.1, r * 0.36, r * 0.22, false);
        out += pathEl("M" + P(-r * 0.4, cy + r * 0.45) + "Q" + P(0, cy + r * 0.8) + " " +
                          P(r * 0.4, cy + r * 0.45),
                      "#5a0f1e", hex(outlineOf(l.skin)), 2 * s);
    } else if (l.head == "skull") {
        // A half circle over the top, then straight sides tapering to 0.6 * r at the jaw.
        out += shape("M" + P(-r, cy) + "A" + num(r) + " " + num(r) + " 0 1 1 " + P(r, cy) + "L" +
                         P(r * 0.6, cy + r * 0.95) + "L" + P(-r * 0.6, cy + r * 0.95) + "Z",
                     l.skin, 0, cy, r);
        out += glowEyes(l, cy - r * 0.05, r * 0.42, r * 0.22, true);
        out += pathEl(polyD({{0, cy + r * 0.2}, {-r * 0.12, cy + r * 0.45}, {r * 0.12, cy + r * 0.45}}),
                      "#1a0f24");
        // Five short strokes between -0.34 * r and 0.34 * r mark the gaps between the teeth.
        for (int i = -2; i <= 2; ++i)
            out += lineEl(i * r * 0.17, cy + r * 0.62, i * r * 0.17, cy + r * 0.92, hex(outlineOf(l.skin)),
                          1.6 * s);
    } else { // face on a slime body: only eyes and a mouth
        // No head outline is drawn here, because the body blob serves as the head; the features
        // therefore sit lower than on the other heads.
        out += glowEyes(l, cy + r * 0.55, r * 0.45, r * 0.3, false);
        out += pathEl("M" + P(-r * 0.3, cy + r * 1.15) + "Q" + P(0, cy + r * 1.45) + " " +
                          P(r * 0.3, cy + r * 1.15),
                      "", hex(outlineOf(l.skin)), 2.2 * s);
    }

    // On top: headgear (on a slime, down on the top of its jelly).
    const double gy = l.head == "face" ? cy + r * 0.55 : cy;
    // At most one front piece is drawn. "none" and "horns" match no branch, the horns being
    // finished already in the rear layer. Positions use gy, which on a slime at height 100 moves
    // from -15 down to -5.65.
    if (l.headgear == "helmet") {
        out += shape("M" + P(-r * 1.08, gy - r * 0.05) + "A" + num(r * 1.08) + " " + num(r * 1.08) +
                         " 0 0 1 " + P(r * 1.08, gy - r * 0.05) + "Z",
                     l.trim, 0, gy - r * 0.5, r);
        // The brim is drawn after the dome to cover its straight lower edge, and the crest comes
        // last.
        out += shape(capsuleD(-r * 1.15, gy - r * 0.05, r * 1.15, gy - r * 0.05, r * 0.28),
                     darker(l.trim, 0.15), 0, gy, r * 0.3, 2 * s);
        out += shape(polyD({{0, gy - r * 1.1}, {-r * 0.12, gy - r * 1.55}, {r * 0.12, gy - r * 1.55}}),
                     l.cloth, 0, gy - r * 1.3, r * 0.2, 2 * s);
    } else if (l.headgear == "hood") {
        out +=
            shape("M" + P(-r * 1.2, gy + r * 0.1) + "Q" + P(-r * 1.2, gy - r * 1.35) + " " +
                      P(0, gy - r * 1.45) + "Q" + P(r * 1.2, gy - r * 1.35) + " " + P(r * 1.2, gy + r * 0.1) +
                      "Q" + P(0, gy - r * 0.95) + " " + P(-r * 1.2, gy + r * 0.1) + "Z",
                  l.cloth, 0, gy - r * 0.8, r * 0.8);
    } else if (l.headgear == "crown") {
        // Seven corners make three tips, the middle one higher at 1.65 * r against 1.45 * r. The
        // jewel takes the eye colour.
        out += shape(polyD({{-r * 0.8, gy - r * 0.65},
                            {-r * 0.85, gy - r * 1.45},
                            {-r * 0.4, gy - r * 1.0},
                            {0, gy - r * 1.65},
                            {r * 0.4, gy - r * 1.0},
                            {r * 0.85, gy - r * 1.45},
                            {r * 0.8, gy - r * 0.65}}),
                     l.trim, 0, gy - r, r * 0.6);
        out += circleEl(0, gy - r * 0.95, r * 0.14, hex(l.eyes), hex(outlineOf(l.eyes)), 1.5 * s);
    } else if (l.headgear == "cap") {
        // The control point at 2.1 * r is not the top of the cap: the curve peaks halfway between
        // it and the base at 0.35 * r, that is at 1.225 * r.
        out += shape("M" + P(-r * 1.35, gy - r * 0.35) + "Q" + P(0, gy - r * 2.1) + " " +
                         P(r * 1.35, gy - r * 0.35) + "Z",
                     l.cloth, 0, gy - r * 0.9, r);
        // The comparison counts as 1 for the middle spot only, lifting it to 1.05 * r while the
        // outer two stay at 0.85 * r.
        for (int i = -1; i <= 1; ++i)
            out += circleEl(i * r * 0.55, gy - r * (0.85 + 0.2 * (i == 0)), r * 0.16, "#fff6e0");
    } else if (l.headgear == "bandana") {
        out += shape(capsuleD(-r * 0.98, gy - r * 0.45, r * 0.98, gy - r * 0.45, r * 0.42), l.cloth, 0,
                     gy - r * 0.45, r * 0.4, 2 * s);
        // The loose end hangs on one side only, so this piece is deliberately not mirrored.
        out += shape(polyD({{r * 0.9, gy - r * 0.45}, {r * 1.55, gy - r * 0.15}, {r * 1.35, gy + r * 0.25}}),
                     l.cloth, r * 1.2, gy, r * 0.3, 2 * s);
    } else if (l.headgear == "hair") {
        out +=
            shape("M" + P(-r * 1.05, gy - r * 0.15) + "Q" + P(-r * 0.9, gy - r * 1.3) + " " +
                      P(0, gy - r * 1.2) + "Q" + P(r * 0.9, gy - r * 1.3) + " " + P(r * 1.05, gy - r * 0.15) +
                      "Q" + P(r * 0.3, gy - r * 0.8) + " " + P(-r * 1.05, gy - r * 0.15) + "Z",
                  l.hair, 0, gy - r * 0.7, r * 0.7);
    } else if (l.headgear == "hat") {
        // Brim, cone, then band: the cone hides the middle of the brim and the band hides the seam
        // between them. The tip is at 0.3 * r, off centre, for a bent look.
        out += shape(ellipseD(0, gy - r * 0.7, r * 1.5, r * 0.3), l.cloth, 0, gy - r * 0.7, r);
        out += shape("M" + P(-r * 0.8, gy - r * 0.75) + "L" + P(r * 0.3, gy - r * 2.5) + "L" +
                         P(r * 0.8, gy - r * 0.75) + "Z",
                     l.cloth, 0, gy - r * 1.4, r * 0.7);
        out += shape(capsuleD(-r * 0.8, gy - r * 0.85, r * 0.8, gy - r * 0.85, r * 0.25), l.trim, 0,
                     gy - r * 0.85, r * 0.3, 2 * s);
    } else if (l.headgear == "mask") {
        out += shape(capsuleD(-r * 0.95, gy - r * 0.1, r * 0.95, gy - r * 0.1, r * 0.55), l.cloth, 0,
                     gy - r * 0.1, r * 0.5, 2 * s);
        // The mask has just covered the eyes drawn with the head, so a smaller pair in the socket
        // style is painted on top of it.
        out += glowEyes(l, gy - r * 0.1, r * 0.42, r * 0.18, true);
    }
    return out;
}

// Only w follows the recipe's width, so a broad unit gets wider without getting taller. Slime and
// ribs return early with complete bodies; tunic, vest, armor and robe share one garment outline
// and add their details to it.
std::string bodyArt(const Look& l) {
    const double s = l.height / 100, w = 17 * s * l.width, h = 17 * s;
    std::string out;
    if (l.body == "slime") {
        // The slime has its own, larger measures. At height 100 and width 1 it is about 68 wide
        // and 78 high and centred at y = 8, filling the space that head, torso and legs take on
        // other units.
        const double rx = 34 * s * l.width, ry = 39 * s, cy = 8 * s;
        out += shape(blobD(0, cy, rx, ry, 5, 0.04, 1.2), l.skin, 0, cy, rx);
        out += ellipseEl(-rx * 0.4, cy - ry * 0.45, rx * 0.22, ry * 0.14, "#ffffff", "", 0, 0.7);
        out += circleEl(rx * 0.35, cy + ry * 0.3, rx * 0.1, hex(lighter(l.skin, 0.5)), "", 0, 0.6);
        return out;
    }
    if (l.body == "ribs") {
        out += shape("M" + P(-w * 0.75, -h) + "L" + P(w * 0.75, -h) + "L" + P(w * 0.5, h * 0.8) + "L" +
                         P(-w * 0.5, h * 0.8) + "Z",
                     darker(l.cloth, 0.2), 0, 0, w);
        // Four ribs, 0.38 * h apart, from -0.7 * h to 0.44 * h. The spine is drawn after them so
        // that it runs over their middles.
        for (int i = 0; i < 4; ++i) {
            double y = -h * 0.7 + i * h * 0.38;
            out +=
                pathEl("M" + P(-w * 0.62, y + 3 * s) + "Q" + P(0, y - 3 * s) + " " + P(w * 0.62, y + 3 * s),
                       "", hex(l.skin), 4 * s);
        }
        out += lineEl(0, -h, 0, h * 0.8, hex(l.skin), 4 * s);
        // The skeleton needs its own belt because it returns before the shared one at the end.
        out += shape(capsuleD(-w * 0.55, h * 0.85, w * 0.55, h * 0.85, 6 * s), l.trim, 0, h * 0.85, 6 * s,
                     2 * s);
        return out;
    }
    // A robe reaches 35.7 instead of 17.85 at height 100 and flares to 1.35 times the half width.
    // That covers the space where legs would show, which is why legArt draws only shoes for it.
    const double bottom = l.body == "robe" ? h * 2.1 : h * 1.05;
    const double spread = l.body == "robe" ? 1.35 : 1.0;
    out += shape("M" + P(-w * 0.85, -h * 0.95) + "Q" + P(0, -h * 1.25) + " " + P(w * 0.85, -h * 0.95) + "L" +
                     P(w * spread, bottom) + "Q" + P(0, bottom + 5 * s) + " " + P(-w * spread, bottom) + "Z",
                 l.cloth, 0, bottom * 0.3, w);
    if (l.body == "armor") {
        out += shape(ellipseD(0, -h * 0.2, w * 0.62, h * 0.62), l.trim, 0, -h * 0.2, w * 0.6, 2 * s);
        out += shape(starD(0, -h * 0.2, 4, w * 0.28, w * 0.1, -90), l.eyes, 0, -h * 0.2, w * 0.2, 1.5 * s);
    } else if (l.body == "vest") {
        // An open V stroked in the skin colour suggests a bare chest between the two sides of the
        // vest.
        out += pathEl("M" + P(-w * 0.3, -h * 1.0) + "L" + P(0, h * 0.3) + "L" + P(w * 0.3, -h * 1.0), "",
                      hex(l.skin), 5 * s);
    } else if (l.body == "robe") {
        out += lineEl(0, -h * 0.9, 0, bottom, hex(l.trim), 4 * s);
        out += shape(circleD(0, -h * 0.55, 4 * s), l.eyes, 0, -h * 0.55, 4 * s, 1.5 * s);
    }
    // Belt.
    if (l.body != "robe")
        out += shape(capsuleD(-w * 0.92, h * 0.55, w * 0.92, h * 0.55, 7 * s), l.trim, 0, h * 0.55, 6 * s,
                     2 * s);
    return out;
}

// The origin is the shoulder and the arm hangs down from it, with the hand 22 * s below. A
// rotation about the origin therefore swings the whole arm; side leans the hand slightly outwards.
std::string armArt(const Look& l, bool right) {
    const double s = l.height / 100, len = 22 * s, side = right ? 1 : -1;
    std::string out;
    // A slime has just a stub. It returns before the shield step, so a slime carries no shield.
    if (l.body == "slime") {
        out += shape(ellipseD(side * 4 * s, 10 * s, 8 * s, 6 * s), l.skin, side * 4 * s, 10 * s, 7 * s);
        return out;
    }
    if (l.body == "ribs") {
        out += shape(capsuleD(0, 0, side * 2 * s, len, 5 * s), l.skin, 0, len / 2, 4 * s, 2 * s);
    } else {
        out += shape(capsuleD(0, 0, side * 2 * s, len, 9 * s), l.skin, 0, len / 2, 6 * s);
        // The sleeve covers the upper half of the arm. At 10.5 against 9 it is a little wider, so
        // the bare arm does not show at its edges.
        out += shape(capsuleD(0, 0, side * 1 * s, len * 0.5, 10.5 * s), l.cloth, 0, len * 0.25, 6 * s);
    }
    out += shape(circleD(side * 2 * s, len, 5.5 * s), l.skin, side * 2 * s, len, 5.5 * s);
    // The shield is the one extra drawn here and not in extraArt. As art of the left arm it moves
    // with that arm in the clips.
    if (!right && l.extra == "shield") {
        out += shape("M" + P(-14 * s, len - 14 * s) + "L" + P(10 * s, len - 14 * s) + "L" +
                         P(10 * s, len + 2 * s) + "Q" + P(-2 * s, len + 18 * s) + " " +
                         P(-14 * s, len + 2 * s) + "Z",
                     l.trim, -2 * s, len, 12 * s);
        out +=
            shape(starD(-2 * s, len - 2 * s, 5, 5 * s, 2.2 * s), l.eyes, -2 * s, len - 2 * s, 4 * s, 1.5 * s);
    }
    return out;
}

// The origin is the hip, with the foot 27 * s below. A slime gets an empty string, and a robe gets
// only a shoe tip that shows under the hem.
std::string legArt(const Look& l, bool right) {
    const double s = l.height / 100, len = 27 * s, side = right ? 1 : -1;
    if (l.body == "slime" || l.body == "robe")
        return l.body == "robe" ? shape(ellipseD(side * 3 * s, len + 2 * s, 8 * s, 4.5 * s),
                                        darker(l.cloth, 0.5), side * 3 * s, len, 6 * s)
                                : "";
    std::string out;
    // Bare bone for the skeleton, otherwise trousers in a darker shade of the cloth so that they
    // stand apart from the garment. The thickness on the next line follows the same choice, 6
    // against 11.
    const Rgb legColor = l.body == "ribs" ? l.skin : darker(l.cloth, 0.25);
    out += shape(capsuleD(0, 0, side * 1 * s, len, (l.body == "ribs" ? 6 : 11) * s), legColor, 0, len / 2,
                 6 * s);
    out += shape(ellipseD(side * 4 * s, len + 1 * s, 9 * s, 5 * s), darker(l.trim, 0.35), side * 4 * s, len,
                 7 * s);
    return out;
}

// The origin is the grip and negative y points away from the hand along the weapon. Each branch
// paints from back to front; "none" matches no branch and gives an empty string.
std::string weaponArt(const Look& l) {
    const double s = l.height / 100;
    const Rgb wood = parseHex("#8a5a2e"), metal = l.weaponColor;
    std::string out;
    // The units differ: top and bottom arrive already multiplied by s, while w arrives unscaled
    // and is multiplied here. Passing a scaled width would apply the scale twice.
    auto shaft = [&](double top, double bottom, double w, const Rgb& c) {
        out += shape(capsuleD(0, bottom, 0, top, w * s), c, 0, (top + bottom) / 2, w * s, 2.4 * s);
    };
    if (l.weapon == "club") {
        shaft(-26 * s, 6 * s, 7, wood);
        // The head is centred at -30 * s, so it covers the end of the shaft at -26 * s. Mace and
        // staff hide their shaft ends in the same way.
        out += shape(blobD(0, -30 * s, 9 * s, 12 * s, 5, 0.1, 0.3), lighter(wood, 0.1), 0, -30 * s, 10 * s);
    } else if (l.weapon == "dagger") {
        out += shape(polyD({{-4 * s, -4 * s}, {0, -26 * s}, {4 * s, -4 * s}}), metal, 0, -14 * s, 6 * s,
                     2.2 * s);
        out += shape(capsuleD(-7 * s, -3 * s, 7 * s, -3 * s, 4 * s), parseHex("#6b4424"), 0, -3 * s, 5 * s,
                     2 * s);
    } else if (l.weapon == "spear") {
        shaft(-38 * s, 14 * s, 5, wood);
        out += shape(polyD({{-6 * s, -36 * s}, {0, -52 * s}, {6 * s, -36 * s}, {0, -32 * s}}), metal, 0,
                     -40 * s, 6 * s, 2.2 * s);
    } else if (l.weapon == "sword") {
        // The blade comes first, then the guard over its lower end, then the grip over the middle
        // of the guard.
        out += shape(polyD({{-4.5 * s, -6 * s},
                            {-4.5 * s, -36 * s},
                            {0, -44 * s},
                            {4.5 * s, -36 * s},
                            {4.5 * s, -6 * s}}),
                     metal, 0, -24 * s, 7 * s, 2.2 * s);
        out += shape(capsuleD(-10 * s, -5 * s, 10 * s, -5 * s, 5 * s), l.trim, 0, -5 * s, 5 * s, 2 * s);
        shaft(-4 * s, 6 * s, 5, parseHex("#5a3a22"));
    } else if (l.weapon == "axe") {
        shaft(-34 * s, 10 * s, 6, wood);
        // The blade lies on the positive x side only, so the axe has a definite facing direction.
        out += shape("M" + P(2 * s, -36 * s) + "Q" + P(20 * s, -40 * s) + " " + P(22 * s, -22 * s) + "Q" +
                         P(12 * s, -26 * s) + " " + P(2 * s, -20 * s) + "Z",
                     metal, 12 * s, -30 * s, 9 * s, 2.4 * s);
    } else if (l.weapon == "staff") {
        shaft(-34 * s, 14 * s, 5, wood);
        // A translucent disc behind the solid ball reads as a glow; the orb below uses the same
        // device without a shaft.
        out += circleEl(0, -40 * s, 13 * s, hex(metal), "", 0, 0.3);
        out += shape(circleD(0, -40 * s, 7 * s), metal, 0, -40 * s, 7 * s, 2.2 * s);
    } else if (l.weapon == "bow") {
        // An open curve cannot go through shape(), which expects an area to fill. The outline is
        // made by stroking the curve twice, 7 wide in dark and then 4 wide in wood, leaving 1.5
        // visible on each side.
        out += pathEl("M" + P(-4 * s, -26 * s) + "Q" + P(14 * s, 0) + " " + P(-4 * s, 26 * s), "",
                      hex(outlineOf(wood)), 7 * s);
        out += pathEl("M" + P(-4 * s, -26 * s) + "Q" + P(14 * s, 0) + " " + P(-4 * s, 26 * s), "", hex(wood),
                      4 * s);
        out += lineEl(-4 * s, -26 * s, -4 * s, 26 * s, "#f4ecd8", 1.5 * s);
    } else if (l.weapon == "fork") {
        shaft(-30 * s, 14 * s, 5, darker(metal, 0.3));
        // One closed outline forms all three prongs, the middle one reaching -50 * s against -46 *
        // s for the outer two. Separate prongs would show outlines where they join.
        out += shape("M" + P(-10 * s, -46 * s) + "L" + P(-10 * s, -30 * s) + "L" + P(10 * s, -30 * s) + "L" +
                         P(10 * s, -46 * s) + "L" + P(7 * s, -46 * s) + "L" + P(7 * s, -34 * s) + "L" +
                         P(1.5 * s, -34 * s) + "L" + P(1.5 * s, -50 * s) + "L" + P(-1.5 * s, -50 * s) + "L" +
                         P(-1.5 * s, -34 * s) + "L" + P(-7 * s, -34 * s) + "L" + P(-7 * s, -46 * s) + "Z",
                     metal, 0, -38 * s, 8 * s, 2.2 * s);
    } else if (l.weapon == "mace") {
        shaft(-24 * s, 8 * s, 6, wood);
        out += shape(starD(0, -30 * s, 8, 13 * s, 8 * s, -90), metal, 0, -30 * s, 10 * s, 2.4 * s);
    } else if (l.weapon == "orb") {
        out += circleEl(0, -8 * s, 16 * s, hex(metal), "", 0, 0.25);
        out += shape(circleD(0, -8 * s, 9 * s), metal, 0, -8 * s, 9 * s, 2.4 * s);
    }
    return out;
}

// Draws the extras that hang behind the body. "shield" and "none" give an empty string; the shield
// belongs to armArt.
std::string extraArt(const Look& l) {
    const double s = l.height / 100;
    std::string out;
    if (l.extra == "wings") {
        for (int side = -1; side <= 1; side += 2) {
            // Serves as a sign: multiplying each x coordinate by it mirrors the wing, while the y
            // coordinates stay the same.
            const double x = side;
            out += shape("M" + P(x * 8 * s, -6 * s) + "Q" + P(x * 30 * s, -34 * s) + " " +
                             P(x * 48 * s, -22 * s) + "L" + P(x * 42 * s, -8 * s) + "L" +
                             P(x * 46 * s, 6 * s) + "L" + P(x * 34 * s, 2 * s) + "L" + P(x * 30 * s, 14 * s) +
                             "L" + P(x * 20 * s, 6 * s) + "Z",
                         darker(l.skin, 0.25), x * 30 * s, -8 * s, 14 * s);
        }
    } else if (l.extra == "tail") {
        // The same double stroke as for the bow, 8 wide under 4.5 wide, leaves 1.75 of outline on
        // each side. The pointed tip is drawn last and covers the end.
        out += pathEl("M" + P(6 * s, 16 * s) + "Q" + P(34 * s, 30 * s) + " " + P(36 * s, 6 * s), "",
                      hex(outlineOf(l.skin)), 8 * s);
        out += pathEl("M" + P(6 * s, 16 * s) + "Q" + P(34 * s, 30 * s) + " " + P(36 * s, 6 * s), "",
                      hex(l.skin), 4.5 * s);
        out += shape(polyD({{30 * s, 6 * s}, {38 * s, -6 * s}, {42 * s, 8 * s}}), l.skin, 37 * s, 3 * s,
                     5 * s, 2 * s);
    } else if (l.extra == "cape") {
        out += shape("M" + P(-16 * s, -14 * s) + "L" + P(16 * s, -14 * s) + "L" + P(26 * s, 40 * s) + "Q" +
                         P(0, 46 * s) + " " + P(-26 * s, 40 * s) + "Z",
                     darker(l.cloth, 0.15), 0, 14 * s, 20 * s);
        // The collar goes over the straight upper edge of the cape.
        out += shape(capsuleD(-16 * s, -14 * s, 16 * s, -14 * s, 5 * s), l.trim, 0, -14 * s, 5 * s, 2 * s);
    }
    return out;
}

namespace {

// Keyed poses of the two-legged rig, in pixels of a 100-pixel unit (scaled by s).
std::vector<RigClip> humanoidClips(double s, bool boss, bool slime) {
    // Inside this function P builds a pose and hides the file's P that formats coordinates. Only
    // the offsets are scaled: at height 150 an offset of -5 becomes -7.5, while rotation and
    // stretch are passed through unchanged.
    auto P = [s](double dx, double dy, double rot = 0, double sx = 1, double sy = 1) {
        return PartPose{dx * s, dy * s, rot, sx, sy};
    };
    // Looping clips end on the pose they began with, so the repeat does not jump. Events that
    // announce an end are placed shortly before it, for example 1.15 in a clip of 1.2 and 0.37 in
    // one of 0.4. Slimes get additional squash in idle and run, where a wider x scale is paired
    // with a lower y scale.
    std::vector<RigClip> clips;
    // idle: a slow breathing bob; raised once per loop at its end.
    clips.push_back({"idle",
                     1.2,
                     true,
                     "",
                     {{0, {}},
                      {0.6,
                       {{"Pivot", P(0, 2, 0, slime ? 1.06 : 1.0, slime ? 0.94 : 1.0)},
                        {"head", P(0, 1)},
                        {"armL", P(0, 0, -6)},
                        {"armR", P(0, 0, 6)}}},
                      {1.2, {}}},
                     {{1.15, "callBackIdleEnd"}}});
    // run: legs and arms swing, the body bounces twice per loop.
    const PoseKey a{0,
                    {{"legL", P(0, 0, -22)},
                     {"legR", P(0, 0, 22)},
                     {"armL", P(0, 0, 20)},
                     {"armR", P(0, 0, -20)},
                     {"Pivot", P(0, 0, 3, slime ? 1.1 : 1, slime ? 0.9 : 1)}}};
    // The highest point of a step; negative y is up. It is used twice per loop, once between each
    // change of legs.
    const PoseKey up{0.125, {{"Pivot", P(0, -5, 0, slime ? 0.92 : 1, slime ? 1.1 : 1)}}};
    // The mirror image of the first key: each limb angle changes sign, and an arm swings against
    // the leg on its own side.
    const PoseKey b{0.25,
                    {{"legL", P(0, 0, 22)},
                     {"legR", P(0, 0, -22)},
                     {"armL", P(0, 0, -20)},
                     {"armR", P(0, 0, 20)},
                     {"Pivot", P(0, 0, -3, slime ? 1.1 : 1, slime ? 0.9 : 1)}}};
    // The second half step reuses the two earlier keys with new times, giving 0, 0.125, 0.25,
    // 0.375 and 0.5. Since a2 repeats a, the loop closes; a change to either original carries
    // over.
    PoseKey up2 = up;
    up2.time = 0.375;
    PoseKey a2 = a;
    a2.time = 0.5;
    clips.push_back({"run", 0.5, true, "", {a, up, b, up2, a2}, {}});
    // attack1: wind-up, strike (the shot leaves here), recover.
    clips.push_back(
        {"attack1",
         boss ? 1.1 : 0.9,
         false,
         "idle",
         {{0, {}},
          {boss ? 0.45 : 0.35,
           {{"armR", P(0, 0, 140)},
            {"armL", P(0, 0, -30)},
            {"Pivot", P(-3, 2, 8, 0.96, 1.04)},
            {"head", P(0, 0, 6)}}},
          {boss ? 0.6 : 0.48,
           {{"armR", P(0, 0, -35)},
            {"armL", P(0, 0, 25)},
            {"Pivot", P(4, -3, -10, 1.08, 0.95)},
            {"head", P(0, 0, -6)}}},
          {boss ? 0.85 : 0.7, {{"armR", P(0, 0, -10)}, {"Pivot", P(1, 0, -3)}}},
          {boss ? 1.1 : 0.9, {}}},
         {{boss ? 0.6 : 0.48, "callBackAttackHaveMissile"}, {boss ? 1.06 : 0.86, "callBackAttackEnd"}}});
    // hurt2: knocked back and squashed, then upright again.
    clips.push_back({"hurt2",
                     0.4,
                     false,
                     "",
                     {{0, {}},
                      {0.07,
                       {{"Pivot", P(-6, 2, 16, 1.12, 0.88)},
                        {"head", P(0, 0, 14)},
                        {"armL", P(0, 0, -30)},
                        {"armR", P(0, 0, 30)}}},
                      {0.2, {{"Pivot", P(-3, 0, 6, 0.96, 1.04)}, {"head", P(0, 0, 6)}}},
                      {0.4, {}}},
                     {{0.37, "callBackDamageEnd"}}});
    // dead: a hop, a fall onto the side, then shrinking away.
    clips.push_back({"dead",
                     0.9,
                     false,
                     "",
                     {{0, {}},
                      {0.15, {{"Pivot", P(0, -10, 12, 1.05, 0.95)}, {"head", P(0, 0, 20)}}},
                      {0.45,
                       {{"Pivot", P(10, 24, -88, 1, 1)},
                        {"armL", P(0, 0, 60)},
                        {"armR", P(0, 0, -40)},
                        {"legL", P(0, 0, 20)}}},
                      {0.9, {{"Pivot", P(14, 30, -92, 0.05, 0.05)}}}},
                     {{0.86, "callBackDieEnd"}}});
    // In attack1 the strike time stands both in the keys and in the callBackAttackHaveMissile
    // event, 0.6 for a boss and 0.48 otherwise. Changing one without the other would release the
    // shot before or after the visible blow.
    return clips;
}

} // namespace

// Assembles the drawings, joint positions, clips and collider for one Look. Part names are the
// link to humanoidClips, which addresses head, arms and legs by the same strings, so a rename must
// be made in both places. "Pivot" is used there too but is not among the parts added here.
Rig humanoidRig(const Look& l, const std::string& folder, bool boss, bool legacy, const std::string& suffix) {
    const double s = l.height / 100, w = l.width;
    Rig rig;
    rig.spriteFolder = folder;
    // Rounds up so that the size is not cut below the scaled value: at height 110, 36 gives 39.6
    // and then 40.
    auto half = [s](double h) { return int(std::ceil(h * s)); };
    const bool slime = l.body == "slime";
    // A back part exists only for these three extras. The shield is left out because it is already
    // contained in the left arm's art.
    if (l.extra == "wings" || l.extra == "tail" || l.extra == "cape")
        rig.parts.push_back({"back", "", 0, -2 * s, 5, half(56), extraArt(l), {}});
    // Horizontal joint offsets are multiplied by the width so that limbs stay at the edges of a
    // broader body. A slime still receives both leg parts, with empty art.
    rig.parts.push_back({"legL", "", -9 * s * w, 16 * s, 2, half(36), legArt(l, false), {}});
    rig.parts.push_back({"legR", "", 9 * s * w, 16 * s, 2, half(36), legArt(l, true), {}});
    rig.parts.push_back({"body", "", 0, 4 * s, 0, half(l.body == "robe" ? 44 : 40), bodyArt(l), {}});
    rig.parts.push_back({"head", "", 0, (slime ? -12 : -14) * s, -1, half(44), headArt(l), {}});
    // Slime arms sit further out and lower, 26 and 4 against 16 and -8 at height 100, because the
    // blob is much wider than a torso.
    rig.parts.push_back(
        {"armL", "", -(slime ? 26 : 16) * s * w, (slime ? 4 : -8) * s, -2, half(32), armArt(l, false), {}});
    rig.parts.push_back(
        {"armR", "", (slime ? 26 : 16) * s * w, (slime ? 4 : -8) * s, -2, half(32), armArt(l, true), {}});
    // The weapon hangs on armR and so follows its swing. The offset of 2 * s, 22 * s is the centre
    // of the hand in armArt; if the arm's length changes, this has to change too.
    if (l.weapon != "none")
        rig.parts.push_back({"weapon", "armR", 2 * s, 22 * s, -3, half(54), weaponArt(l), {}});
    rig.clips = humanoidClips(s, boss, slime);
    // Height 150 gives a radius of 0.54 at width 1. The lower bound of 1 means that a narrow unit
    // keeps this radius, while a width of 1.2 raises it to 0.648.
    rig.colliderRadius = 0.36 * l.height / 100 * std::max(1.0, w);
    rig.colliderY = 0.02 * l.height / 100;
    if (slime) { // the jelly sits low and wide
        // Replaces both values set just above. The width is applied here without a lower bound, so
        // a narrow slime does get a smaller collider.
        rig.colliderRadius = 0.3 * l.height / 100 * w;
        rig.colliderY = -0.08 * l.height / 100;
    }
    if (legacy) {
        // Heroes: a calm idle and a casting strike, looping in the clip player.
        rig.legacyClips = true;
        // Collects just two renamed clips; run, hurt2 and dead are dropped. A separate list is
        // needed because rig.clips is still being iterated, and it is overwritten afterwards.
        std::vector<RigClip> legacyClips;
        for (RigClip& c : rig.clips) {
            if (c.name == "idle") {
                c.name = "Idle_" + suffix;
                // The idle callback is removed, whereas the attack clip keeps its events.
                c.events.clear();
                legacyClips.push_back(c);
            } else if (c.name == "attack1") {
                c.name = "Atk_" + suffix;
                // attack1 named "idle" as its successor, a name that no clip has after the
                // renaming above.
                c.next.clear();
                legacyClips.push_back(c);
            }
        }
        rig.clips = legacyClips;
        // Must be spelled exactly as the renamed idle clip.
        rig.defaultClip = "Idle_" + suffix;
    }
    return rig;
}

// ---- families ----

void makeUnits(const std::string& recipes, Output& out) {
    // Each member passes through the same chain: readLook, humanoidRig, emitRig for the prefab and
    // addPoseCells for the overview sheet.
    json r = loadRecipe(recipes, "units");
    Sheet units{"units", 128, 5, {}};
    Sheet bosses{"unit_bosses", 300, 5, {}};
    for (const json& m : r["members"]) {
        // Built before the name has been checked, so a placeholder stands in and an entry without
        // a name can still be reported.
        const std::string where = "units.json " + m.value("name", std::string("?"));
        const int g = int(numberField(m, "group", where));
        const std::string name = textField(m, "name", where);
        Look look = readLook(m, where);
        // The name alone decides this. A boss gets the slower attack timings, its own scales and a
        // place on the sheet with larger cells.
        const bool boss = name == "Boss0";
        const std::string folder = "Units/GROUP" + std::to_string(g) + "/" + name;
        Rig rig = humanoidRig(look, folder, boss);
        if (boss) {
            // The game scales the stage boss to 0.00532; the rig's 188 brings it back to 100 px per unit.
            rig.rootScale = 0.00532;
            // The two factors nearly cancel: 0.00532 * 188 is 1.00016. Changing one requires
            // adjusting the other to keep the size on screen.
            rig.rigScale = 188;
        }
        emitRig(rig, "Prefabs/UnitNormal/GROUP" + std::to_string(g) + "/" + name, out);
        addPoseCells(rig, folder, out, boss ? bosses : units, 1);
    }
    // push_back stores a copy, so the sheets are handed over after the loop has finished with
    // them.
    out.sheets.push_back(units);
    out.sheets.push_back(bosses);
}

void makeHeroes(const std::string& recipes, Output& out) {
    json r = loadRecipe(recipes, "heroes");
    Sheet sheet{"heroes", 224, 4, {}};
    // Matched to heroes by position: the order of members in the recipe decides which suffix a
    // hero's clips carry. Hero 0 gets Idle_0195 and Atk_0195.
    const char* suffixes[] = {"0195", "0206", "0188", "0182", "0179", "0173", "0203", "0197"};
    int n = 0;
    for (const json& m : r["members"]) {
        // Tested before suffixes[n] is read, so a ninth entry throws instead of indexing past the
        // table. The check after the loop catches too few, and together they demand exactly eight.
        if (n >= 8) throw std::runtime_error("heroes.json: more than eight heroes");
        const std::string where = "heroes.json Hero" + std::to_string(n);
        Look look = readLook(m, where);
        // The first flag selects the longer attack of 1.1 instead of 0.9, the second reduces the
        // clips to the renamed idle and attack.
        Rig rig = humanoidRig(look, "Units/Hero/Hero" + std::to_string(n), true, true, suffixes[n]);
        emitRig(rig, "Prefabs/UnitHero/Hero" + std::to_string(n), out);
        addPoseCells(rig, "Units/Hero/Hero" + std::to_string(n), out, sheet, 1);
        ++n;
    }
    if (n != 8) throw std::runtime_error("heroes.json: needs eight heroes");
    out.sheets.push_back(sheet);
}

void makeArena(const std::string& recipes, Output& out) {
    json r = loadRecipe(recipes, "arena");
    Sheet sheet{"arena_skins", 128, 5, {}};
    int n = 0;
    for (const json& m : r["members"]) {
        const std::string where = "arena.json Unit" + std::to_string(n);
        // The result is discarded: this call is there to check the base entry by itself, so that a
        // wrong word in it is reported under the fighter's name before skins are merged.
        readLook(m, where);
        // Five is a minimum, not an exact count; each additional skin becomes another variant and
        // another sheet cell.
        if (!m.contains("skins") || !m["skins"].is_array() || m["skins"].size() < 5)
            throw std::runtime_error(where + ": needs at least five \"skins\"");
        std::vector<Look> looks;
        for (const json& sk : m["skins"]) {
            // A skin lists only its differences. Its keys replace those of the base and the rest
            // is inherited, so a skin with just a new cloth colour keeps the fighter's weapon,
            // head and height.
            json merged = m;
            for (auto it = sk.begin(); it != sk.end(); ++it) merged[it.key()] = it.value();
            looks.push_back(readLook(merged, where + " skin"));
        }
        const std::string folder = "Units/Arena/Unit" + std::to_string(n) + "/look"; // one atlas per fighter
        // The first look fixes the joints, clips, collider and list of parts for the fighter. A
        // weapon slot therefore exists only if the first look has a weapon; a later look with
        // "none" contributes an empty picture to it.
        Rig rig = humanoidRig(looks[0], folder, false);
        // Each body part becomes a slot whose children are its five looks; the weapon slot is "weapon".
        std::vector<std::string> slots;
        for (RigPart& p : rig.parts) {
            // Wings, tail or cape get no slot and keep the art of the first look.
            if (p.name == "back") continue;
            for (const Look& l : looks) {
                // Redraws the same part for each look, so the variants have the order of the skins
                // in the recipe. A new part name needs its own branch, or each variant would
                // repeat the first look's art.
                std::string art = p.name == "head"     ? headArt(l)
                                  : p.name == "body"   ? bodyArt(l)
                                  : p.name == "armL"   ? armArt(l, false)
                                  : p.name == "armR"   ? armArt(l, true)
                                  : p.name == "legL"   ? legArt(l, false)
                                  : p.name == "legR"   ? legArt(l, true)
                                  : p.name == "weapon" ? weaponArt(l)
                                                       : p.art;
                p.variants.push_back(art);
            }
            // Cleared only after the variants are complete, because the fallback above still reads
            // it. From here on the pictures live in the variants.
            p.art.clear();
            slots.push_back(p.name);
        }
        // The plain names are replaced by paths within the rig, since the weapon sits below armR
        // and not beside it. This runs after the part loop and keeps the order of the slots.
        for (std::string& s : slots) s = slotPath(rig, s);
        emitRig(rig, "Prefabs/UnitArena/Unit" + std::to_string(n), out,
                json::array({{{"type", "Skin"}, {"skinTs", slots}}}));
        // Sheet: the unit in each of its five skins (idle pose).
        for (size_t k = 0; k < looks.size(); ++k) {
            // A fresh rig is built for the picture because the shared one has had its art moved
            // into variants. It also shows each look with its own proportions and back part.
            Rig shown = humanoidRig(looks[k], folder, false);
            // Skin numbers start at 1, so the first is "Units/Arena/Unit0/look#skin1". The same id
            // links the stored picture to its cell.
            const std::string id = folder + "#skin" + std::to_string(k + 1);
            out.sheetPictures[id] = poseSvg(shown, "idle", 0, sheet.cell);
            sheet.cells.push_back({id});
        }
        ++n;
    }
    // Checked once at the end, which suffices for both too few and too many because no table is
    // indexed by n here.
    if (n != 4) throw std::runtime_error("arena.json: needs four arena units");
    out.sheets.push_back(sheet);
}

} // namespace artgen
