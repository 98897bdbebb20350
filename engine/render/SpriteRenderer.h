#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/OrderedRegistry.h"
#include "engine/render/Color.h"
#include "engine/render/Sprite.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class DrawList;
struct Camera;

// Draws a sprite at its node's world transform (100 reference pixels per unit); depth is the world z,
// a smaller depth in front. Inactive nodes draw nothing.
class SpriteRenderer : public Behaviour {
public:
    SpriteRenderer();
    ~SpriteRenderer() override;

    void setSprite(SpriteRef sprite) { m_sprite = std::move(sprite); }
    // Loads by asset path (cached); a missing sprite leaves none (and logs once).
    void setSpritePath(std::string_view path);
    const SpriteRef& sprite() const { return m_sprite; }

    Color color = Color::white();
    bool flipX = false, flipY = false;
    bool additive = false;
    // Added to the depth (small values order sprites of one object).
    float depthOffset = 0;

    void draw(DrawList& list, const Camera& camera) const;
    // Every sprite renderer, in creation order.
    static const std::vector<SpriteRenderer*>& all();

private:
    SpriteRef m_sprite;
    RegistrySlot m_registrySlot;
};

} // namespace engine
