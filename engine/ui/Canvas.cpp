/*
 * Turns the trees of UI nodes into one flat list of elements, each with its transform to the
 * target, rectangle, inherited alpha and input flags. Canvases register themselves on
 * construction; layoutCanvases picks the active ones, sorts them and sends a Walker down each,
 * parents before children, with one order counter running through them all. The list holds raw
 * node and canvas pointers, so it has to be made again after the tree changes. Static work lists
 * are shared between calls, so two layouts must not overlap.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Input.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"

#include <algorithm>

namespace engine {

namespace {

OrderedRegistry<Canvas>& registry() {
    static OrderedRegistry<Canvas> r;
    return r;
}
uint64_t g_canvasCounter = 0;

Affine2 toAffine(const Mat4& m) {
    return {m.m[0], m.m[1], m.m[4], m.m[5], m.m[12], m.m[13]};
}

Affine2 localTransform(const Node* n, float px, float py) {
    Vec3 e = n->localEulerAngles();
    Vec3 s = n->localScale();
    // Most UI nodes are not turned: the same matrix as trs gives at an angle of 0, without its sine and
    // cosine.
    if (e.z == 0) return {s.x, 0.0f * s.x, -0.0f * s.y, s.y, px, py};
    return Affine2::trs(px, py, e.z, s.x, s.y);
}

// The nodes that hold a canvas (active or not), sorted: a nested canvas draws on its own, and asking
// every UI node for a Canvas component would take one of the node's few kept lookups.
std::vector<const Node*>& canvasNodes() {
    static std::vector<const Node*> nodes;
    return nodes;
}
bool holdsCanvas(const Node* n) {
    // Relies on layoutCanvases having filled and sorted the list first.
    const auto& nodes = canvasNodes();
    return std::binary_search(nodes.begin(), nodes.end(), n);
}

constexpr size_t kNodesAhead = 6;

struct Walker {
    Canvas* canvas;
    bool world;
    float depth;
    std::vector<UiElement>& out;
    uint32_t& order;

    void walk(Node* n, const Affine2& parentM, const RectF& parentRect, float alpha, bool interactable,
              bool blocks, bool isRoot) {
        Affine2 m;
        RectF rect;
        if (isRoot) {
            m = parentM;
            rect = parentRect;
        } else if (const UiRect* r = n->getComponent<UiRect>()) {
            // In a 720 wide parent starting at 0, anchors of 0.5 both give 360; with a sizeDelta
            // of 100 and a pivot of 0.5 the width is 100, the pivot lands at 360 and the local
            // rectangle runs from -50 to 50.
            float ax0 = parentRect.x + parentRect.w * r->anchorMin.x,
                  ax1 = parentRect.x + parentRect.w * r->anchorMax.x;
            float ay0 = parentRect.y + parentRect.h * r->anchorMin.y,
                  ay1 = parentRect.y + parentRect.h * r->anchorMax.y;
            float w = (ax1 - ax0) + r->sizeDelta.x, h = (ay1 - ay0) + r->sizeDelta.y;
            float px = ax0 + (ax1 - ax0) * r->pivot.x + r->anchoredPosition.x;
            float py = ay0 + (ay1 - ay0) * r->pivot.y + r->anchoredPosition.y;
            m = parentM * localTransform(n, px, py);
            // The pivot becomes the local origin, so scale and rotation act about it, and children
            // measure their anchors in this same space.
            rect = {-r->pivot.x * w, -r->pivot.y * h, w, h};
        } else {
            Vec3 p = n->localPosition();
            m = parentM * localTransform(n, p.x, p.y);
            rect = parentRect;
        }
        if (const CanvasGroup* g = n->getComponent<CanvasGroup>(); g && g->enabled()) {
            alpha *= g->alpha;
            interactable = interactable && g->interactable;
            blocks = blocks && g->blocksRaycasts;
        }
        out.push_back({n, canvas, m, rect, alpha, interactable, blocks, depth, order++, world});
        const size_t children = n->childCount();
        for (size_t i = 0; i < children; ++i) {
            // Crowds of siblings (a thousand HP bars) lie all over memory: start loading a few ahead.
            if (i + kNodesAhead < children) n->child(i + kNodesAhead)->prefetchComponents();
            Node* c = n->child(i);
            if (!c->activeInHierarchy() || holdsCanvas(c)) continue; // nested canvases draw on their own
            walk(c, m, rect, alpha, interactable, blocks, false);
        }
    }
};

} // namespace

Canvas::Canvas() : m_creation(g_canvasCounter++) {
    registry().add(this, m_registrySlot);
    EventSystem::camera(); // makes sure the event system is hooked into the frame loop
}
Canvas::~Canvas() {
    registry().remove(m_registrySlot);
}
const std::vector<Canvas*>& Canvas::all() {
    return registry().items();
}

void layoutCanvases(const Camera& camera, int targetWidth, int targetHeight, std::vector<UiElement>& out) {
    out.clear();
    static std::vector<Canvas*> roots;
    roots.clear();
    auto& nodes = canvasNodes();
    nodes.clear();
    for (Canvas* c : registry().items()) {
        // Disabled canvases are listed too, so walk skips their subtrees instead of drawing them
        // as part of the canvas above.
        if (c->node()) nodes.push_back(c->node());
        if (c->node() && c->isActiveAndEnabled()) roots.push_back(c);
    }
    std::sort(nodes.begin(), nodes.end());
    std::sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        // World canvases come first; the unique creation index settles ties, so the order does not
        // flicker between frames.
        if (a->mode != b->mode) return a->mode == Canvas::Mode::World;
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->creationIndex() < b->creationIndex();
    });
    uint32_t order = 0;
    const float sx = float(targetWidth) / float(kReferenceWidth),
                sy = float(targetHeight) / float(kReferenceHeight);
    for (Canvas* c : roots) {
        Node* n = c->node();
        // Groups above a nested canvas still apply to it.
        float alpha = 1;
        bool interactable = true, blocks = true;
        // Starts at the parent because walk applies a group on the canvas node itself; starting at
        // n would multiply its alpha in twice.
        for (Node* p = n->parent(); p; p = p->parent()) {
            if (const CanvasGroup* g = p->getComponent<CanvasGroup>(); g && g->enabled()) {
                alpha *= g->alpha;
                interactable = interactable && g->interactable;
                blocks = blocks && g->blocksRaycasts;
            }
        }
        if (c->mode == Canvas::Mode::Screen) {
            // Flips y: with a target height of 1280, y 0 maps to 1280 and y 1280 maps to 0.
            Affine2 base{sx, 0, 0, -sy, 0, float(targetHeight)};
            Walker w{c, false, -float(c->sortingOrder), out, order};
            w.walk(n, base, {0, 0, float(kReferenceWidth), float(kReferenceHeight)}, alpha, interactable,
                   blocks, true);
        } else {
            // Read from the right: canvas pixels to world units, then the node's place in the
            // world, then the camera. A size of 100 at 0.01 units per pixel spans 1 world unit
            // before the node's own scale.
            Affine2 base = camera.worldToScreenTransform() * toAffine(n->worldMatrix()) *
                           Affine2::scale(c->unitsPerPixel, c->unitsPerPixel);
            base = Affine2::scale(sx, sy) * base;
            Walker w{c, true, n->position().z, out, order};
            w.walk(n, base, {-c->size.x / 2, -c->size.y / 2, c->size.x, c->size.y}, alpha, interactable,
                   blocks, true);
        }
    }
}

Point2 screenToReference(Point2 screen) {
    const float w = float(Screen::width() > 0 ? Screen::width() : kReferenceWidth);
    const float h = float(Screen::height() > 0 ? Screen::height() : kReferenceHeight);
    const float scale = std::min(w / kReferenceWidth, h / kReferenceHeight);
    // A 1440x1280 window gives scale 1 and bars of 360 on either side, so screen x 360 becomes 0.
    // Points in the bars fall outside 0 to 720 and are not clamped.
    const float ox = (w - kReferenceWidth * scale) * 0.5f, oy = (h - kReferenceHeight * scale) * 0.5f;
    return {(screen.x - ox) / scale, (screen.y - oy) / scale};
}

Vec3 uiWorldPosition(Node* node, const Camera& camera) {
    static std::vector<UiElement> elements;
    // Runs a whole layout for one lookup, so calling it for many nodes is costly; the separate
    // vector leaves other callers' elements intact.
    layoutCanvases(camera, kReferenceWidth, kReferenceHeight, elements);
    for (const UiElement& e : elements) {
        if (e.node != node) continue;
        Point2 px = e.toTarget.apply({0, 0});
        Point2 w = camera.screenToWorld(px);
        return {w.x, w.y, node->position().z};
    }
    // Inactive nodes end up here as well, since walk makes no element for them.
    return {};
}

} // namespace engine
