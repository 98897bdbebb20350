/*
 * Turns a rig, a flat list of parts linked by parent names plus keyed clips, into part pictures, a
 * template in JSON and preview drawings. emitRig stores the pictures, nests the parts into nodes
 * and converts the clips to tracks; node names and track paths both go through jointName, because
 * a track finds its node by path. Parts are measured in pixels with y downwards and the template
 * in units of 100 pixels with y upwards, hence the divisions and changed signs. The previews pose
 * the same parts directly in SVG, without using the JSON.
 */
#include "tools/artgen/Rig.h"

#include <algorithm>
#include <stdexcept>

namespace artgen {

namespace {

// Returns the first part of that name, or null. The pointer leads into rig.parts, so it holds only
// while that list is unchanged.
const RigPart* findPart(const Rig& rig, const std::string& name) {
    for (const RigPart& p : rig.parts)
        if (p.name == name) return &p;
    return nullptr;
}

// A part with skins is a joint node (the one that moves) holding the slot node (named after the part,
// whose children are exactly its looks) beside the joints of the parts it carries.
std::string jointName(const RigPart& p) {
    return p.variants.empty() ? p.name : p.name + "Joint";
}

// Walks from the part up to the top and puts each parent's joint in front. If A has skins and
// carries a plain part B, B's path is Rig/Pivot/AJoint/B. An unknown parent throws; parents that
// form a circle would keep the loop running for ever.
std::string partPath(const Rig& rig, const RigPart& p) {
    std::string path = jointName(p);
    for (const RigPart* cur = &p; !cur->parent.empty();) {
        cur = findPart(rig, cur->parent);
        if (!cur) throw std::runtime_error("rig part " + p.name + " has an unknown parent");
        path = jointName(*cur) + "/" + path;
    }
    return "Rig/Pivot/" + path;
}

// The first look has no number and the second ends in _2, so a part without skins and a part's
// first skin are named alike.
std::string picturePath(const Rig& rig, const RigPart& p, size_t variant) {
    return rig.spriteFolder + "_" + p.name + (variant ? "_" + std::to_string(variant + 1) : "");
}

// The art is drawn round its joint at 0, 0, so it is moved to the middle of a square with sides of
// 2 * half. Anything further than half from the joint along x or y falls outside the picture.
Svg partPicture(const RigPart& p, const std::string& art) {
    Svg svg(2 * p.half, 2 * p.half);
    svg.raw(group("translate(" + num(p.half) + " " + num(p.half) + ")", art));
    return svg;
}

json partNode(const Rig& rig, const RigPart& p) {
    json n = node(jointName(p));
    n["position"] = vec(p.x / 100.0, -p.y / 100.0);
    if (p.variants.empty()) {
        // The joint turns; its picture sits on a child that the build moves to where the drawing is.
        if (!p.art.empty())
            n["children"].push_back(
                node("art", json::array({spriteComp(picturePath(rig, p, 0), p.depth * 0.001)})));
    } else {
        json slot = node(p.name);
        for (size_t v = 0; v < p.variants.size(); ++v) {
            json child = node("skin" + std::to_string(v + 1),
                              json::array({spriteComp(picturePath(rig, p, v), p.depth * 0.001)}));
            // Only the first skin starts active; otherwise all looks would show on top of each
            // other.
            if (v > 0) child["active"] = false;
            slot["children"].push_back(child);
        }
        n["children"].push_back(slot);
    }
    // Carried parts hang on the joint, not on the slot, so they follow its movement and are not
    // mistaken for skins.
    for (const RigPart& c : rig.parts)
        if (c.parent == p.name) n["children"].push_back(partNode(rig, c));
    return n;
}

json clipJson(const Rig& rig, const RigClip& clip) {
    json c = {{"name", clip.name}, {"duration", clip.duration}};
    if (!rig.legacyClips) c["loop"] = clip.loop;
    if (!clip.next.empty()) c["next"] = clip.next;
    // Collects the names posed in any key, once each and in order of first appearance, so that
    // each gets a single track.
    std::vector<std::string> moved;
    for (const PoseKey& k : clip.keys)
        for (const auto& [name, pose] : k.parts)
            if (std::find(moved.begin(), moved.end(), name) == moved.end()) moved.push_back(name);
    json tracks = json::array();
    for (const std::string& name : moved) {
        const RigPart* part = name == "Pivot" ? nullptr : findPart(rig, name);
        if (name != "Pivot" && !part) throw std::runtime_error("pose names an unknown part " + name);
        const double bx = part ? part->x : 0, by = part ? part->y : 0;
        // A channel is written only if some key moves it away from rest, which leaves the others
        // untouched by the clip.
        bool usesPos = false, usesRot = false, usesScale = false;
        for (const PoseKey& k : clip.keys)
            if (auto it = k.parts.find(name); it != k.parts.end()) {
                usesPos |= it->second.dx != 0 || it->second.dy != 0;
                usesRot |= it->second.rot != 0;
                usesScale |= it->second.sx != 1 || it->second.sy != 1;
            }
        json keys = json::array();
        for (const PoseKey& k : clip.keys) {
            // A part that this key does not mention gets the default pose. It returns to rest
            // here; it does not hold its previous pose.
            PartPose p;
            if (auto it = k.parts.find(name); it != k.parts.end()) p = it->second;
            json key = {{"time", k.time}};
            // Track positions include the part's own place: x = 20, y = 30 with dx = 5, dy = -10
            // gives 0.25, -0.2.
            if (usesPos) key["position"] = vec((bx + p.dx) / 100.0, -(by + p.dy) / 100.0);
            if (usesRot) key["rotation"] = p.rot;
            if (usesScale) key["scale"] = vec(p.sx, p.sy);
            keys.push_back(key);
        }
        tracks.push_back({{"path", part ? partPath(rig, *part) : "Rig/Pivot"}, {"keys", keys}});
    }
    c["tracks"] = tracks;
    json events = json::array();
    for (const auto& [t, name] : clip.events) events.push_back({{"time", t}, {"name", name}});
    if (!events.empty()) c["events"] = events;
    return c;
}

// SVG applies the list from right to left: scale, turn, then move. Its positive angles turn
// clockwise on screen, so the rotation changes sign to match the template.
std::string poseTransform(const PartPose& p) {
    return "translate(" + num(p.dx) + " " + num(p.dy) + ") rotate(" + num(-p.rot) + ") scale(" + num(p.sx) +
           " " + num(p.sy) + ")";
}

std::string drawPart(const Rig& rig, const RigPart& p, const PoseKey& key) {
    PartPose pose;
    if (auto it = key.parts.find(p.name); it != key.parts.end()) pose = it->second;
    std::vector<const RigPart*> kids;
    for (const RigPart& c : rig.parts)
        if (c.parent == p.name) kids.push_back(&c);
    // Greater depth means further back, so those parts are drawn first.
    std::sort(kids.begin(), kids.end(), [](auto* a, auto* b) { return a->depth > b->depth; });
    std::string behind, front;
    // Children deeper than this part go behind its art and the rest in front. Both stay inside its
    // group and so inherit its pose.
    for (const RigPart* c : kids) (c->depth > p.depth ? behind : front) += drawPart(rig, *c, key);
    const std::string& art = p.variants.empty() ? p.art : p.variants.front();
    return group("translate(" + num(p.x) + " " + num(p.y) + ") " + poseTransform(pose), behind + art + front);
}

} // namespace

// Goes one step past the joint for a part with skins, to the node that holds them:
// Rig/Pivot/AJoint/A. Without skins the joint itself is the answer.
std::string slotPath(const Rig& rig, const std::string& part) {
    const RigPart* p = findPart(rig, part);
    if (!p) throw std::runtime_error("no rig part " + part);
    return partPath(rig, *p) + (p->variants.empty() ? "" : "/" + p->name);
}

void emitRig(const Rig& rig, const std::string& templatePath, Output& out, json extra) {
    for (const RigPart& p : rig.parts) {
        if (p.variants.empty()) {
            if (!p.art.empty()) out.picture(picturePath(rig, p, 0), partPicture(p, p.art));
            if (!p.art.empty()) out.trimmed.insert(picturePath(rig, p, 0));
        } else {
            for (size_t v = 0; v < p.variants.size(); ++v) {
                out.picture(picturePath(rig, p, v), partPicture(p, p.variants[v]));
                out.trimmed.insert(picturePath(rig, p, v));
            }
        }
    }
    json pivot = node("Pivot");
    std::vector<const RigPart*> top;
    for (const RigPart& p : rig.parts)
        if (p.parent.empty()) top.push_back(&p);
    for (const RigPart* p : top) pivot["children"].push_back(partNode(rig, *p));
    json rigNode = node("Rig", json::array(), json::array({pivot}));
    rigNode["scale"] = vec(rig.rigScale, rig.rigScale);

    json comps = json::array();
    comps.push_back({{"type", "UnitObject"}});
    // Size and offset are divided by the root scale because the root's own scale multiplies them
    // again: a radius of 30 at scale 1.5 is written as 20.
    comps.push_back({{"type", "CircleCollider"},
                     {"radius", rig.colliderRadius / rig.rootScale},
                     {"offset", vec(0, rig.colliderY / rig.rootScale)},
                     {"isTrigger", true}});
    json clips = json::array();
    for (const RigClip& c : rig.clips) clips.push_back(clipJson(rig, c));
    if (rig.legacyClips)
        comps.push_back({{"type", "ClipPlayer"}, {"clips", clips}, {"default", rig.defaultClip}});
    else
        comps.push_back({{"type", "Animator"}, {"states", clips}, {"default", rig.defaultClip}});
    for (json& e : extra) comps.push_back(e);

    // Without a slash rfind returns npos, and adding 1 wraps to 0, so the whole path becomes the
    // name.
    std::string name = templatePath.substr(templatePath.rfind('/') + 1);
    json root = node(name, comps, json::array({rigNode}));
    root["tag"] = "Unit";
    if (rig.rootScale != 1) root["scale"] = vec(rig.rootScale, rig.rootScale);
    out.templates[templatePath] = {{"root", root}};
}

std::string poseSvg(const Rig& rig, const std::string& clipName, size_t keyIndex, int size, double scale) {
    const RigClip* clip = nullptr;
    for (const RigClip& c : rig.clips)
        if (c.name == clipName) clip = &c;
    PoseKey key;
    // An index past the end takes the last key. An unknown or empty clip leaves the key blank,
    // which draws the rig at rest.
    if (clip && !clip->keys.empty()) key = clip->keys[std::min(keyIndex, clip->keys.size() - 1)];
    std::vector<const RigPart*> top;
    for (const RigPart& p : rig.parts)
        if (p.parent.empty()) top.push_back(&p);
    std::sort(top.begin(), top.end(), [](auto* a, auto* b) { return a->depth > b->depth; });
    std::string inner;
    for (const RigPart* p : top) inner += drawPart(rig, *p, key);
    PartPose pivot;
    if (auto it = key.parts.find("Pivot"); it != key.parts.end()) pivot = it->second;
    Svg svg(size, size);
    // Ground shadow, then the unit.
    svg.raw(ellipseEl(size / 2.0, size / 2.0 + size * 0.36, size * 0.22, size * 0.04, "#000000", "", 0, 0.3));
    // The pivot's pose moves the unit but not the shadow, which is drawn outside this group.
    svg.raw(group("translate(" + num(size / 2.0) + " " + num(size / 2.0) + ") scale(" + num(scale) + ") " +
                      poseTransform(pivot),
                  inner));
    return svg.str();
}

void addPoseCells(const Rig& rig, const std::string& key, Output& out, Sheet& sheet, double scale) {
    std::vector<std::pair<std::string, size_t>> poses;
    if (rig.legacyClips) {
        // Previews show a key from inside the movement, the third for clips starting with Atk and
        // the second for the others; poseSvg limits the index for shorter clips.
        for (const RigClip& c : rig.clips) poses.push_back({c.name, c.name.starts_with("Atk") ? 2 : 1});
    } else {
        poses = {{"idle", 1}, {"run", 1}, {"attack1", 2}, {"hurt2", 1}, {"dead", 2}};
    }
    int i = 0;
    for (const auto& pose : poses) {
        const std::string& clip = pose.first;
        const size_t k = pose.second;
        // A clip that the rig lacks is skipped before i advances, so the cell numbers have no
        // gaps.
        if (std::none_of(rig.clips.begin(), rig.clips.end(),
                         [&](const RigClip& c) { return c.name == clip; }))
            continue;
        std::string id = key + "#" + std::to_string(i++);
        out.sheetPictures[id] = poseSvg(rig, clip, k, sheet.cell, scale);
        sheet.cells.push_back({id});
    }
}

} // namespace artgen
