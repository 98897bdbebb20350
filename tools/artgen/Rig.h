#pragma once
// A unit as a rig of parts with keyed poses: every part is a picture whose joint sits at the picture's
// centre, so one node per part both draws and turns about its joint. The rig becomes a template (nodes,
// trigger collider, animator states or legacy clips with their events) and, for the contact sheets, whole
// drawings of the unit in its key poses.
#include "tools/artgen/Art.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace artgen {

struct RigPart {
    std::string name;
    std::string parent;                // empty: directly under the pivot
    double x = 0, y = 0;               // joint relative to the parent's joint, pixels, y down
    double depth = 0;                  // draw order inside the unit; smaller in front
    int half = 32;                     // the picture is 2·half square with the joint in its centre
    std::string art;                   // SVG markup around the joint at (0, 0)
    std::vector<std::string> variants; // skins: when set, the part is a slot whose children are these
};

struct PartPose {
    double dx = 0, dy = 0, rot = 0, sx = 1, sy = 1; // pixels (y down), degrees counter-clockwise
};

struct PoseKey {
    double time = 0;
    std::map<std::string, PartPose> parts; // "Pivot" moves the whole body
};

struct RigClip {
    std::string name;
    double duration = 1;
    bool loop = false;
    std::string next;
    std::vector<PoseKey> keys;
    std::vector<std::pair<double, std::string>> events;
};

struct Rig {
    std::string spriteFolder; // pictures go to spriteFolder + "_" + part name (one atlas folder per family)
    std::vector<RigPart> parts;
    std::vector<RigClip> clips;
    double rootScale = 1; // the template root's scale (the scale the game sets on bosses)
    double rigScale = 1;  // the "Rig" child's scale, so that rootScale · rigScale · pixels/100 fits
    double colliderRadius = 0.4, colliderY = 0; // world units
    bool legacyClips = false;                   // heroes: a ClipPlayer instead of an Animator
    std::string defaultClip = "idle";
};

// Writes the part pictures and the template at `templatePath`; `extra` components go on the root after
// UnitObject and the collider (e.g. Skin).
void emitRig(const Rig& rig, const std::string& templatePath, Output& out, json extra = json::array());

// The node path (from the template root) of a part's slot: the node whose children are its looks.
std::string slotPath(const Rig& rig, const std::string& part);

// A whole drawing of the rig at key `keyIndex` of clip `clip`, in a size×size picture with the unit's
// centre at the picture's centre, scaled by `scale`.
std::string poseSvg(const Rig& rig, const std::string& clip, size_t keyIndex, int size, double scale = 1);

// The key poses the sheets show: idle, run, attack strike (when the rig has one), hurt, dying.
void addPoseCells(const Rig& rig, const std::string& key, Output& out, Sheet& sheet, double scale);

} // namespace artgen
