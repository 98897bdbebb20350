/*
 * Emits, ages and draws simple particles, with one frame hook advancing the active emitters.
 * play() starts the clock and fires a burst, advance() ages what lives and then emits by rate, and
 * draw() turns each particle into a quad. In lifetimes-only mode emit() stores bare lifetimes in
 * groups instead of moving particles, so counts and playing state still work while nothing is
 * drawn.
 */
#include "engine/particles/ParticleEmitter.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

OrderedRegistry<ParticleEmitter>& registry() {
    static OrderedRegistry<ParticleEmitter> r;
    return r;
}

// A soft white dot shared by emitters without a sprite.
TextureId dotTexture() {
    static TextureId id = [] {
        const int n = 32;
        Bitmap img(n, n);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Maps pixel centres to -1..1, so column 0 of 32 lies at -0.96875.
                float dx = (float(x) + 0.5f) / n * 2 - 1, dy = (float(y) + 0.5f) / n * 2 - 1;
                float d = std::sqrt(dx * dx + dy * dy);
                float a = std::clamp(1.0f - d, 0.0f, 1.0f);
                // Squaring softens the falloff: halfway to the edge the alpha is 0.25 * 255,
                // rounded to 64. Corners lie beyond distance 1 and are clamped to zero.
                img.at(x, y) = {255, 255, 255, uint8_t(std::lround(a * a * 255.0f))};
            }
        return TextureStore::instance().create(std::move(img));
    }();
    return id;
}

float lerpf(float a, float b, float t) {
    return a + (b - a) * t;
}

bool g_lifetimesOnly = false;

} // namespace

ParticleEmitter::ParticleEmitter() {
    registry().add(this, m_registrySlot);
    // The static makes the first emitter add the hook and later ones skip it.
    static bool hooked = [] {
        world().addPhaseHook(FramePhase::Animators, [] { ParticleEmitter::advanceAll(Time::deltaTime()); });
        return true;
    }();
    (void)hooked;
}

ParticleEmitter::~ParticleEmitter() {
    registry().remove(m_registrySlot);
}

void ParticleEmitter::setLifetimesOnly(bool on) {
    g_lifetimesOnly = on;
}

const std::vector<ParticleEmitter*>& ParticleEmitter::all() {
    return registry().items();
}

void ParticleEmitter::advanceAll(float dt) {
    auto& r = registry();
    r.items();
    OrderedRegistry<ParticleEmitter>::WalkGuard walk(r);
    const auto& list = r.raw();
    for (size_t i = 0; i < list.size(); ++i) {
        ParticleEmitter* e = list[i];
        if (e && e->node() && e->isActiveAndEnabled()) e->advance(dt);
    }
}

void ParticleEmitter::onEnable() {
    if (playOnAwake && node()) play();
}

void ParticleEmitter::onDisable() {
    // An emitter switched off with its node does not resume where it was.
    clearParticles();
    m_playing = false;
}

void ParticleEmitter::clearParticles() {
    m_particles.clear();
    m_groups.clear();
    m_lives.clear();
    m_lifeCount = 0;
}

// Restarts the clock but keeps particles that are still alive; they count towards maxParticles for
// the new burst.
void ParticleEmitter::play() {
    m_playing = true;
    m_time = 0;
    m_emitCarry = 0;
    emit(burst);
}

void ParticleEmitter::stop(bool clear) {
    m_playing = false;
    if (clear) clearParticles();
}

void ParticleEmitter::emit(int count) {
    if (g_lifetimesOnly) {
        // The same three draws per particle as with motion, so the lifetimes are the same.
        for (int i = 0; i < count && int(particleCount()) < maxParticles; ++i) {
            (void)CosmeticRandom::range(-spread * 0.5f, spread * 0.5f);
            (void)CosmeticRandom::range(speedMin, speedMax);
            const float life = std::max(0.001f, CosmeticRandom::range(lifetimeMin, lifetimeMax));
            // Lifetimes emitted between two advances share a group, since they age together. Once
            // aged, a group is sorted and takes no more: a burst of 3 and then 2 more before the
            // next advance make one group of 5.
            if (m_groups.empty() || m_groups.back().aged)
                m_groups.push_back({0, uint32_t(m_lives.size()), uint32_t(m_lives.size()), false});
            m_lives.push_back(life);
            ++m_groups.back().end;
            ++m_lifeCount;
        }
        return;
    }
    for (int i = 0; i < count && int(particleCount()) < maxParticles; ++i) {
        // The spread is centred on the direction: 90 with a spread of 40 gives angles from 70 to
        // 110 degrees.
        float angle = (direction + CosmeticRandom::range(-spread * 0.5f, spread * 0.5f)) * kDegToRad;
        float speed = CosmeticRandom::range(speedMin, speedMax);
        // The lower limit keeps the division by life in draw() away from zero.
        float life = std::max(0.001f, CosmeticRandom::range(lifetimeMin, lifetimeMax));
        m_particles.push_back({{0, 0}, {std::cos(angle) * speed, std::sin(angle) * speed}, 0, life});
    }
}

void ParticleEmitter::advanceLives(float dt) {
    // Each group ages as each of its particles would (the same float sums), and a particle dies once
    // its age reaches its lifetime.
    size_t out = 0;
    for (LifeGroup& g : m_groups) {
        if (!g.aged) {
            // With the shortest lifetimes first, the dead are always at the front and moving
            // g.first past them is enough.
            std::sort(m_lives.begin() + g.first, m_lives.begin() + g.end);
            g.aged = true;
        }
        g.age += dt;
        const uint32_t before = g.first;
        while (g.first < g.end && g.age >= m_lives[g.first]) ++g.first;
        m_lifeCount -= g.first - before;
        // Packs surviving groups towards the front in place; out never passes the group being
        // read.
        if (g.first < g.end) m_groups[out++] = g;
    }
    m_groups.resize(out);
    if (m_groups.empty()) {
        m_lives.clear();
    } else if (const uint32_t dead = m_groups.front().first; dead > 256 && dead * 2 > m_lives.size()) {
        // Groups die roughly in the order they were made: drop the dead front of the lifetimes.
        m_lives.erase(m_lives.begin(), m_lives.begin() + dead);
        // Indexes must shift with the erased front. With 300 dead of 500 lifetimes, a group
        // covering 300 to 500 becomes 0 to 200.
        for (LifeGroup& g : m_groups) {
            g.first -= std::min(g.first, dead);
            g.end -= dead;
        }
    }
}

void ParticleEmitter::advance(float dt) {
    // Also turns away NaN, which would spoil every age and position.
    if (!(dt > 0)) return;
    for (Particle& p : m_particles) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.position = p.position + p.velocity * dt;
    }
    std::erase_if(m_particles, [](const Particle& p) { return p.age >= p.life; });
    if (!m_groups.empty()) advanceLives(dt);
    // A stopped emitter gets this far, so its remaining particles still age and die.
    if (!m_playing) return;
    float before = m_time;
    m_time += dt;
    // Rate emission ends at the duration: going from 0.9 to 1.1 with a duration of 1 counts only
    // 0.1 seconds.
    float emitUntil = std::min(m_time, duration);
    if (rate > 0 && emitUntil > before) {
        // Carries the fraction between ticks. At 0.16 particles per tick the seventh tick reaches
        // 1.12, emits one and keeps 0.12.
        m_emitCarry += (emitUntil - before) * rate;
        int n = int(m_emitCarry);
        m_emitCarry -= float(n);
        emit(n);
    }
    if (m_time >= duration) {
        if (loop) {
            // Keeps the overshoot, so 1.1 with a duration of 1 continues from 0.1. The lower limit
            // avoids fmod by zero.
            m_time = std::fmod(m_time, std::max(duration, 0.001f));
            emit(burst);
        } else if (particleCount() == 0) {
            // Without looping, the emitter counts as playing until its last particle has died.
            m_playing = false;
        }
    }
}

void ParticleEmitter::draw(DrawList& list, const Camera& camera) const {
    if (m_particles.empty()) return;
    const Vec3 origin = node() ? node()->position() : Vec3{};
    const float depth = origin.z;
    const float ppu = camera.pixelsPerUnit();
    TextureId tex = sprite ? sprite->texture : dotTexture();
    RectF uv = sprite ? sprite->uv : RectF{0, 0, 1, 1};
    for (const Particle& p : m_particles) {
        float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
        float half = lerpf(startSize, endSize, t) * 0.5f * ppu;
        Color c{lerpf(startColor.r, endColor.r, t), lerpf(startColor.g, endColor.g, t),
                lerpf(startColor.b, endColor.b, t), lerpf(startColor.a, endColor.a, t)};
        // Positions are stored relative to the node, so live particles follow it when it moves.
        Point2 s = camera.worldToScreen({origin.x + p.position.x, origin.y + p.position.y});
        Point2 corners[4] = {{s.x - half, s.y - half},
                             {s.x + half, s.y - half},
                             {s.x + half, s.y + half},
                             {s.x - half, s.y + half}};
        list.addQuad(DrawLayer::World, depth, tex, additive ? BlendMode::Additive : BlendMode::Alpha, corners,
                     uv, toRgba8(c));
    }
}

} // namespace engine
