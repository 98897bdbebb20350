/*
 * Keeps the gameplay stream, built with seed 0 on first use, and reseeds both it and the separate
 * cosmetic stream.
 */
#include "engine/core/Random.h"

namespace engine {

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

void CosmeticRandom::seed(uint64_t seed) {
    s_stream.reseed(seed);
}

} // namespace engine
