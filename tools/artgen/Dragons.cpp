// The twenty dragon bosses: one four-legged winged rig, varied by colour, horns, wings, spikes and size;
// later dragons carry more spikes, a hotter glow and fire at the jaws.
#include "tools/artgen/Rig.h"

#include <cmath>
#include <stdexcept>

namespace artgen {

namespace {

// Default outline width for sh; small details such as horns, claws and spikes pass a thinner one.
constexpr double kLine = 3.5;

// Formats one "x y" pair for SVG path data; the caller supplies the command letters and the space
// between two pairs of a curve.
std::string P(double x, double y) {
    return num(x) + " " + num(y);
}

// readDragon overwrites every field from the recipe, so these defaults do not stand in for missing
// recipe values.
struct Dragon {
    Rgb body, belly, wing, eyes, horn;
    int horns = 1;          // per side
    double hornCurve = 0.5; // 0 straight up, 1 swept back
    int spikes = 3;         // crest spikes on the head and back
    double wingSpan = 1;    // wing size factor
    double size = 1;        // overall scale
    // Switches features on in steps: the aura above 0, scars above 0.3 and fire above 0.45. The
    // eye halo grows with it continuously.
    double danger = 0;      // 0..1: glow, fire, scars
};

// Moves the line width to the end so that it can default to kLine; styledShape itself takes it
// before the centre and radius.
std::string sh(const std::string& d, const Rgb& c, double cx, double cy, double r, double line = kLine) {
    return styledShape(d, c, line, cx, cy, r);
}

// A spike pointing up from a base centred at (x, y).
std::string spikeD(double x, double y, double halfWidth, double height) {
    // SVG y grows downwards, so subtracting the height makes the point go up.
    return polyD({{x - halfWidth, y}, {x, y - height}, {x + halfWidth, y}});
}

// Draws either wing from one set of numbers: side is -1 for left and 1 for right and mirrors x.
// The shoulder sits at (0, 0), and both the membrane and the arm bone start there.
std::string wingArt(const Dragon& d, double side) {
    const double k = d.wingSpan;
    auto X = [&](double x) { return side * x * k; };
    // Height follows only a fifth of the span change, so wide wings stretch sideways more than up.
    // With a span of 1.5 the x of 120 becomes 180, while the y of -95 becomes only -104.5.
    auto Y = [&](double y) { return y * (0.8 + 0.2 * k); };
    std::string out;
    // Membrane between the finger bones, then the bones on top.
    std::string mem = "M" + P(0, 0) + "L" + P(X(40), Y(-70)) + "L" + P(X(95), Y(-95)) + "L" +
                      P(X(120), Y(-40)) + "Q" + P(X(100), Y(-30)) + " " + P(X(96), Y(-4)) + "Q" +
                      P(X(78), Y(-14)) + " " + P(X(66), Y(18)) + "Q" + P(X(48), Y(2)) + " " +
                      P(X(34), Y(30)) + "Q" + P(X(18), Y(10)) + " " + P(0, 20) + "Z";
    out += sh(mem, d.wing, X(60), Y(-30), 50 * k);
    const std::string bone = hex(darker(d.body, 0.25));
    // These finger ends repeat corner points of the membrane path above. Move a corner in both
    // places, or a bone will stop short of the edge or poke past it.
    for (auto [x, y] : std::vector<std::pair<double, double>>{{95, -95}, {120, -40}, {96, -4}, {66, 18}})
        out += lineEl(X(40), Y(-70), X(x), Y(y), bone, 4);
    // The arm bone comes after the fingers and is thicker, so it covers the spot at the wrist
    // where they meet.
    out += lineEl(0, 0, X(40), Y(-70), bone, 7);
    // The lower-case path commands are relative offsets that skip X and Y, so the claw keeps its
    // size on every wing span; only its position moves with the wing tip.
    out += sh("M" + P(X(95), Y(-95)) + "l" + P(side * 8, -12) + "l" + P(side * -2, 14) + "Z", d.horn, X(97),
              Y(-98), 5, 2);
    return out;
}

// Paints from back to front, because later SVG elements cover earlier ones: horns, crest, neck,
// skull, snout, eyes and then fire. Changing the order changes what hides what.
std::string headArt(const Dragon& d) {
    std::string out;
    // Centre height of the skull. The face, horns and crest are measured from it and the neck
    // reaches up to it, so they move together.
    const double cy = -34;
    // Horns behind the head.
    for (int side = -1; side <= 1; side += 2)
        for (int h = 0; h < d.horns; ++h) {
            // Each further horn starts 9 further out and 6 lower, and is 12 shorter. The third one
            // (h = 2) starts 32 from the middle at y -40 and is 22 long.
            const double x0 = side * (14 + h * 9), y0 = cy - 18 + h * 6;
            const double len = 46 - h * 12;
            // hornCurve pushes the tip outwards and lowers it. For the first horn, 0 puts the tip
            // 8 out and 46 up; 1 puts it 34 out and about 30 up.
            const double tipX = x0 + side * (8 + d.hornCurve * 26),
                         tipY = y0 - len * (1 - 0.35 * d.hornCurve);
            out +=
                sh("M" + P(x0 - side * 6, y0) + "Q" + P(x0 + side * 2, y0 - len * 0.6) + " " + P(tipX, tipY) +
                       "Q" + P(x0 + side * 12, y0 - len * 0.45) + " " + P(x0 + side * 8, y0 + 4) + "Z",
                   d.horn, x0, y0 - len / 2, 10, 3);
        }
    // Crest spikes.
    for (int i = 0; i < std::min(d.spikes, 5); ++i) {
        // Centres the row on the head: five spikes stand at -18, -9, 0, 9 and 18, two at -4.5 and
        // 4.5. The division by 2.0 keeps that half step. The head takes at most five spikes, while
        // bodyArt draws the full count.
        const double x = (i - (std::min(d.spikes, 5) - 1) / 2.0) * 9;
        // Every second spike is 4 taller, so the crest looks uneven. The skull is painted later
        // and overlaps the bases.
        out += sh(spikeD(x, cy - 26, 6, 14 + (i % 2) * 4), darker(d.body, 0.15), x, cy - 32, 5, 2.5);
    }
    // Neck, then head with a long snout.
    out += sh("M" + P(-16, 40) + "Q" + P(-20, 0) + " " + P(-14, cy) + "L" + P(14, cy) + "Q" + P(20, 0) + " " +
                  P(16, 40) + "Z",
              d.body, 0, 10, 18);
    // Throat plates climb from y 30 to -9 in steps of 13, each sagging slightly towards its
    // middle.
    for (int i = 0; i < 4; ++i)
        out += pathEl("M" + P(-9, 30 - i * 13) + "Q" + P(0, 34 - i * 13) + " " + P(9, 30 - i * 13), "",
                      hex(darker(d.belly, 0.25)), 2.5);
    out += sh("M" + P(-30, cy - 4) + "Q" + P(-30, cy - 30) + " " + P(0, cy - 30) + "Q" + P(30, cy - 30) +
                  " " + P(30, cy - 4) + "Q" + P(24, cy + 30) + " " + P(0, cy + 34) + "Q" + P(-24, cy + 30) +
                  " " + P(-30, cy - 4) + "Z",
              d.body, 0, cy, 30);
    // Snout, nostrils, jaw line and fangs.
    out += sh("M" + P(-16, cy + 6) + "Q" + P(0, cy + 2) + " " + P(16, cy + 6) + "Q" + P(18, cy + 30) + " " +
                  P(0, cy + 32) + "Q" + P(-18, cy + 30) + " " + P(-16, cy + 6) + "Z",
              d.belly, 0, cy + 18, 15, 2.5);
    out += ellipseEl(-6, cy + 14, 2.5, 3.5, "#1a0c12");
    out += ellipseEl(6, cy + 14, 2.5, 3.5, "#1a0c12");
    out += pathEl("M" + P(-13, cy + 24) + "Q" + P(0, cy + 28) + " " + P(13, cy + 24), "",
                  hex(outlineOf(d.belly)), 2.5);
    // The fangs are painted after the snout and end at cy + 33, one unit past its lowest point, so
    // that they show over the lip.
    for (int side = -1; side <= 1; side += 2)
        out += pathEl(polyD({{side * 9.0, cy + 25}, {side * 7.0, cy + 33}, {side * 5.0, cy + 26}}), "#fffbea",
                      hex(outlineOf(d.belly)), 1.2);
    // Eyes: angry slits that glow.
    for (int side = -1; side <= 1; side += 2) {
        const double x = side * 15;
        // The halo goes under the eye itself; its radius runs from 9 at danger 0 to 14 at danger
        // 1.
        out += circleEl(x, cy - 8, 9 + 5 * d.danger, hex(d.eyes), "", 0, 0.3);
        out += pathEl(polyD({{x - side * 9, cy - 12}, {x + side * 9, cy - 6}, {x - side * 6, cy - 3}}),
                      hex(d.eyes), hex(outlineOf(d.body)), 2);
        out += ellipseEl(x, cy - 7, 1.5, 3.5, "#120608");
    }
    if (d.danger > 0.45) {
        // Fire licking from the jaws.
        const double f = d.danger;
        // Flame sizes grow with danger: at 0.5 the glow has radius 15 and the flame tip is at cy +
        // 52, at 1 they are 20 and cy + 56.
        out += circleEl(0, cy + 40, 10 + 10 * f, "#ff7a1a", "", 0, 0.35);
        out += pathEl("M" + P(-8, cy + 30) + "Q" + P(-12, cy + 44) + " " + P(0, cy + 48 + 8 * f) + "Q" +
                          P(12, cy + 44) + " " + P(8, cy + 30) + "Z",
                      "#ffb12e", "#b8320c", 2);
        // The pale core is a curve whose control point lies below it, so it reaches only halfway
        // there: cy + 39 at danger 1, well inside the outer flame.
        out +=
            pathEl("M" + P(-3, cy + 32) + "Q" + P(0, cy + 42 + 4 * f) + " " + P(3, cy + 32) + "Z", "#fff3b0");
    }
    return out;
}

// Layers the torso from back to front: spikes, body, belly, plate lines, scars. The body outline
// therefore hides the spikes' lower parts.
std::string bodyArt(const Dragon& d) {
    std::string out;
    // Back spikes at the shoulders, then the pear-shaped body with its belly plates.
    for (int i = 0; i < d.spikes; ++i) {
        // Spikes alternate left and right, and the integer division gives both of a pair the same
        // k. An odd count leaves the extra one on the left. The ninth (i = 8) has k = 4 and stands
        // at x -68, still 10 high.
        const double side = i % 2 ? 1 : -1, k = i / 2;
        out += sh(spikeD(side * (28 + k * 10), -44 + k * 10, 7, 18 - k * 2), darker(d.body, 0.15),
                  side * (28 + k * 10), -50 + k * 10, 6, 2.5);
    }
    out += sh("M" + P(-34, -46) + "Q" + P(0, -62) + " " + P(34, -46) + "Q" + P(62, 10) + " " + P(52, 52) +
                  "Q" + P(0, 80) + " " + P(-52, 52) + "Q" + P(-62, 10) + " " + P(-34, -46) + "Z",
              d.body, 0, 6, 56);
    out += sh("M" + P(-22, -40) + "Q" + P(0, -46) + " " + P(22, -40) + "Q" + P(36, 14) + " " + P(28, 58) +
                  "Q" + P(0, 68) + " " + P(-28, 58) + "Q" + P(-36, 14) + " " + P(-22, -40) + "Z",
              d.belly, 0, 10, 30, 2.5);
    for (int i = 0; i < 6; ++i) {
        // The sine widens the middle plates to follow the belly's bulge: half-width 24 at the top,
        // about 29.8 for the fourth line and about 24.8 for the last.
        const double y = -30 + i * 15, w = 24 + 6 * std::sin(i * 0.6);
        out +=
            pathEl("M" + P(-w, y) + "Q" + P(0, y + 6) + " " + P(w, y), "", hex(darker(d.belly, 0.28)), 2.5);
    }
    // The count is truncated, but above 0.3 it is at least 1: danger 0.31 gives one scar, 0.5
    // gives two and 1 gives four.
    if (d.danger > 0.3) // battle scars
        for (int i = 0; i < int(d.danger * 4); ++i)
            out += lineEl(-40 + i * 9, -14 + i * 6, -30 + i * 9, -2 + i * 6, hex(lighter(d.body, 0.35)), 2.5);
    return out;
}

// Negative multiples of side point towards the body's middle and positive ones outwards, so one
// outline serves both legs.
std::string legArt(const Dragon& d, double side) {
    std::string out;
    out += sh("M" + P(-side * 18, -10) + "Q" + P(side * 26, -18) + " " + P(side * 22, 20) + "L" +
                  P(side * 16, 50) + "L" + P(-side * 12, 50) + "Q" + P(-side * 22, 16) + " " +
                  P(-side * 18, -10) + "Z",
              d.body, side * 4, 16, 24);
    // The foot starts at y 48, above the leg's end at 50, so it covers the leg's lower outline.
    out += sh("M" + P(-side * 16, 48) + "Q" + P(side * 2, 40) + " " + P(side * 22, 48) + "L" +
                  P(side * 24, 58) + "L" + P(-side * 18, 58) + "Z",
              darker(d.body, 0.1), side * 3, 52, 12, 3);
    for (int i = 0; i < 3; ++i) {
        // Claws stand at -12, 3 and 18, mirrored by side. Their roots at y 57 lie just inside the
        // sole at 58, which avoids a gap.
        const double x = -side * 12 + side * i * 15;
        out += sh(polyD({{x - 4, 57}, {x + side * 3, 66}, {x + 5, 57}}), d.horn, x, 60, 4, 2);
    }
    return out;
}

std::string armArt(const Dragon& d, double side) {
    std::string out;
    out += sh("M" + P(-side * 8, -8) + "Q" + P(side * 22, 0) + " " + P(side * 18, 34) + "L" +
                  P(side * 4, 36) + "Q" + P(-side * 4, 10) + " " + P(-side * 8, -8) + "Z",
              d.body, side * 8, 12, 14);
    // Claw roots at y 34 overlap the end of the arm, so the claws must be painted after it.
    for (int i = 0; i < 3; ++i) {
        const double x = side * (2 + i * 7);
        out += sh(polyD({{x - 3, 34}, {x + side * 2, 44}, {x + 3, 34}}), d.horn, x, 38, 3, 1.8);
    }
    return out;
}

std::string tailArt(const Dragon& d) {
    std::string out;
    // One curve is stroked three times in falling widths. The 22 wide dark stroke shows 3 on each
    // side of the 16 wide body colour, which makes an outline without a second path.
    const std::string path =
        "M" + P(0, 0) + "Q" + P(70, 30) + " " + P(84, -20) + "Q" + P(92, -50) + " " + P(70, -60);
    out += pathEl(path, "", hex(outlineOf(d.body)), 22);
    out += pathEl(path, "", hex(d.body), 16);
    out += pathEl(path, "", hex(lighter(d.body, 0.25)), 5, 0.6);
    // The barb surrounds the curve's end at (70, -60) and hides the cut end of the strokes, so it
    // has to move with that point.
    out += sh(polyD({{70, -52}, {52, -78}, {72, -72}, {86, -84}, {80, -60}}), d.horn, 72, -68, 10, 3);
    return out;
}

std::string auraArt(const Dragon& d, Svg& svg) {
    (void)svg;
    // Additive glow behind the dragon: a few soft circles, stronger for dangerous ones.
    std::string out;
    const Rgb glow = mix(d.eyes, parseHex("#ff3a1a"), 0.4);
    // The circles have radii 40 to 128 and share a centre, so their faint layers add up there and
    // thin out towards the rim. Each has opacity 0.06 at danger 0 and 0.11 at danger 1.
    for (int i = 0; i < 5; ++i) out += circleEl(0, 0, 40 + i * 22, hex(glow), "", 0, 0.06 + 0.05 * d.danger);
    return out;
}

Dragon readDragon(const json& m, const std::string& where) {
    Dragon d;
    d.body = colorField(m, "body", where);
    d.belly = colorField(m, "belly", where);
    d.wing = colorField(m, "wing", where);
    d.eyes = colorField(m, "eyes", where);
    d.horn = colorField(m, "horn", where);
    // Recipe numbers arrive as doubles and are truncated before the range check, so 2.9 horns
    // count as 2.
    d.horns = int(numberField(m, "horns", where));
    d.hornCurve = numberField(m, "hornCurve", where);
    d.spikes = int(numberField(m, "spikes", where));
    d.wingSpan = numberField(m, "wingSpan", where);
    d.size = numberField(m, "size", where);
    d.danger = numberField(m, "danger", where);
    // The drawing code leans on these limits: three horns leave the shortest 22 long, and nine
    // spikes leave the last pair of steps with a positive height.
    if (d.horns < 1 || d.horns > 3 || d.spikes < 0 || d.spikes > 9 || d.size < 0.7 || d.size > 1.3)
        throw std::runtime_error(where + ": horns 1..3, spikes 0..9 and size 0.7..1.3");
    return d;
}

// All dragons share these clips. Keys address parts by the names makeDragons gives them, plus
// "Pivot", so renaming a part means renaming it here too. Wing turns have opposite signs left and
// right to stay mirrored.
std::vector<RigClip> dragonClips() {
    // The defaults are the rest pose, with no shift, no turn and unit scale, so a key spells out
    // only what differs.
    auto K = [](double dx, double dy, double rot = 0, double sx = 1, double sy = 1) {
        return PartPose{dx, dy, rot, sx, sy};
    };
    std::vector<RigClip> c;
    // First and last keys hold the same wing angles, so the loop closes without a jump. The end
    // event comes at 1.55, inside the 1.6 length.
    c.push_back({"idle",
                 1.6,
                 true,
                 "",
                 {{0, {{"wingL", K(0, 0, -6)}, {"wingR", K(0, 0, 6)}}},
                  {0.8,
                   {{"wingL", K(0, 0, 10)},
                    {"wingR", K(0, 0, -10)},
                    {"Pivot", K(0, 4)},
                    {"head", K(0, 3, 3)},
                    {"tail", K(0, 0, 6)}}},
                  {1.6, {{"wingL", K(0, 0, -6)}, {"wingR", K(0, 0, 6)}}}},
                 {{1.55, "callBackIdleEnd"}}});
    // The legs swap roles at the half-way key, 0.35, and the key at 0.7 repeats the one at 0 to
    // close the stride.
    c.push_back({"run",
                 0.7,
                 true,
                 "",
                 {{0,
                   {{"legL", K(0, -6, 8)},
                    {"legR", K(0, 0, 0)},
                    {"wingL", K(0, 0, 14)},
                    {"wingR", K(0, 0, -14)},
                    {"Pivot", K(0, 0, 3)}}},
                  {0.35,
                   {{"legL", K(0, 0, 0)},
                    {"legR", K(0, -6, -8)},
                    {"wingL", K(0, 0, -12)},
                    {"wingR", K(0, 0, 12)},
                    {"Pivot", K(0, -6, -3)}}},
                  {0.7,
                   {{"legL", K(0, -6, 8)},
                    {"legR", K(0, 0, 0)},
                    {"wingL", K(0, 0, 14)},
                    {"wingR", K(0, 0, -14)},
                    {"Pivot", K(0, 0, 3)}}}},
                 {}});
    // A slow wind-up to 0.55 is followed by a 0.17 second lunge. The missile event shares the
    // lunge key's time, 0.72, so the shot leaves as the head thrusts forward; retime both
    // together.
    c.push_back({"attack1",
                 1.3,
                 false,
                 "idle",
                 {{0, {}},
                  {0.55,
                   {{"head", K(0, -14, 0, 0.94, 1.06)},
                    {"wingL", K(0, 0, 28)},
                    {"wingR", K(0, 0, -28)},
                    {"Pivot", K(0, -6, 0, 1.02, 1.02)},
                    {"armL", K(0, 0, -30)},
                    {"armR", K(0, 0, 30)}}},
                  {0.72,
                   {{"head", K(0, 14, 0, 1.14, 1.1)},
                    {"wingL", K(0, 0, -16)},
                    {"wingR", K(0, 0, 16)},
                    {"Pivot", K(0, 6, 0, 1.04, 0.97)}}},
                  {1.0, {{"head", K(0, 4, 0, 1.03, 1.03)}}},
                  {1.3, {}}},
                 {{0.72, "callBackAttackHaveMissile"}, {1.26, "callBackAttackEnd"}}});
    // The jolt peaks after only 0.08 seconds and the remaining 0.37 settle back to rest.
    c.push_back({"hurt2",
                 0.45,
                 false,
                 "",
                 {{0, {}},
                  {0.08,
                   {{"Pivot", K(0, -8, 6, 1.06, 0.94)},
                    {"head", K(0, -8, 10)},
                    {"wingL", K(0, 0, 20)},
                    {"wingR", K(0, 0, -20)}}},
                  {0.45, {}}},
                 {{0.42, "callBackDamageEnd"}}});
    // The head rears, the body collapses, and the last key shrinks Pivot to a twentieth. The end
    // event at 1.36 fires when that shrink is nearly done.
    c.push_back(
        {"dead",
         1.4,
         false,
         "",
         {{0, {}},
          {0.3,
           {{"head", K(0, -16, 18)}, {"wingL", K(0, 0, 35)}, {"wingR", K(0, 0, -35)}, {"Pivot", K(0, -10)}}},
          {0.8,
           {{"head", K(0, 30, -30)},
            {"wingL", K(0, 30, -40)},
            {"wingR", K(0, 30, 40)},
            {"Pivot", K(0, 40, -12, 1.05, 0.8)}}},
          {1.4, {{"Pivot", K(0, 60, -16, 0.05, 0.05)}}}},
         {{1.36, "callBackDieEnd"}}});
    return c;
}

} // namespace

// Builds a rig for each recipe member, emits it as a prefab and adds its idle pose to a sheet. The
// position in the list is the boss number, so reordering members renames prefabs and moves sprite
// folders.
void makeDragons(const std::string& recipes, Output& out) {
    json r = loadRecipe(recipes, "dragons");
    Sheet sheet{"dragons", 440, 5, {}};
    Sheet poses{"dragon_poses", 440, 5, {}};
    int n = 0;
    for (const json& m : r["members"]) {
        const std::string where = "dragons.json Boss" + std::to_string(n);
        Dragon d = readDragon(m, where);
        Rig rig;
        // Five dragons share an atlas folder.
        rig.spriteFolder = "Units/Boss/Set" + std::to_string(n / 5) + "/Boss" + std::to_string(n);
        Svg scratch(1, 1);
        // The number after the position orders the layers, larger being further back: aura 9,
        // wings 7, tail 6, legs 2, body 0, arms -1, head -2. The aura's 134 is its largest radius,
        // 128, plus a margin of 6; at danger 0 its art is empty.
        rig.parts.push_back(
            {"aura", "", 0, -10, 9, int(40 + 4 * 22 + 6), d.danger > 0 ? auraArt(d, scratch) : "", {}});
        // The membrane reaches 120 times the span sideways, so 130 leaves room for the outline.
        // Rounding up keeps the box from falling short: a span of 1.25 gives 163.
        const int wingHalf = int(std::ceil(130 * d.wingSpan));
        rig.parts.push_back({"wingL", "", -30, -40, 7, wingHalf, wingArt(d, -1), {}});
        rig.parts.push_back({"wingR", "", 30, -40, 7, wingHalf, wingArt(d, 1), {}});
        rig.parts.push_back({"tail", "", 30, 60, 6, 100, tailArt(d), {}});
        rig.parts.push_back({"legL", "", -36, 70, 2, 70, legArt(d, -1), {}});
        rig.parts.push_back({"legR", "", 36, 70, 2, 70, legArt(d, 1), {}});
        rig.parts.push_back({"body", "", 0, 10, 0, 90, bodyArt(d), {}});
        rig.parts.push_back({"armL", "", -40, 0, -1, 50, armArt(d, -1), {}});
        rig.parts.push_back({"armR", "", 40, 0, -1, 50, armArt(d, 1), {}});
        // The head is drawn a quarter larger than the body's scale: it is what the player reads first.
        rig.parts.push_back({"head", "", 0, -60, -2, 150, group("scale(1.25)", headArt(d)), {}});
        rig.clips = dragonClips();
        // The game scales a dragon to 0.00646; the rig's 155 (times the member's size) brings it back.
        rig.rootScale = 0.00646;
        rig.rigScale = 155 * d.size;
        // World units per drawing unit, at 100 pixels to the unit. Size 1 gives about 0.01, so the
        // collider radius of 95 comes out near 0.95, and it grows with the member's size.
        const double worldScale = rig.rootScale * rig.rigScale / 100;
        rig.colliderRadius = 95 * worldScale;
        rig.colliderY = -5 * worldScale;
        emitRig(rig, "Prefabs/UnitBoss/Boss" + std::to_string(n), out);
        // The same id must be the picture's key and the cell's entry, because that is how the
        // sheet finds its picture.
        const std::string id = rig.spriteFolder + "#idle";
        out.sheetPictures[id] = poseSvg(rig, "idle", 0, sheet.cell, d.size);
        sheet.cells.push_back({id});
        // The full set of poses is drawn only for the first and last dragons; the others appear
        // just in their idle pose.
        if (n == 0 || n == 19) addPoseCells(rig, rig.spriteFolder, out, poses, d.size);
        ++n;
    }
    // Checked after the loop, once n holds the full count; the sheets are added only if it passes.
    if (n != 20) throw std::runtime_error("dragons.json: needs twenty dragons");
    out.sheets.push_back(sheet);
    out.sheets.push_back(poses);
}

} // namespace artgen
