#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/OrderedRegistry.h"
#include "engine/render/Geometry.h"

#include <vector>

namespace engine {

// The reference size of screen canvases (portrait); screens of other sizes are letterboxed to it.
inline constexpr int kReferenceWidth = 720;
inline constexpr int kReferenceHeight = 1280;

// The root of a UI tree. A screen canvas covers the 720x1280 reference area; a world canvas sits at its
// node's transform in the world (HP bars, damage numbers), `unitsPerPixel` world units per canvas pixel.
// Screen canvases draw by sortingOrder (higher in front) and take presses by inputOrder (higher first),
// so a popup can take the tap even where it is drawn below something else.
class Canvas : public Behaviour {
public:
    Canvas();
    ~Canvas() override;

    enum class Mode {
        Screen,
        World
    };
    Mode mode = Mode::Screen;
    int sortingOrder = 0;
    int inputOrder = 0;
    float unitsPerPixel = 0.01f;
    Vec2 size{100, 100}; // world canvases: the root rectangle in canvas pixels, centred on the node

    // Every canvas, in creation order.
    static const std::vector<Canvas*>& all();
    uint64_t creationIndex() const { return m_creation; }

private:
    uint64_t m_creation;
    RegistrySlot m_registrySlot;
};

// An anchored rectangle (canvas pixels, y up). Anchors are fractions of the parent rectangle; the pivot is a
// fraction of this one; anchoredPosition is the pivot's offset from the anchor point; sizeDelta adds to
// the anchored size. Node scale and z rotation apply about the pivot.
class UiRect : public Behaviour {
public:
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};

    // Stretches over the whole parent.
    void stretch() {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        sizeDelta = {0, 0};
        anchoredPosition = {0, 0};
    }
};

// Fades a whole UI subtree and can switch its input off.
class CanvasGroup : public Behaviour {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// A laid-out UI node of one frame.
struct UiElement {
    Node* node = nullptr;
    Canvas* canvas = nullptr;
    Affine2 toTarget; // node-local canvas pixels (y up) -> target pixels (y down)
    RectF rect;       // in node-local canvas pixels: x, y of the lower-left corner, w, h
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    float depth = 0;
    uint32_t order = 0;
    bool world = false; // on a world canvas (drawn among the sprites by depth)
};

struct Camera;

// Lays out every active canvas into elements in draw order (canvases by layer, depth and sortingOrder;
// nodes depth first). The vector is reused between frames.
void layoutCanvases(const Camera& camera, int targetWidth, int targetHeight, std::vector<UiElement>& out);

// Converts a screen pixel (window or headless surface of Screen::width x height) to reference pixels of
// the letterboxed 720x1280 target (y down).
Point2 screenToReference(Point2 screen);

// The world position of a UI node's pivot (screen canvases through the camera), for game code that
// compares HUD positions with the battlefield. Nullopt-like (0,0,0) when the node is on no canvas.
Vec3 uiWorldPosition(Node* node, const Camera& camera);

} // namespace engine
