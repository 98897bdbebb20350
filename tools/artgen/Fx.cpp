// Missiles, hit and area effects, and the flying pickups. Effects are particle emitters with a finite life
// (the main burst on the root, a flash and optional sparks on children); particle pictures are white so the
// emitters tint them.
#include "tools/artgen/Art.h"

#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>

namespace artgen {

namespace {

// Same helper as in the dragon code; the unnamed namespace keeps the two definitions apart at link
// time.
std::string P(double x, double y) {
    return num(x) + " " + num(y);
}

// ---- shared particle pictures (white, tinted by the emitters) ----

void particlePictures(Output& out) {
    {
        Svg s(32, 32);
        // The gradient stays white and only its opacity falls to zero at the rim, so a tint
        // colours the whole spot evenly. The fill is requested from the same Svg that uses it.
        s.raw(circleEl(16, 16, 15, s.radial({1, 1, 1}, 1, {1, 1, 1}, 0)));
        out.picture("Effects/soft", s);
    }
    {
        Svg s(32, 32);
        s.raw(circleEl(16, 16, 14, s.radial({1, 1, 1}, 0.5, {1, 1, 1}, 0)));
        // Starting at -90 degrees turns the first point upwards, since SVG angles start at the
        // right and y grows downwards.
        s.raw(pathEl(starD(16, 16, 4, 15, 3, -90), "#ffffff"));
        out.picture("Effects/spark", s);
    }
    {
        Svg s(32, 32);
        s.raw(pathEl(starD(16, 16, 5, 15, 6.5, -90), "#ffffff"));
        out.picture("Effects/star", s);
    }
    {
        Svg s(32, 32);
        s.raw(pathEl(polyD({{16, 1}, {22, 16}, {16, 31}, {10, 16}}), "#ffffff"));
        out.picture("Effects/shard", s);
    }
    {
        Svg s(64, 64);
        s.raw(circleEl(32, 32, 27, "", "#ffffff", 5));
        // This gradient runs the other way, clear in the middle and 0.6 opaque at the rim, which
        // adds a haze around the hard circle.
        s.raw(circleEl(32, 32, 30, s.radial({1, 1, 1}, 0, {1, 1, 1}, 0.6, 0.5, 0.5, 0.5)));
        out.picture("Effects/ring", s);
    }
    {
        Svg s(64, 64);
        s.raw(circleEl(32, 32, 31, s.radial({1, 1, 1}, 1, {1, 1, 1}, 0)));
        s.raw(pathEl(starD(32, 32, 8, 31, 6, -90), "#ffffff", "", 0, 0.8));
        out.picture("Effects/flare", s);
    }
    {
        // The bolt alone is not square; it needs a canvas twice as tall as it is wide.
        Svg s(32, 64);
        s.raw(pathEl(polyD({{20, 0}, {6, 30}, {15, 30}, {10, 64}, {26, 26}, {17, 26}, {24, 0}}), "#ffffff"));
        out.picture("Effects/bolt", s);
    }
    {
        Svg s(32, 32);
        s.raw(pathEl("M16 2Q26 14 24 22Q22 30 16 30Q10 30 8 22Q6 14 16 2Z", "#ffffff"));
        out.picture("Effects/flame", s);
    }
}

// Maps a recipe's short name to a picture written by particlePictures; a new kind needs an entry
// in both. Unknown and empty names give a null pointer, so callers must test before storing the
// result.
const char* particleSprite(const std::string& kind) {
    if (kind == "spark") return "Effects/spark";
    if (kind == "star") return "Effects/star";
    if (kind == "shard") return "Effects/shard";
    if (kind == "bolt") return "Effects/bolt";
    if (kind == "flame") return "Effects/flame";
    if (kind == "ring") return "Effects/ring";
    if (kind == "flare") return "Effects/flare";
    if (kind == "soft") return "Effects/soft";
    return nullptr;
}

std::string hexA(const Rgb& c, double a) {
    char buf[4];
    // Clamping keeps the value within two hex digits, which with the terminator fit the buffer. An
    // alpha of 0.5 becomes 127.5, rounds to 128 and is written as "80".
    std::snprintf(buf, sizeof buf, "%02x", int(std::lround(std::clamp(a, 0.0, 1.0) * 255)));
    return hex(c) + buf;
}

// ---- pickups ----

std::string pickupArt(const std::string& icon, const Rgb& color, double cx, double cy, double r) {
    // Every length below is a fraction of r, so the same drawing serves the picture and the sheet.
    // An icon name other than coin, ruby or mana ends at the fire drawing.
    const Rgb line = outlineOf(color);
    if (icon == "coin")
        return circleEl(cx, cy, r, hex(color), hex(line), 3) +
               circleEl(cx, cy, r * 0.62, "", hex(darker(color, 0.25)), 2.5) +
               pathEl(starD(cx, cy, 4, r * 0.45, r * 0.15), hex(lighter(color, 0.6))) +
               ellipseEl(cx - r * 0.4, cy - r * 0.45, r * 0.25, r * 0.15, "#ffffff", "", 0, 0.8);
    if (icon == "ruby")
        return pathEl(polyD({{cx, cy + r},
                             {cx - r, cy - r * 0.2},
                             {cx - r * 0.55, cy - r * 0.8},
                             {cx + r * 0.55, cy - r * 0.8},
                             {cx + r, cy - r * 0.2}}),
                      hex(color), hex(line), 3) +
               pathEl(polyD({{cx, cy + r * 0.7}, {cx - r * 0.5, cy - r * 0.2}, {cx + r * 0.5, cy - r * 0.2}}),
                      hex(lighter(color, 0.3))) +
               pathEl(polyD({{cx - r * 0.5, cy - r * 0.65},
                             {cx - r * 0.1, cy - r * 0.65},
                             {cx - r * 0.35, cy - r * 0.3}}),
                      "#ffffff", "", 0, 0.8);
    if (icon == "mana")
        return pathEl("M" + P(cx, cy - r * 1.1) + "Q" + P(cx + r * 1.1, cy + r * 0.1) + " " + P(cx, cy + r) +
                          "Q" + P(cx - r * 1.1, cy + r * 0.1) + " " + P(cx, cy - r * 1.1) + "Z",
                      hex(color), hex(line), 3) +
               ellipseEl(cx - r * 0.3, cy, r * 0.2, r * 0.3, "#ffffff", "", 0, 0.75);
    // fire: the dragon's and boss's shot at the mana bar
    return circleEl(cx, cy, r * 1.05, hex(color), hex(line), 3) +
           pathEl("M" + P(cx, cy - r * 0.8) + "Q" + P(cx + r * 0.8, cy) + " " + P(cx, cy + r * 0.7) + "Q" +
                      P(cx - r * 0.8, cy) + " " + P(cx, cy - r * 0.8) + "Z",
                  hex(lighter(color, 0.55))) +
           circleEl(cx, cy + r * 0.1, r * 0.3, "#fff8d0");
}

// ---- missiles ----

std::string missileArt(Svg& svg, const json& m, const std::string& where, double& radius) {
    const std::string shape = textField(m, "shape", where);
    const Rgb core = colorField(m, "core", where), glow = colorField(m, "glow", where);
    const double r = numberField(m, "size", where);
    // The width alone gives the centre for both axes, so the canvas must be square, as both
    // callers make it.
    const double c = svg.width() / 2.0;
    // Handed back so that makeMissiles can size the collider to the drawn shot.
    radius = r;
    const Rgb line = outlineOf(glow);
    std::string o;
    // The halo goes under the shape and reaches 1.9 r, so a canvas narrower than 3.8 r would cut
    // it off.
    o += circleEl(c, c, r * 1.9, svg.radial(glow, 0.75, glow, 0));
    if (shape == "orb") {
        // The gradient's centre lies up and left of the middle, which matches the white highlight
        // added next and makes the disc read as a ball.
        o += circleEl(c, c, r, svg.radial(lighter(core, 0.8), 1, core, 1, 0.38, 0.35, 0.7), hex(line), 3);
        o += ellipseEl(c - r * 0.35, c - r * 0.4, r * 0.3, r * 0.2, "#ffffff", "", 0, 0.85);
    } else if (shape == "star") {
        // The outer and inner stars must take the same point count, or the highlight would not
        // line up with the body.
        o += pathEl(starD(c, c, int(m.value("points", 5)), r * 1.2, r * 0.55), hex(core), hex(line), 3);
        o += pathEl(starD(c - 2, c - 2, int(m.value("points", 5)), r * 0.6, r * 0.28),
                    hex(lighter(core, 0.6)));
    } else if (shape == "ring") {
        // A wide dark stroke under a narrower coloured one gives the ring an edge on both sides.
        // With r = 20 the strokes are 11 and 7.6 wide, leaving 1.7 on each side.
        o += circleEl(c, c, r, "", hex(line), r * 0.55);
        o += circleEl(c, c, r, "", hex(core), r * 0.38);
        o += circleEl(c, c, r * 0.35, hex(lighter(core, 0.7)));
    } else if (shape == "shard") {
        // The main diamond is 3 r tall; two mirrored chips are added beside it after its light
        // facet.
        const std::string d = polyD({{c, c - r * 1.5}, {c + r * 0.6, c}, {c, c + r * 1.5}, {c - r * 0.6, c}});
        o += pathEl(d, hex(core), hex(line), 3);
        o += pathEl(polyD({{c, c - r * 1.3}, {c + r * 0.25, c}, {c, c + r * 0.4}}), hex(lighter(core, 0.7)));
        for (int side = -1; side <= 1; side += 2)
            o += pathEl(polyD({{c + side * r * 0.9, c - r * 0.7},
                               {c + side * r * 1.3, c - r * 0.1},
                               {c + side * r * 0.8, c + r * 0.3}}),
                        hex(core), hex(line), 2);
    } else if (shape == "blade") {
        for (int i = 0; i < 4; ++i) {
            // One blade is drawn and turned in quarter turns about the canvas centre. The hub
            // comes after the loop to cover the point where the four meet.
            const double a = i * 90;
            o += group("rotate(" + num(a) + " " + num(c) + " " + num(c) + ")",
                       pathEl("M" + P(c, c) + "Q" + P(c + r * 0.4, c - r * 0.9) + " " +
                                  P(c + r * 1.4, c - r * 0.8) + "Q" + P(c + r * 0.6, c - r * 0.2) + " " +
                                  P(c, c) + "Z",
                              hex(core), hex(line), 2.5));
        }
        o += circleEl(c, c, r * 0.35, hex(lighter(core, 0.5)), hex(line), 2.5);
    } else if (shape == "bolt") {
        o += pathEl(polyD({{c + r * 0.3, c - r * 1.5},
                           {c - r * 0.7, c + r * 0.1},
                           {c - r * 0.05, c + r * 0.1},
                           {c - r * 0.4, c + r * 1.5},
                           {c + r * 0.75, c - r * 0.25},
                           {c + r * 0.05, c - r * 0.25},
                           {c + r * 0.6, c - r * 1.5}}),
                    hex(core), hex(line), 3);
    } else if (shape == "comet") {
        // The curve's control point is 2.6 r below the centre, but a quadratic curve goes only
        // halfway to it, so the tail ends at 1.3 r: 26 for r = 20. The arc closes the shape over
        // the top, and the head is painted over it.
        o += pathEl("M" + P(c - r, c) + "Q" + P(c, c + r * 2.6) + " " + P(c + r, c) + "A" + num(r) + " " +
                        num(r) + " 0 0 0 " + P(c - r, c) + "Z",
                    svg.linear({{core, 1}, {glow, 0.2}}), hex(line), 2.5);
        o += circleEl(c, c - r * 0.1, r * 0.8, hex(lighter(core, 0.5)), hex(line), 2.5);
    } else if (shape == "crescent") {
        // The inner arc's x radius, 0.85 r, is less than half of the 2 r chord. SVG then enlarges
        // both radii until the arc fits, here to r and about 0.82 r, so changing 0.7 also changes
        // the crescent's thickness.
        o += pathEl("M" + P(c - r, c - r * 0.2) + "A" + num(r * 1.1) + " " + num(r * 1.1) + " 0 1 1 " +
                        P(c + r, c - r * 0.2) + "A" + num(r * 0.85) + " " + num(r * 0.7) + " 0 1 0 " +
                        P(c - r, c - r * 0.2) + "Z",
                    hex(core), hex(line), 3);
    } else if (shape == "flame") {
        o += pathEl("M" + P(c, c - r * 1.5) + "Q" + P(c + r * 1.3, c - r * 0.1) + " " +
                        P(c + r * 0.8, c + r * 0.7) + "Q" + P(c, c + r * 1.4) + " " +
                        P(c - r * 0.8, c + r * 0.7) + "Q" + P(c - r * 1.3, c - r * 0.1) + " " +
                        P(c, c - r * 1.5) + "Z",
                    hex(core), hex(line), 3);
        o += pathEl("M" + P(c, c - r * 0.6) + "Q" + P(c + r * 0.6, c + r * 0.2) + " " + P(c, c + r * 0.8) +
                        "Q" + P(c - r * 0.6, c + r * 0.2) + " " + P(c, c - r * 0.6) + "Z",
                    hex(lighter(core, 0.7)));
    } else if (shape == "crystal") {
        const std::string d = polyD({{c, c - r * 1.4},
                                     {c + r * 0.9, c - r * 0.4},
                                     {c + r * 0.6, c + r * 1.0},
                                     {c - r * 0.6, c + r * 1.0},
                                     {c - r * 0.9, c - r * 0.4}});
        o += pathEl(d, hex(core), hex(line), 3);
        o += pathEl(polyD({{c, c - r * 1.4}, {c + r * 0.3, c - r * 0.2}, {c, c + r}}),
                    hex(lighter(core, 0.5)));
        o += pathEl(polyD({{c, c - r * 1.4}, {c - r * 0.9, c - r * 0.4}, {c - r * 0.3, c - r * 0.2}}),
                    hex(lighter(core, 0.75)));
    } else if (shape == "book") {
        o += rectEl(c - r, c - r * 0.8, r * 2, r * 1.6, r * 0.2, hex(core), hex(line), 3);
        o += lineEl(c, c - r * 0.8, c, c + r * 0.8, hex(line), 2.5);
        o += pathEl(starD(c, c, 4, r * 0.7, r * 0.22), hex(lighter(core, 0.75)));
    } else {
        // A new shape needs its own branch before this one; a misspelt name stops the run with the
        // member named in the message.
        throw std::runtime_error(where + ": unknown missile shape \"" + shape + "\"");
    }
    return o;
}

// Builds a looping emitter fed by its rate alone, as the burst is 0. An empty object is valid
// input and gives the default trail. With those defaults at most about 40 * 0.4 = 16 particles
// live at once, well under the cap of 80.
json trailEmitter(const json& t, const Rgb& color, const std::string& where) {
    json e = {{"type", "ParticleEmitter"},
              {"loop", true},
              {"duration", 1.0},
              {"burst", 0},
              {"rate", t.value("rate", 40.0)},
              {"lifetime", json::array({t.value("lifeMin", 0.2), t.value("lifeMax", 0.4)})},
              {"speed", json::array({0.4, t.value("speed", 1.4)})},
              {"direction", 270},
              {"spread", t.value("spread", 40.0)},
              {"startColor", hexA(color, 0.9)},
              {"endColor", hexA(color, 0)},
              {"startSize", t.value("size", 0.22)},
              {"endSize", 0.03},
              {"maxParticles", 80},
              {"additive", true}};
    if (t.contains("sprite")) {
        // The lookup gives null for an unknown name, so it is tested before it goes into the json
        // value.
        const char* sp = particleSprite(textField(t, "sprite", where));
        if (!sp) throw std::runtime_error(where + ": unknown trail sprite");
        e["sprite"] = sp;
    }
    return e;
}

// ---- effects ----

struct Burst {
    // Particles fade from color to color2 over their life; the emitter also drops the opacity to
    // zero.
    Rgb color, color2;
    // Released at once; rate adds more particles over the duration.
    int count = 20;
    double speedMin = 1, speedMax = 2, lifeMin = 0.3, lifeMax = 0.6, startSize = 0.3, endSize = 0.05;
    // Angles are in degrees, counter-clockwise with 90 pointing up. spread is the full width
    // around direction, so 40 means 20 to either side, and positive gravity pulls down.
    double direction = 90, spread = 360, gravity = 0, duration = 0.2, rate = 0;
    // Empty means that the emitter is written without a sprite entry.
    std::string sprite;
};

// Reads both an effect's main burst and its sparks. The colour, the burst count and the two-number
// arrays speed, life and size are required; the rest fall back to defaults.
Burst readBurst(const json& m, const std::string& where) {
    Burst b;
    b.color = colorField(m, "color", where);
    // Without a second colour the particles keep their hue and only fade.
    b.color2 = m.contains("color2") ? colorField(m, "color2", where) : b.color;
    b.count = int(numberField(m, "burst", where));
    b.speedMin = m["speed"].at(0).get<double>();
    b.speedMax = m["speed"].at(1).get<double>();
    b.lifeMin = m["life"].at(0).get<double>();
    b.lifeMax = m["life"].at(1).get<double>();
    b.startSize = m["size"].at(0).get<double>();
    b.endSize = m["size"].at(1).get<double>();
    b.direction = m.value("direction", 90.0);
    b.spread = m.value("spread", 360.0);
    b.gravity = m.value("gravity", 0.0);
    b.duration = m.value("duration", 0.2);
    b.rate = m.value("rate", 0.0);
    b.sprite = m.value("sprite", std::string());
    // burstPeak divides by a particle's life and picks it between the two limits, so the lower one
    // must be above zero and not exceed the upper.
    if (b.count < 0 || b.lifeMin <= 0 || b.lifeMax < b.lifeMin || b.duration <= 0)
        throw std::runtime_error(where + ": needs a burst ≥ 0, lifetimes > 0 and a duration > 0");
    // Checking the name here lets burstEmitter store the lookup's result without testing for null.
    if (!b.sprite.empty() && !particleSprite(b.sprite))
        throw std::runtime_error(where + ": unknown particle sprite \"" + b.sprite + "\"");
    return b;
}

json burstEmitter(const Burst& b) {
    // The particle cap is the burst plus what the rate adds during the duration, plus 8 spare: a
    // burst of 20 with rate 50 over 0.2 seconds gives 20 + 10 + 8 = 38.
    json e = {{"type", "ParticleEmitter"},
              {"loop", false},
              {"duration", b.duration},
              {"burst", b.count},
              {"rate", b.rate},
              {"lifetime", json::array({b.lifeMin, b.lifeMax})},
              {"speed", json::array({b.speedMin, b.speedMax})},
              {"direction", b.direction},
              {"spread", b.spread},
              {"gravity", b.gravity},
              {"startColor", hexA(b.color, 1)},
              {"endColor", hexA(b.color2, 0)},
              {"startSize", b.startSize},
              {"endSize", b.endSize},
              {"maxParticles", std::max(1, b.count + int(b.rate * b.duration) + 8)},
              {"additive", true}};
    if (!b.sprite.empty()) e["sprite"] = particleSprite(b.sprite);
    return e;
}

// A drawing of a burst at the moment its particles are furthest out while still bright, for the sheets.
std::string burstPeak(const Burst& b, double cx, double cy, unsigned seed) {
    // A fixed seed makes the sheet come out the same on each run of the same build, so a changed
    // picture points to a changed recipe or code.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    std::string o;
    const int n = b.count + int(b.rate * b.duration);
    for (int i = 0; i < std::min(n, 120); ++i) {
        // Each particle takes four random numbers in a fixed order: life, time, angle, speed. An
        // extra draw would shift every particle after it and alter all burst drawings.
        const double life = b.lifeMin + (b.lifeMax - b.lifeMin) * u(rng);
        // Samples around half of the shortest life, plus up to 0.1 seconds. With lifeMin 0.3 that
        // is 0.15 to 0.25. The cap at life keeps k at 1 or below.
        const double t = std::min(life, b.lifeMin * 0.5 + 0.1 * u(rng));
        const double a = (b.direction + (u(rng) - 0.5) * b.spread) * std::numbers::pi / 180;
        const double sp = b.speedMin + (b.speedMax - b.speedMin) * u(rng);
        // One world unit is 100 pixels. Subtracting from cy turns the upward y of the simulation
        // into SVG's downward one.
        const double x = cx + std::cos(a) * sp * t * 100,
                     y = cy - (std::sin(a) * sp * t - 0.5 * b.gravity * t * t) * 100;
        // Sizes are diameters, so half of the 100 pixels per unit gives a radius. From 0.3 to 0.05
        // at k = 0.5 the size is 0.175, which draws a radius of 8.75.
        const double k = t / life, size = (b.startSize + (b.endSize - b.startSize) * k) * 50;
        const Rgb c = mix(b.color, b.color2, k);
        // Very small particles still get a radius of 1, and the opacity stops at 0.15, so old
        // particles remain visible on the sheet.
        o += circleEl(x, y, std::max(1.0, size), hex(c), "", 0, 0.85 * (1 - k) + 0.15);
    }
    return o;
}

} // namespace

// Turns each recipe member into a picture, a prefab template and a sheet cell, and into an icon if
// it asks for one. The picture's path links the first two, so both use the same pic string.
void makeMissiles(const std::string& recipes, Output& out) {
    json r = loadRecipe(recipes, "missiles");
    Sheet sheet{"missiles", 128, 5, {}};
    Sheet icons{"skill_icons", 112, 5, {}};
    for (const json& m : r["members"]) {
        const std::string name = textField(m, "name", "missiles.json");
        const std::string where = "missiles.json " + name;
        const int size = int(numberField(m, "canvas", where));
        Svg svg(size, size);
        double radius = 0;
        // This call also sets radius, which the collider below needs, so it must come first. The
        // gradients are registered in svg while the art string is built.
        svg.raw(missileArt(svg, m, where, radius));
        const std::string pic = "Missiles/" + name;
        out.picture(pic, svg);
        // The trigger is a tenth larger than the drawn shot and converted at 100 pixels to the
        // unit: a size of 20 gives 0.22.
        json comps =
            json::array({{{"type", "MissileObject"}},
                         {{"type", "CircleCollider"}, {"radius", radius * 1.1 / 100}, {"isTrigger", true}}});
        const Rgb glow = colorField(m, "glow", where);
        if (m.contains("tail")) comps.push_back(trailEmitter(m["tail"], glow, where));
        // The sprite hangs on a child node, while the collider and the trail stay on the root.
        json root = node(name, comps, json::array({node("Shot", json::array({spriteComp(pic, -0.001)}))}));
        root["tag"] = "Missile";
        out.templates["Prefabs/Missile/" + name] = {{"root", root}};
        // Sheet: the shot with a suggestion of its tail behind it.
        Svg cell(sheet.cell, sheet.cell);
        if (m.contains("tail")) {
            // A looping trail has no single peak, so a made-up burst stands in for it. It uses
            // fixed lifetimes and 1.6 times the recipe's top speed to draw the tail out longer,
            // and points down as trailEmitter does.
            Burst t;
            t.color = glow;
            t.color2 = glow;
            t.count = 18;
            t.direction = 270;
            t.spread = m["tail"].value("spread", 40.0);
            t.speedMin = 0.4;
            t.speedMax = m["tail"].value("speed", 1.4) * 1.6;
            t.lifeMin = 0.2;
            t.lifeMax = 0.4;
            t.startSize = m["tail"].value("size", 0.22);
            cell.raw(burstPeak(t, sheet.cell / 2.0, sheet.cell / 2.0 + 10, 7));
        }
        // Nests the finished shot in the cell by cutting off its outer svg tags: it keeps what
        // lies between the first '>' and the last closing tag. This relies on the opening tag
        // being the first thing in the string. A 96 canvas in the 128 cell is shifted by 16.
        cell.raw(group(
            "translate(" + num((sheet.cell - size) / 2.0) + " " + num((sheet.cell - size) / 2.0) + ")",
            svg.str().substr(svg.str().find('>') + 1, svg.str().rfind("</svg>") - svg.str().find('>') - 1)));
        out.sheetPictures[pic + "#sheet"] = cell.str();
        sheet.cells.push_back({pic + "#sheet"});
        // The skill button or magic book icon of this shot: its shape on a panel of its hue.
        if (m.contains("icon")) {
            const std::string iconPath = textField(m, "icon", where);
            // The path decides the panel's form: with "book" in it, the radius of 45 is half the
            // 90 side and gives a full circle; otherwise the corners are just rounded. The inner
            // frame uses 39 of 78 in the same way.
            const bool book = iconPath.find("book") != std::string::npos;
            Svg icon(96, 96);
            icon.raw(rectEl(3, 3, 90, 90, book ? 45 : 20,
                            icon.radial(darker(glow, 0.35), 1, darker(glow, 0.8), 1, 0.5, 0.4, 0.7),
                            "#ffd54a", 3.5));
            icon.raw(rectEl(9, 9, 78, 78, book ? 39 : 15, "", hex(lighter(glow, 0.2)), 1.5, 0.6));
            // Works on a copy, so the enlarged size stays out of the recipe data.
            json small = m;
            // The shot is enlarged 1.6 times but stops at 24: size 12 becomes 19.2, size 20
            // becomes 24 instead of 32. At 24 the halo reaches 45.6, which still fits the icon's
            // half-width of 48.
            small["size"] = std::min(24.0, numberField(m, "size", where) * 1.6);
            // missileArt needs somewhere to put the radius; an icon has no collider, so the value
            // is dropped.
            double rr = 0;
            icon.raw(missileArt(icon, small, where, rr));
            out.picture(iconPath, icon);
            icons.cells.push_back({iconPath});
        }
    }
    out.sheets.push_back(sheet);
    out.sheets.push_back(icons);
}

// Writes the shared particle pictures, then one template and one sheet cell per member. Pickups
// take their own branch; other kinds become a burst with optional flash and sparks.
void makeEffects(const std::string& recipes, Output& out) {
    particlePictures(out);
    json r = loadRecipe(recipes, "effects");
    Sheet sheet{"effects", 192, 6, {}};
    // Goes up by one per burst effect, so neighbours get different scatter. Inserting an effect
    // changes the later sheet drawings but not their emitters.
    unsigned seed = 1;
    for (const json& m : r["members"]) {
        const std::string name = textField(m, "name", "effects.json");
        const std::string where = "effects.json " + name;
        const std::string kind = m.value("kind", std::string("effect"));
        Svg cell(sheet.cell, sheet.cell);
        const double cx = sheet.cell / 2.0, cy = sheet.cell / 2.0;
        if (kind == "pickup") {
            // A flying pickup: a glowing icon and a short trail, steered by the game.
            const Rgb color = colorField(m, "color", where);
            const std::string icon = "Effects/" + name;
            Svg pic(48, 48);
            pic.raw(pickupArt(textField(m, "icon", where), color, 24, 24, 15));
            out.picture(icon, pic);
            json comps = json::array({{{"type", "CoinObject"}}});
            // A recipe without a tail passes an empty object, which gives trailEmitter's defaults,
            // so every pickup has a trail.
            comps.push_back(trailEmitter(m.value("tail", json::object()), color, where));
            // The opposite depth offsets, 0.001 here and -0.001 for the icon, keep the glow behind
            // the icon.
            json glow = node("Glow", json::array({spriteComp("Effects/soft", 0.001, true)}));
            glow["scale"] = vec(m.value("glow", 1.6), m.value("glow", 1.6));
            json root =
                node(name, comps, json::array({glow, node("Icon", json::array({spriteComp(icon, -0.001)}))}));
            out.templates["Prefabs/Effect/" + name] = {{"root", root}};
            // The soft picture is 32 wide, so 16 times the glow scale matches its size in the
            // game: a scale of 1.6 draws a radius of 25.6.
            cell.raw(circleEl(cx, cy, 16 * m.value("glow", 1.6), cell.radial(color, 0.8, color, 0)));
            cell.raw(pickupArt(textField(m, "icon", where), color, cx, cy, 15));
            out.sheetPictures["Effects/" + name + "#peak"] = cell.str();
            sheet.cells.push_back({"Effects/" + name + "#peak"});
            // Pickups have no burst fields, so they must not reach readBurst below; they also
            // leave the seed unchanged.
            continue;
        }
        Burst main = readBurst(m, where);
        json comps = json::array({{{"type", "EffectBase"}, {"m_type", name}}, burstEmitter(main)});
        // Only effects that give a lifeTime get the recycling component.
        if (m.contains("lifeTime"))
            comps.push_back({{"type", "AutoRecycleObject"}, {"lifeTime", numberField(m, "lifeTime", where)}});
        json children = json::array();
        std::string peak;
        if (m.contains("flash")) {
            const json& f = m["flash"];
            // The flash is a single motionless particle that changes size from "from" to "to" over
            // a fixed life. It is filled by hand and does not pass through readBurst, so its
            // sprite name is checked separately below.
            Burst fl;
            fl.color = colorField(f, "color", where + " flash");
            fl.color2 = f.contains("color2") ? colorField(f, "color2", where) : fl.color;
            fl.count = 1;
            fl.speedMin = fl.speedMax = 0;
            fl.lifeMin = fl.lifeMax = numberField(f, "life", where + " flash");
            fl.startSize = numberField(f, "from", where + " flash");
            fl.endSize = numberField(f, "to", where + " flash");
            fl.duration = 0.05;
            fl.sprite = textField(f, "sprite", where + " flash");
            if (!particleSprite(fl.sprite)) throw std::runtime_error(where + ": unknown flash sprite");
            json e = burstEmitter(fl);
            children.push_back(node("Flash", json::array({e})));
            // Shows the flash at 40% of its growth, in pixels: from 0.5 to 1.5 gives 0.9, so 90.
            const double size = (fl.startSize + (fl.endSize - fl.startSize) * 0.4) * 100;
            const std::string spr = fl.sprite;
            // The sheet redraws the sprite's shape at this size. For the ring, 0.42 and 0.08 are
            // close to the picture's own proportions, a radius of 27 and a stroke of 5 on a 64
            // canvas.
            if (spr == "ring")
                peak += circleEl(cx, cy, size * 0.42, "", hex(fl.color), size * 0.08, 0.9);
            else if (spr == "bolt")
                peak += pathEl(polyD({{cx + size * 0.1, cy - size * 0.5},
                                      {cx - size * 0.2, cy},
                                      {cx + size * 0.05, cy},
                                      {cx - size * 0.1, cy + size * 0.5},
                                      {cx + size * 0.2, cy - size * 0.1},
                                      {cx - size * 0.02, cy - size * 0.1},
                                      {cx + size * 0.18, cy - size * 0.5}}),
                               hex(fl.color), "", 0, 0.9);
            else
                peak += circleEl(cx, cy, size * 0.5, cell.radial(lighter(fl.color, 0.5), 0.95, fl.color, 0));
            if (spr == "star" || spr == "flare" || spr == "spark")
                peak += pathEl(starD(cx, cy, spr == "flare" ? 8 : 5, size * 0.45, size * 0.12),
                               hex(lighter(fl.color, 0.6)), "", 0, 0.85);
        }
        if (m.contains("sparks")) {
            Burst sp = readBurst(m["sparks"], where + " sparks");
            children.push_back(node("Sparks", json::array({burstEmitter(sp)})));
            // The multiplier and offset give the sparks a sequence other than the main burst's:
            // seed 1 leads to 36, seed 2 to 67. It must run before the seed is advanced below.
            peak += burstPeak(sp, cx, cy, seed * 31 + 5);
        }
        // Prepending puts the main burst underneath the flash and sparks. The seed advances here,
        // after both of its uses for this effect.
        peak = burstPeak(main, cx, cy, seed++) + peak;
        // The main burst's emitter sits on the root, and children stays an empty array when the
        // recipe has neither flash nor sparks.
        json root = node(name, comps, children);
        out.templates["Prefabs/Effect/" + name] = {{"root", root}};
        cell.raw(peak);
        out.sheetPictures["Effects/" + name + "#peak"] = cell.str();
        sheet.cells.push_back({"Effects/" + name + "#peak"});
    }
    out.sheets.push_back(sheet);
}

} // namespace artgen
