#include "engine/ui/SceneRenderer.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

#include <cmath>
#include <cstdint>
#include <iterator>
#include <typeinfo>

namespace engine {

SceneRenderer& SceneRenderer::instance() {
    static SceneRenderer r;
    return r;
}

void SceneRenderer::install() {
    if (m_installed) return;
    m_installed = true;
    world().addPhaseHook(FramePhase::Render, [this] { renderFrame(); });
}

namespace {

// A component as a picture or text. The answer of the cast is kept per dynamic type (with the pointer
// adjustment), so the behaviours beside a picture, such as a unit's HP-bar script, cost no failed cast,
// which compares type names, every frame.
Graphic* asGraphic(Behaviour* b) {
    struct Entry {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = 0;
        bool graphic = false;
    };
    static Entry cache[64];
    const std::type_info* type = &typeid(*b);
    Entry& e = cache[(reinterpret_cast<uintptr_t>(type) >> 4) % std::size(cache)];
    if (e.type != type) {
        Graphic* g = dynamic_cast<Graphic*>(b);
        e = {type, g ? reinterpret_cast<char*>(g) - reinterpret_cast<char*>(b) : 0, g != nullptr};
    }
    return e.graphic ? reinterpret_cast<Graphic*>(reinterpret_cast<char*>(b) + e.offset) : nullptr;
}

} // namespace

void SceneRenderer::collect() {
    realizeDeferredSprites();
    m_list.clear();
    const Camera& cam = EventSystem::camera();
    // Thousands of sprites whose renderers and nodes lie all over memory: the loop asks for the renderer,
    // the node's matrix and (when that is stale, as after a tick that moved it) the parent's a few steps
    // ahead, so their loads overlap instead of waiting one by one.
    const std::vector<SpriteRenderer*>& sprites = SpriteRenderer::all();
    constexpr size_t kRendererAhead = 24, kNodeAhead = 12, kParentAhead = 4;
    const size_t count = sprites.size();
    for (size_t i = 0; i < count; ++i) {
        if (i + kRendererAhead < count) __builtin_prefetch(sprites[i + kRendererAhead]);
        if (i + kNodeAhead < count)
            if (const Node* n = sprites[i + kNodeAhead]->node()) n->prefetchWorldMatrix();
        if (i + kParentAhead < count)
            if (const Node* n = sprites[i + kParentAhead]->node()) n->prefetchParentWorldMatrix();
        const SpriteRenderer* s = sprites[i];
        if (s->node() && s->isActiveAndEnabled()) s->draw(m_list, cam);
    }
    for (ParticleEmitter* e : ParticleEmitter::all())
        if (e->node() && e->isActiveAndEnabled()) e->draw(m_list, cam);
    layoutCanvases(cam, kReferenceWidth, kReferenceHeight, m_elements);
    const size_t elements = m_elements.size();
    for (size_t i = 0; i < elements; ++i) {
        if (i + kNodeAhead < elements) m_elements[i + kNodeAhead].node->prefetchComponents();
        const UiElement& e = m_elements[i];
        // The node's first picture or text comes from its kept lookup: nodes without one cost nothing, and
        // the components before it need no cast.
        Graphic* first = e.node->getComponent<Graphic>();
        if (!first) continue;
        const auto& comps = e.node->components();
        bool reached = false;
        for (const auto& c : comps) {
            Graphic* g = nullptr;
            if (c.get() == first) {
                g = first;
                reached = true;
            } else if (reached) {
                g = asGraphic(c.get());
            }
            if (g && g->isActiveAndEnabled()) g->drawUi(m_list, e);
        }
    }
}

void SceneRenderer::renderFrame() {
    if (!m_device) return;
    // Follow the window's size: text (and sprites loaded from now on) rasterise at the new scale.
    const float scale = m_device->outputScale();
    if (std::fabs(scale - spriteRasterScale()) > 0.05f) setSpriteRasterScale(scale);
    collect();
    m_device->beginFrame(kReferenceWidth, kReferenceHeight, m_clear);
    m_list.submit(*m_device);
    m_device->endFrame();
}

bool SceneRenderer::writeScreenshot(const std::string& path) {
    collect();
    m_software.beginFrame(kReferenceWidth, kReferenceHeight, m_clear);
    m_list.submit(m_software);
    return writePng(m_software.target(), path);
}

} // namespace engine
