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

void SceneRenderer::collect() {
    static std::vector<UiElement> elements;
    realizeDeferredSprites();
    m_list.clear();
    const Camera& cam = EventSystem::camera();
    for (SpriteRenderer* s : SpriteRenderer::all())
        if (s->node() && s->isActiveAndEnabled()) s->draw(m_list, cam);
    for (ParticleEmitter* e : ParticleEmitter::all())
        if (e->node() && e->isActiveAndEnabled()) e->draw(m_list, cam);
    layoutCanvases(cam, kReferenceWidth, kReferenceHeight, elements);
    for (const UiElement& e : elements) {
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
                g = dynamic_cast<Graphic*>(c.get());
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
