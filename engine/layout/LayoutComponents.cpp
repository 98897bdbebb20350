#include "engine/anim/Animator.h"
#include "engine/layout/LayoutFields.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/physics/Collider.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"

namespace engine {

using nlohmann::json;

namespace {

// An empty string means accepted, as for every validator here. The size test comes before the
// element reads because indexing a const JSON array past its end is undefined. [0.5, 1] passes,
// while [0.5] stops at the size test and returns the message.
std::string checkVec2(const json& v) {
    return v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number() ? "" : "must be [x, y]";
}

// A list of clips: [{ "name", "duration", "loop", "next", "frames": [...], "events": [{ "time", "name" }],
//                    "tracks": [{ "path", "keys": [{ "time", "position", "rotation", "scale" }] }] }]
std::string checkClips(const json& v) {
    // Stops at the first problem and returns its text. readClips indexes without checks of its
    // own, so whatever it relies on has to be enforced here. An empty list is accepted, and so is
    // a clip with nothing but a name.
    if (!v.is_array()) return "must be a list of clips";
    for (const json& c : v) {
        // The name is tested before the other fields because every later message quotes it to say
        // which clip is at fault.
        if (!c.is_object() || !c.contains("name") || !c["name"].is_string())
            return "every clip needs a \"name\"";
        const std::string where = "clip \"" + c["name"].get<std::string>() + "\": ";
        // Walks the keys that are present instead of looking up the known ones, so a misspelt
        // field reaches the final else and is reported rather than ignored. A field added to
        // readClips needs a branch here too.
        for (auto it = c.begin(); it != c.end(); ++it) {
            const std::string& k = it.key();
            const json& x = it.value();
            if (k == "name") continue;
            if (k == "duration") {
                // The comparison is made after narrowing to float, the type readClips stores. A
                // value such as 1e-50 is positive as a double but becomes 0 as a float, so it is
                // rejected.
                if (!x.is_number() || x.get<float>() <= 0)
                    return where + "\"duration\" must be a positive number";
            } else if (k == "loop") {
                if (!x.is_boolean()) return where + "\"loop\" must be true or false";
            } else if (k == "next") {
                // Only the type is checked; the name is not looked up among the clips of the list.
                if (!x.is_string()) return where + "\"next\" must be a state name";
            } else if (k == "frames") {
                if (!x.is_array()) return where + "\"frames\" must be a list of sprite paths";
                for (const json& f : x)
                    if (!f.is_string()) return where + "\"frames\" must be a list of sprite paths";
            } else if (k == "events") {
                if (!x.is_array()) return where + "\"events\" must be a list";
                for (const json& e : x)
                    if (!e.is_object() || !e.contains("time") || !e["time"].is_number() ||
                        !e.contains("name") || !e["name"].is_string())
                        return where + "every event needs a \"time\" and a \"name\"";
            } else if (k == "tracks") {
                if (!x.is_array()) return where + "\"tracks\" must be a list";
                for (const json& t : x) {
                    // "keys" is required but may be empty, while "path" may be left out, in which
                    // case readClips stores an empty string.
                    if (!t.is_object() || !t.contains("keys") || !t["keys"].is_array())
                        return where + "every track needs \"keys\"";
                    if (t.contains("path") && !t["path"].is_string())
                        return where + "a track \"path\" must be text";
                    for (const json& key : t["keys"]) {
                        if (!key.is_object() || !key.contains("time") || !key["time"].is_number())
                            return where + "every key needs a \"time\"";
                        // Position, rotation and scale are each optional, so a key holding just a
                        // time passes. Any other name is an error.
                        for (auto kt = key.begin(); kt != key.end(); ++kt) {
                            if (kt.key() == "time") continue;
                            if (kt.key() == "rotation") {
                                if (!kt.value().is_number())
                                    return where + "a key \"rotation\" must be a number";
                            } else if (kt.key() == "position" || kt.key() == "scale") {
                                // checkVec2 serves only as a yes or no test here; its own text is
                                // dropped for a message that names the clip and the field.
                                if (!checkVec2(kt.value()).empty())
                                    return where + "a key \"" + kt.key() + "\" must be [x, y]";
                            } else {
                                return where + "unknown key field \"" + kt.key() + "\"";
                            }
                        }
                    }
                }
            } else {
                return where + "unknown clip field \"" + k + "\"";
            }
        }
    }
    return "";
}

// Converts a list that checkClips has already accepted. That is a precondition: the const
// operator[] used below must not be given a missing key, and a wrong type would throw during
// conversion.
std::vector<AnimClip> readClips(const json& v) {
    std::vector<AnimClip> out;
    for (const json& c : v) {
        AnimClip clip;
        clip.name = c["name"];
        // The defaults cover absent fields only: a clip with just a name lasts 1 second, does not
        // loop and has an empty next.
        clip.duration = c.value("duration", 1.0f);
        clip.loop = c.value("loop", false);
        clip.next = c.value("next", std::string());
        if (c.contains("frames"))
            for (const json& f : c["frames"]) clip.frames.push_back(f);
        if (c.contains("events"))
            for (const json& e : c["events"])
                clip.events.push_back({e["time"].get<float>(), e["name"].get<std::string>()});
        // Files may list events in any order; the clip always holds them by ascending time, so
        // 0.5, 0.1 becomes 0.1, 0.5. std::sort does not promise to keep the file order of events
        // with equal times.
        std::sort(clip.events.begin(), clip.events.end(),
                  [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
        if (c.contains("tracks"))
            for (const json& t : c["tracks"]) {
                AnimTrack track;
                track.path = t.value("path", std::string());
                for (const json& k : t["keys"]) {
                    AnimKey key;
                    key.time = k["time"];
                    // Each part is assigned only when the key gives it, so a key that sets just a
                    // rotation leaves position and scale in their initial state.
                    if (k.contains("position")) key.position = Vec2{k["position"][0], k["position"][1]};
                    if (k.contains("rotation")) key.rotation = k["rotation"].get<float>();
                    if (k.contains("scale")) key.scale = Vec2{k["scale"][0], k["scale"][1]};
                    track.keys.push_back(key);
                }
                // Keys get the same ascending order as events, whatever order the file used.
                std::sort(track.keys.begin(), track.keys.end(),
                          [](const AnimKey& a, const AnimKey& b) { return a.time < b.time; });
                clip.tracks.push_back(std::move(track));
            }
        // Has to come after frames is filled and before the move on the next line, which leaves
        // clip without usable contents.
        resolveFrames(clip);
        out.push_back(std::move(clip));
    }
    return out;
}

void preloadClips(const std::vector<AnimClip>& clips) {
    // get() is called for its effect of fetching the sprite, and the cast marks the result as
    // deliberately unused. Doing this ahead of time spares later instances the load.
    for (const AnimClip& c : clips)
        for (const SpriteSlot& f : c.frameSprites) (void)f.get();
}

// Same shape as checkVec2, kept apart for its message. It looks at the shape alone and does not
// compare the two numbers.
std::string checkRange(const json& v) {
    return v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number() ? "" : "must be [min, max]";
}

// F is deduced from the component's callback field, which must be exactly one of the LayoutHandler
// alternatives or get_if will not compile. A null h, or a handler holding another signature,
// leaves target untouched; no conversion is tried, so an int handler is not fitted to a float
// callback.
template <class F> void assignHandler(const LayoutHandler* h, F& target) {
    if (h)
        if (auto* f = std::get_if<F>(h)) target = *f;
}

} // namespace

void registerBuiltinLayoutComponents() {
    // --- UI ---
    LayoutComponentBuilder<Canvas>("Canvas")
        .choice("mode", {"Screen", "World"}, [](Canvas& c, int i) { c.mode = Canvas::Mode(i); })
        .integer("sortingOrder", [](Canvas& c, int v) { c.sortingOrder = v; })
        .integer("inputOrder", [](Canvas& c, int v) { c.inputOrder = v; })
        .number("unitsPerPixel", [](Canvas& c, float v) { c.unitsPerPixel = v; })
        .vec2("size", [](Canvas& c, Vec2 v) { c.size = v; });
    LayoutComponentBuilder<UiRect>("Rect")
        .vec2("anchorMin", [](UiRect& r, Vec2 v) { r.anchorMin = v; })
        .vec2("anchorMax", [](UiRect& r, Vec2 v) { r.anchorMax = v; })
        .custom("anchor", checkVec2,
                [](UiRect& r, const json& v, LayoutApply&) {
                    r.anchorMin = r.anchorMax = {v[0].get<float>(), v[1].get<float>()};
                })
        .boolean("stretch",
                 [](UiRect& r, bool on) {
                     if (on) r.stretch();
                 })
        .vec2("pivot", [](UiRect& r, Vec2 v) { r.pivot = v; })
        .vec2("position", [](UiRect& r, Vec2 v) { r.anchoredPosition = v; })
        .vec2("size", [](UiRect& r, Vec2 v) { r.sizeDelta = v; });
    LayoutComponentBuilder<CanvasGroup>("CanvasGroup")
        .number("alpha", [](CanvasGroup& g, float v) { g.alpha = v; })
        .boolean("interactable", [](CanvasGroup& g, bool v) { g.interactable = v; })
        .boolean("blocksRaycasts", [](CanvasGroup& g, bool v) { g.blocksRaycasts = v; });
    LayoutComponentBuilder<Image>("Image")
        .base<Graphic>()
        .sprite("sprite", [](Image& i, const SpriteRef& s) { i.setSprite(s); })
        .color("color", [](Image& i, Color c) { i.setColor(c); })
        .choice("fillMethod", {"None", "Horizontal", "Vertical", "Radial"},
                [](Image& i, int v) { i.fillMethod = Image::FillMethod(v); })
        .integer("fillOrigin", [](Image& i, int v) { i.fillOrigin = v; })
        .number("fillAmount", [](Image& i, float v) { i.setFillAmount(v); })
        .boolean("raycastTarget", [](Image& i, bool v) { i.raycastTarget = v; });
    LayoutComponentBuilder<Text>("Text")
        .base<Graphic>()
        .text("text", [](Text& t, const std::string& s) { t.setText(s); })
        .color("color", [](Text& t, Color c) { t.setColor(c); })
        .integer("size", [](Text& t, int v) { t.style.size = std::max(1, v); })
        .integer("minSize", [](Text& t, int v) { t.style.minSize = std::max(0, v); })
        .boolean("bold", [](Text& t, bool v) { t.style.bold = v; })
        .choice("alignH", {"Left", "Center", "Right"},
                [](Text& t, int v) { t.style.horizontal = HorizontalAlign(v); })
        .choice("alignV", {"Top", "Middle", "Bottom"},
                [](Text& t, int v) { t.style.vertical = VerticalAlign(v); })
        .boolean("wrap", [](Text& t, bool v) { t.style.wrap = v; })
        .number("lineSpacing", [](Text& t, float v) { t.style.lineSpacing = v; })
        .boolean("raycastTarget", [](Text& t, bool v) { t.raycastTarget = v; });
    LayoutComponentBuilder<Button>("Button")
        .base<Selectable>()
        .handler(
            "onClick", [](const json& c) { return c.contains("arg") ? HandlerKind::Int : HandlerKind::Void; },
            [](Button& b, const std::string& name, const LayoutHandler* h) {
                b.handlerName = name;
                if (!h) return;
                if (auto* f = std::get_if<std::function<void()>>(h)) b.onClick = *f;
                if (auto* f = std::get_if<std::function<void(int)>>(h)) {
                    Handle<Button> self = &b;
                    b.onClick = [self, fn = *f] {
                        if (Button* s = self.get()) fn(s->argument.value_or(0));
                    };
                }
            })
        .integer("arg", [](Button& b, int v) { b.argument = v; })
        .boolean("interactable", [](Button& b, bool v) { b.interactable = v; });
    LayoutComponentBuilder<Slider>("Slider")
        .base<Selectable>()
        .number("min", [](Slider& s, float v) { s.minValue = v; })
        .number("max", [](Slider& s, float v) { s.maxValue = v; })
        .boolean("wholeNumbers", [](Slider& s, bool v) { s.wholeNumbers = v; })
        .custom(
            "value", [](const json& v) { return v.is_number() ? "" : "must be a number"; },
            [](Slider& s, const json& v, LayoutApply& ctx) {
                // After min, max and the fill are known.
                Handle<Slider> self = &s;
                float value = v.get<float>();
                ctx.deferred->push_back([self, value] {
                    if (Slider* p = self.get()) p->setValue(value, false);
                });
            })
        .nodePath("fill",
                  [](Slider& s, Node* n) {
                      s.fill = n ? n->getComponent<Image>() : nullptr;
                      s.setValue(s.value(), false);
                  })
        .handler(
            "onValueChanged", [](const json&) { return HandlerKind::Float; },
            [](Slider& s, const std::string& name, const LayoutHandler* h) {
                s.handlerName = name;
                assignHandler(h, s.onValueChanged);
            })
        .boolean("interactable", [](Slider& s, bool v) { s.interactable = v; });
    LayoutComponentBuilder<Toggle>("Toggle")
        .base<Selectable>()
        .custom(
            "isOn", [](const json& v) { return v.is_boolean() ? "" : "must be true or false"; },
            [](Toggle& t, const json& v, LayoutApply& ctx) {
                Handle<Toggle> self = &t;
                bool on = v.get<bool>();
                ctx.deferred->push_back([self, on] {
                    if (Toggle* p = self.get()) p->setIsOn(on, false);
                });
            })
        .nodePath("checkmark", [](Toggle& t, Node* n) { t.checkmark = n; })
        .handler(
            "onValueChanged", [](const json&) { return HandlerKind::Bool; },
            [](Toggle& t, const std::string& name, const LayoutHandler* h) {
                t.handlerName = name;
                assignHandler(h, t.onValueChanged);
            })
        .boolean("interactable", [](Toggle& t, bool v) { t.interactable = v; });
    LayoutComponentBuilder<InputField>("InputField")
        .base<Selectable>()
        .text("text", [](InputField& f, const std::string& s) { f.setText(s); })
        .integer("characterLimit", [](InputField& f, int v) { f.characterLimit = std::max(0, v); })
        .nodePath("textComponent",
                  [](InputField& f, Node* n) { f.textComponent = n ? n->getComponent<Text>() : nullptr; })
        .nodePath("placeholder",
                  [](InputField& f, Node* n) { f.placeholder = n ? n->getComponent<Text>() : nullptr; })
        .handler(
            "onEndEdit", [](const json&) { return HandlerKind::Text; },
            [](InputField& f, const std::string&, const LayoutHandler* h) { assignHandler(h, f.onEndEdit); })
        .boolean("interactable", [](InputField& f, bool v) { f.interactable = v; });

    // --- world ---
    LayoutComponentBuilder<SpriteRenderer>("SpriteRenderer")
        .sprite("sprite", [](SpriteRenderer& r, const SpriteRef& s) { r.setSprite(s); })
        .color("color", [](SpriteRenderer& s, Color c) { s.color = c; })
        .boolean("flipX", [](SpriteRenderer& s, bool v) { s.flipX = v; })
        .boolean("flipY", [](SpriteRenderer& s, bool v) { s.flipY = v; })
        .boolean("additive", [](SpriteRenderer& s, bool v) { s.additive = v; })
        .number("depthOffset", [](SpriteRenderer& s, float v) { s.depthOffset = v; });
    LayoutComponentBuilder<CircleCollider>("CircleCollider")
        .base<Collider>()
        .number("radius", [](CircleCollider& c, float v) { c.radius = v; })
        .vec2("offset", [](CircleCollider& c, Vec2 v) { c.offset = v; })
        .boolean("isTrigger", [](CircleCollider& c, bool v) { c.isTrigger = v; });
    LayoutComponentBuilder<BoxCollider>("BoxCollider")
        .base<Collider>()
        .vec2("size", [](BoxCollider& c, Vec2 v) { c.size = v; })
        .vec2("offset", [](BoxCollider& c, Vec2 v) { c.offset = v; })
        .boolean("isTrigger", [](BoxCollider& c, bool v) { c.isTrigger = v; });
    LayoutComponentBuilder<ParticleEmitter>("ParticleEmitter")
        .number("duration", [](ParticleEmitter& e, float v) { e.duration = v; })
        .boolean("loop", [](ParticleEmitter& e, bool v) { e.loop = v; })
        .boolean("playOnAwake", [](ParticleEmitter& e, bool v) { e.playOnAwake = v; })
        .integer("burst", [](ParticleEmitter& e, int v) { e.burst = std::max(0, v); })
        .number("rate", [](ParticleEmitter& e, float v) { e.rate = v; })
        .custom("lifetime", checkRange,
                [](ParticleEmitter& e, const json& v, LayoutApply&) {
                    e.lifetimeMin = v[0];
                    e.lifetimeMax = v[1];
                })
        .custom("speed", checkRange,
                [](ParticleEmitter& e, const json& v, LayoutApply&) {
                    e.speedMin = v[0];
                    e.speedMax = v[1];
                })
        .number("direction", [](ParticleEmitter& e, float v) { e.direction = v; })
        .number("spread", [](ParticleEmitter& e, float v) { e.spread = v; })
        .number("gravity", [](ParticleEmitter& e, float v) { e.gravity = v; })
        .color("startColor", [](ParticleEmitter& e, Color c) { e.startColor = c; })
        .color("endColor", [](ParticleEmitter& e, Color c) { e.endColor = c; })
        .number("startSize", [](ParticleEmitter& e, float v) { e.startSize = v; })
        .number("endSize", [](ParticleEmitter& e, float v) { e.endSize = v; })
        .integer("maxParticles", [](ParticleEmitter& e, int v) { e.maxParticles = std::max(0, v); })
        .boolean("additive", [](ParticleEmitter& e, bool v) { e.additive = v; })
        .sprite("sprite", [](ParticleEmitter& e, const SpriteRef& s) { e.sprite = s; });
    LayoutComponentBuilder<Animator>("Animator")
        .prepared<std::vector<AnimClip>>(
            "states", checkClips, readClips,
            [](Animator& a, const std::shared_ptr<const std::vector<AnimClip>>& clips) {
                a.setSharedStates(clips);
            },
            preloadClips)
        .text("default", [](Animator& a, const std::string& s) { a.defaultState = s; })
        .number("speed", [](Animator& a, float v) { a.speed = v; });
    LayoutComponentBuilder<ClipPlayer>("ClipPlayer")
        .prepared<std::vector<AnimClip>>(
            "clips", checkClips,
            [](const json& v) {
                std::vector<AnimClip> clips = readClips(v);
                for (AnimClip& c : clips) c.loop = true; // the clip player loops its clips
                return clips;
            },
            [](ClipPlayer& p, const std::shared_ptr<const std::vector<AnimClip>>& clips) {
                p.setSharedClips(clips);
            },
            preloadClips)
        .text("default", [](ClipPlayer& p, const std::string& s) { p.defaultClip = s; })
        .boolean("playAutomatically", [](ClipPlayer& p, bool v) { p.playAutomatically = v; });
}

} // namespace engine
