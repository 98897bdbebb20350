#pragma once

#include <cstdint>

namespace engine {

// One pseudo-random stream (xoshiro256**), seedable and reproducible on every platform.
// The draws are inline: particles take several per particle.
class RandomStream {
public:
    constexpr explicit RandomStream(uint64_t seed = 0) : m_s{} { reseed(seed); }
    constexpr void reseed(uint64_t seed) {
        for (uint64_t& s : m_s) s = splitmix(seed);
    }
    uint64_t nextU64() {
        const uint64_t result = rotl(m_s[1] * 5, 7) * 9;
        const uint64_t t = m_s[1] << 17;
        m_s[2] ^= m_s[0];
        m_s[3] ^= m_s[1];
        m_s[1] ^= m_s[2];
        m_s[0] ^= m_s[3];
        m_s[2] ^= t;
        m_s[3] = rotl(m_s[3], 45);
        return result;
    }
    // k / 2^24 with k uniform in 0..2^24, so both 0 and 1 can come out.
    float value() {
        // Rejection keeps every k exactly equally likely.
        constexpr uint64_t kSteps = (1ULL << 24) + 1; // k in 0..2^24
        constexpr uint64_t limit = UINT64_MAX - (UINT64_MAX % kSteps);
        uint64_t r;
        do {
            r = nextU64();
        } while (r >= limit);
        const uint64_t k = r % kSteps;
        return static_cast<float>(k) / static_cast<float>(1u << 24);
    }
    // a + (b - a) * value(): both ends included, also when a > b.
    float range(float a, float b) { return a + (b - a) * value(); }

private:
    static constexpr uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    static constexpr uint64_t splitmix(uint64_t& x) {
        uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    uint64_t m_s[4];
};

// The gameplay stream: everything that changes an outcome draws from here.
class Random {
public:
    static float value();
    static float range(float a, float b);
    static void seed(uint64_t seed);
    static RandomStream& stream();
};

// A separate stream for looks only (particles, shakes), so cosmetic draws never shift gameplay.
class CosmeticRandom {
public:
    static float value() { return s_stream.value(); }
    static float range(float a, float b) { return s_stream.range(a, b); }
    static void seed(uint64_t seed);
    static RandomStream& stream() { return s_stream; }

private:
    static constexpr uint64_t kFirstSeed = 0x5eed5eedULL;
    static constinit inline RandomStream s_stream{kFirstSeed}; // set before any code runs
};

} // namespace engine
