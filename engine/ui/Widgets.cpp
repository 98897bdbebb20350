/*
 * Draws pictures and labels into the draw list and holds the behaviour of buttons, sliders,
 * toggles and text fields. Image and Text work in the element's local pixels, y up, and put each
 * corner through toTarget just before adding it. The controls keep their own value and push it
 * into other components: a slider into its fill image, a toggle into its checkmark, an input field
 * into its label and placeholder. Change callbacks run after the new value is stored.
 */
#include "engine/ui/Widgets.h"

#include "engine/core/Node.h"
#include "engine/render/DrawList.h"
#include "engine/render/RichText.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

DrawLayer layerOf(const UiElement& e) {
    return e.world ? DrawLayer::World : DrawLayer::Screen;
}

Rgba8 withElementAlpha(Color c, const UiElement& e) {
    return toRgba8(c.withAlpha(c.a * e.alpha));
}

} // namespace

// ---- Image ----

void Image::setSpritePath(std::string_view path) {
    if (m_sprite && m_sprite->name == path) return;
    m_sprite = loadSprite(path);
}

void Image::setFillAmount(float amount) {
    // std::clamp would let NaN through, as comparisons with NaN are false.
    if (std::isnan(amount)) amount = 0;
    m_fill = std::clamp(amount, 0.0f, 1.0f);
}

void Image::drawUi(DrawList& list, const UiElement& e) const {
    Color tint = m_color;
    // The component lookup is made only when anyHeld() says so; a held control darkens just the
    // images on its own node.
    if (const Selectable* s = Selectable::anyHeld() && node() ? node()->getComponent<Selectable>() : nullptr;
        s && s->isHeld())
        tint = {tint.r * 0.8f, tint.g * 0.8f, tint.b * 0.8f, tint.a};
    const Rgba8 col = withElementAlpha(tint, e);
    if (col.a == 0) return;
    const float fill = fillMethod == FillMethod::None ? 1.0f : m_fill;
    if (fill <= 0) return;
    const TextureId tex = m_sprite ? m_sprite->texture : 0;
    const RectF uv = m_sprite ? m_sprite->uv : RectF{0, 0, 1, 1};
    RectF r = e.rect; // y up: r.y is the bottom
    if (fillMethod != FillMethod::Radial) {
        RectF u = uv; // v down: u.y is the top
        if (fillMethod == FillMethod::Horizontal) {
            if (fillOrigin == 0) {
                r.w *= fill;
                u.w *= fill;
            } else {
                // The shift needs the full width, so it comes before the scaling: width 100 at
                // fill 0.25 moves x by 75 and leaves 25.
                r.x += r.w * (1 - fill);
                r.w *= fill;
                u.x += u.w * (1 - fill);
                u.w *= fill;
            }
        } else if (fillMethod == FillMethod::Vertical) {
            if (fillOrigin == 0) {
                r.h *= fill;
                // Keeping the bottom of the picture means skipping the top of the uv: at fill
                // 0.25, v starts three quarters of the way down.
                u.y += u.h * (1 - fill);
                u.h *= fill;
            } else {
                r.y += r.h * (1 - fill);
                r.h *= fill;
                u.h *= fill;
            }
        }
        Point2 corners[4] = {e.toTarget.apply({r.x, r.y + r.h}), e.toTarget.apply({r.x + r.w, r.y + r.h}),
                             e.toTarget.apply({r.x + r.w, r.y}), e.toTarget.apply({r.x, r.y})};
        list.addQuad(layerOf(e), e.depth, tex, BlendMode::Alpha, corners, u, col);
        return;
    }
    // Radial: a fan from the centre, clockwise from the top, through the rectangle's corners.
    const float hw = r.w / 2, hh = r.h / 2, cx = r.x + hw, cy = r.y + hh;
    const float end = fill * 360.0f;
    // Angle from the top to the upper right corner, 45 degrees for a square; the other three
    // corners mirror it.
    const float a = std::atan2(hw, hh) * 180.0f / 3.14159265f;
    float angles[8];
    int n = 0;
    angles[n++] = 0;
    // Corners the sweep has passed become points of their own, or the outline would cut across
    // them. Half a square gives 0, 45, 135 and 180. The most is six angles, so seven vertices and
    // 15 indices, which the arrays hold.
    for (float c : {a, 180 - a, 180 + a, 360 - a})
        if (c < end) angles[n++] = c;
    angles[n++] = end;
    Vertex verts[8];
    int idx[18];
    auto vertexAt = [&](float lx, float ly) {
        Point2 p = e.toTarget.apply({lx, ly});
        float uu = uv.x + uv.w * ((lx - r.x) / r.w);
        float vv = uv.y + uv.h * (1 - (ly - r.y) / r.h);
        return Vertex{p.x, p.y, col, uu, vv};
    };
    verts[0] = vertexAt(cx, cy);
    for (int i = 0; i < n; ++i) {
        float rad = angles[i] * 3.14159265f / 180.0f;
        float dx = std::sin(rad), dy = std::cos(rad);
        // Distance along the ray to the side it meets first; 1e30 rules out a side that runs
        // parallel to the ray.
        float t = std::min(std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e30f,
                           std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e30f);
        verts[i + 1] = vertexAt(cx + dx * t, cy + dy * t);
    }
    int k = 0;
    for (int i = 1; i < n; ++i) {
        idx[k++] = 0;
        idx[k++] = i;
        idx[k++] = i + 1;
    }
    list.addMesh(layerOf(e), e.depth, tex, BlendMode::Alpha, std::span<const Vertex>(verts, size_t(n + 1)),
                 std::span<const int>(idx, size_t(k)));
}

// ---- Text ----

void Text::setText(std::string_view text) {
    if (text == m_text) return;
    m_text = text;
    m_dirty = true;
}

void Text::drawUi(DrawList& list, const UiElement& e) const {
    const float scale = spriteRasterScale();
    // Style, box size and raster scale are compared because changing them does not set m_dirty. A
    // label that only moves, fades or changes colour keeps its layout.
    if (m_dirty || !(style == m_builtStyle) || m_builtW != e.rect.w || m_builtH != e.rect.h ||
        m_builtScale != scale) {
        layoutText(parseRichText(m_text), style, e.rect.w, e.rect.h, scale, m_layout);
        m_dirty = false;
        m_builtStyle = style;
        m_builtW = e.rect.w;
        m_builtH = e.rect.h;
        m_builtScale = scale;
        ++m_builds;
    }
    const float top = e.rect.y + e.rect.h, left = e.rect.x;
    for (const PlacedGlyph& g : m_layout.glyphs) {
        Color c = g.color ? Color{g.color->r, g.color->g, g.color->b, g.color->a * m_color.a} : m_color;
        Rgba8 col = withElementAlpha(c, e);
        if (col.a == 0) continue;
        // Glyphs are measured down from the top of the box: with top at 50, a glyph at y 10 and 20
        // high spans 40 down to 20.
        float x0 = left + g.rect.x, x1 = x0 + g.rect.w, y0 = top - g.rect.y, y1 = y0 - g.rect.h;
        Point2 corners[4] = {e.toTarget.apply({x0, y0}), e.toTarget.apply({x1, y0}),
                             e.toTarget.apply({x1, y1}), e.toTarget.apply({x0, y1})};
        list.addQuad(layerOf(e), e.depth, g.texture, BlendMode::Alpha, corners, g.uv, col);
    }
}

// ---- Button ----

void Button::click() {
    if (!interactable) return;
    ++m_clicks;
    if (onClick) onClick();
}

// ---- Slider ----

float Slider::normalizedValue() const {
    return maxValue > minValue ? (m_value - minValue) / (maxValue - minValue) : 0.0f;
}

void Slider::setValue(float v, bool notify) {
    if (std::isnan(v)) v = minValue;
    // std::clamp requires its lower bound to be the smaller one, so swapped limits are put in
    // order.
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (wholeNumbers) v = std::round(v);
    const bool changed = v != m_value;
    m_value = v;
    // Done even when the value stays the same, so a fill image assigned later catches up.
    if (Image* f = fill.get()) f->setFillAmount(normalizedValue());
    if (changed && notify && onValueChanged) onValueChanged(m_value);
}

void Slider::onPointerDrag(Point2 local, const UiElement& e) {
    if (!interactable || e.rect.w <= 0) return;
    // With the rectangle from -50 and 200 wide, a pointer at 0 gives t 0.25, which is 2.5 on a
    // range of 0 to 10.
    float t = std::clamp((local.x - e.rect.x) / e.rect.w, 0.0f, 1.0f);
    setValue(minValue + t * (maxValue - minValue));
}

// ---- Toggle ----

void Toggle::setIsOn(bool on, bool notify) {
    // Comes before the early return, so a checkmark assigned later is still brought into line.
    if (Node* c = checkmark.get()) c->setActive(on);
    if (on == m_on) return;
    m_on = on;
    if (notify && onValueChanged) onValueChanged(on);
}

// ---- InputField ----

void InputField::awake() {
    if (!node()) return;
    if (!textComponent)
        if (Node* t = node()->findChild("Text")) textComponent = t->getComponent<Text>();
    if (!placeholder)
        if (Node* p = node()->findChild("Placeholder")) placeholder = p->getComponent<Text>();
    refreshLabel();
}

void InputField::setText(std::string_view text) {
    std::u32string cps = decodeUtf8(text);
    // Cuts by code points, not bytes, so no UTF-8 sequence is split; a limit of 0 or less means no
    // limit.
    if (characterLimit > 0 && cps.size() > size_t(characterLimit)) cps.resize(size_t(characterLimit));
    m_text = encodeUtf8(cps);
    refreshLabel();
}

void InputField::focus() {
    if (!interactable) return;
    if (m_focused) return;
    // Set here because EventSystem::setFocus does not set it; that call also ends the edit of the
    // field focused before.
    m_focused = true;
    EventSystem::setFocus(this);
    refreshLabel();
}

void InputField::onFocusLost() {
    m_focused = false;
    // Text still being composed is dropped, not committed, so onEndEdit gets m_text alone.
    m_composition.clear();
    refreshLabel();
    if (onEndEdit) onEndEdit(m_text);
}

void InputField::insertText(std::string_view utf8) {
    m_composition.clear();
    setText(m_text + std::string(utf8));
}

void InputField::backspace() {
    std::u32string cps = decodeUtf8(m_text);
    // Takes off one code point, not one byte; an empty text stays empty.
    if (!cps.empty()) cps.pop_back();
    setText(encodeUtf8(cps));
}

void InputField::setComposition(std::string_view utf8) {
    m_composition = utf8;
    refreshLabel();
}

void InputField::refreshLabel() {
    // With m_text "ab", composition "c" and focus, the label reads "abc|"; the composition and the
    // bar go to the label without entering m_text.
    if (Text* t = textComponent.get()) t->setText(m_text + m_composition + (m_focused ? "|" : ""));
    if (Text* p = placeholder.get())
        if (p->node()) p->node()->setActive(m_text.empty() && m_composition.empty() && !m_focused);
}

} // namespace engine
