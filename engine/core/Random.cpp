#include "engine/core/Random.h"

namespace engine {

namespace {
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
constexpr uint64_t kSteps = (1ULL << 24) + 1; // k in 0..2^24
} // namespace

void RandomStream::reseed(uint64_t seed) {
    for (uint64_t& s : m_s) s = splitmix(seed);
}

uint64_t RandomStream::nextU64() {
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

float RandomStream::value() {
    // Rejection keeps every k exactly equally likely.
    constexpr uint64_t limit = UINT64_MAX - (UINT64_MAX % kSteps);
    uint64_t r;
    do {
        r = nextU64();
    } while (r >= limit);
    const uint64_t k = r % kSteps;
    return static_cast<float>(k) / static_cast<float>(1u << 24);
}

float RandomStream::range(float a, float b) {
    return a + (b - a) * value();
}

RandomStream& Random::stream() {
    static RandomStream s(0);
    return s;
}
float Random::value() {
    return stream().value();
}
float Random::range(float a, float b) {
    return stream().range(a, b);
}
void Random::seed(uint64_t seed) {
    stream().reseed(seed);
}

RandomStream& CosmeticRandom::stream() {
    static RandomStream s(0x5eed5eedULL);
    return s;
}
float CosmeticRandom::value() {
    return stream().value();
}
float CosmeticRandom::range(float a, float b) {
    return stream().range(a, b);
}
void CosmeticRandom::seed(uint64_t seed) {
    stream().reseed(seed);
}

} // namespace engine
