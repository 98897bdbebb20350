#pragma once

#include <cstdint>

namespace engine {

// One pseudo-random stream (xoshiro256**), seedable and reproducible on every platform.
class RandomStream {
public:
    explicit RandomStream(uint64_t seed = 0) { reseed(seed); }
    void reseed(uint64_t seed);
    uint64_t nextU64();
    // k / 2^24 with k uniform in 0..2^24, so both 0 and 1 can come out.
    float value();
    // a + (b - a) * value(): both ends included, also when a > b.
    float range(float a, float b);

private:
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
    static float value();
    static float range(float a, float b);
    static void seed(uint64_t seed);
    static RandomStream& stream();
};

} // namespace engine
