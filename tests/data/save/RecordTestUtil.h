#pragma once

#include <cstring>
#include <string>

#include "data/GameData.h"
#include "data/GameDataLayout.h"

// Bit-exact comparison of two records over the saved layout (so -0.0 differs from 0.0 and NaNs compare
// by their bits); names the first field that differs.
inline std::string firstDifference(const GameData& a, const GameData& b) {
    const auto fields = gameDataLayout();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const void* pa = fieldAddress(a, i);
        const void* pb = fieldAddress(b, i);
        bool same = true;
        switch (fields[i].type) {
        case FieldType::Int32:
        case FieldType::Single: same = std::memcmp(pa, pb, 4) == 0; break;
        case FieldType::Int64:
        case FieldType::Double: same = std::memcmp(pa, pb, 8) == 0; break;
        case FieldType::String:
            same = *static_cast<const std::string*>(pa) == *static_cast<const std::string*>(pb);
            break;
        }
        if (!same) return std::string(fields[i].name);
    }
    return {};
}

// Fills every field with a value derived from seed, different from field to field.
inline void fillRecord(GameData& record, std::uint32_t seed) {
    const auto fields = gameDataLayout();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        void* p = fieldAddress(record, i);
        const std::uint32_t v = seed * 2654435761u + static_cast<std::uint32_t>(i) * 40503u;
        switch (fields[i].type) {
        case FieldType::Int32: *static_cast<std::int32_t*>(p) = static_cast<std::int32_t>(v); break;
        case FieldType::Int64: *static_cast<std::int64_t*>(p) = (std::int64_t{v} << 31) ^ seed; break;
        case FieldType::Single: *static_cast<float*>(p) = static_cast<float>(v % 100000) / 7.0f; break;
        case FieldType::Double: *static_cast<double*>(p) = static_cast<double>(v) / 3.0; break;
        case FieldType::String: *static_cast<std::string*>(p) = "s" + std::to_string(v % 1000); break;
        }
    }
}
