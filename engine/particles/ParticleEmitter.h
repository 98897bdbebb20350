#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/OrderedRegistry.h"
#include "engine/render/Color.h"
#include "engine/render/Sprite.h"

#include <vector>

namespace engine {

class DrawList;
struct Camera;

// A particle emitter: a burst at play and a steady rate while emitting, each particle with a lifetime,
// speed, direction spread, gravity, and colour and size that blend from start to end over its life.
// Particles move relative to the emitter's node; draws share one texture so they batch. Draws use the
// cosmetic random stream, so effects never change gameplay rolls.
class ParticleEmitter : public Behaviour {
public:
    ParticleEmitter();
    ~ParticleEmitter() override;

    // --- settings ---
    float duration = 1.0f; // seconds of emission per cycle
    bool loop = false;
    bool playOnAwake = true;
    int burst = 10;
    float rate = 0; // particles per second while emitting
    float lifetimeMin = 0.5f, lifetimeMax = 1.0f;
    float speedMin = 1.0f, speedMax = 2.0f;   // world units per second
    float direction = 90.0f, spread = 360.0f; // degrees; direction 90 is up
    float gravity = 0;                        // world units per second squared, downwards
    Color startColor = Color::white(), endColor{1, 1, 1, 0};
    float startSize = 0.2f, endSize = 0.05f; // world units
    int maxParticles = 1000;
    bool additive = false;
    SpriteRef sprite; // null: a soft round dot

    // --- control ---
    void play();
    // Stops emitting; particles already out fade out as usual, isPlaying() is false at once.
    void stop(bool clear = false);
    bool isPlaying() const { return m_playing; }
    // Playing or particles still alive.
    bool isAlive() const { return m_playing || particleCount() > 0; }
    size_t particleCount() const { return m_particles.size() + m_lifeCount; }

    // For runs that never draw (the balance simulator): particles made from now on keep only their
    // lifetimes, not their motion, and are not drawn. They are made from the same random draws and die
    // on the same tick, so isAlive() and particleCount() read exactly as with motion.
    static void setLifetimesOnly(bool on);

    void onEnable() override;
    void onDisable() override;

    // Advances by dt seconds (the Animators phase calls this for every active emitter).
    void advance(float dt);
    void draw(DrawList& list, const Camera& camera) const;

    // Every emitter in creation order, for the frame pass and the renderer.
    static const std::vector<ParticleEmitter*>& all();
    static void advanceAll(float dt);

private:
    struct Particle {
        Vec2 position, velocity;
        float age, life;
    };
    // Particles without motion made between two advances share their age; their lifetimes are sorted
    // once the group has aged, so the dead ones are a prefix. Lifetimes live in m_lives[first, end).
    struct LifeGroup {
        float age;
        uint32_t first, end;
        bool aged;
    };
    void emit(int count);
    void advanceLives(float dt);
    void clearParticles();

    std::vector<Particle> m_particles;
    std::vector<LifeGroup> m_groups;
    std::vector<float> m_lives;
    size_t m_lifeCount = 0;
    bool m_playing = false;
    float m_time = 0;
    float m_emitCarry = 0;
    RegistrySlot m_registrySlot;
};

} // namespace engine
