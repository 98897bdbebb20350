#pragma once

#include <cstdint>
#include <string_view>

// What the kill-test child tells its parent through its standard output, one fixed-size message each.
struct SimKillReport {
    // 'L': the stored record loaded and equals what was stored; 'X': it did not (the child stops);
    // 'S': the store now holds a new record, with its hash and save time.
    char kind = 0;
    std::uint64_t hash = 0;
    std::int64_t saveTime = 0;
};

// FNV-1a over the record's text.
inline std::uint64_t recordHash(std::string_view text) {
    std::uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ULL;
    return h;
}
