#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "data/GameData.h"

// The saved layout of GameData, for the code that writes and reads the record: every field in saved
// order with its saved name and type. Derived from the field table in GameDataFields.h.

enum class FieldType : std::uint8_t {
    Int32,
    Int64,
    Single,
    Double,
    String
};

struct FieldDesc {
    std::string_view name;
    FieldType type;
};

// Number of saved fields.
inline constexpr std::size_t kGameDataFieldCount = 1198;

// All fields in saved order. The names stay valid for the life of the program.
std::span<const FieldDesc> gameDataLayout();

// Address of field `index` of `record`: an int32_t, int64_t, float, double or std::string as the
// field's type says; nullptr when index is not below kGameDataFieldCount.
void* fieldAddress(GameData& record, std::size_t index);
const void* fieldAddress(const GameData& record, std::size_t index);
