#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/GameData.h"
#include "engine/core/Math.h"
#include "engine/render/Color.h"

// An in-memory byte stream with a read position.
struct MemoryStream {
    std::vector<std::uint8_t> bytes;
    std::size_t position = 0;
};

// Small helpers shared by the whole game.
class Util {
public:
    // Channels given as 0..255; alpha 1 when not given.
    static engine::Color getCalculatedColor(float r, float g, float b);
    static engine::Color getCalculatedColor(float r, float g, float b, float a);
    // The rich-text colour tag around str ("#ffff00ff" style colours).
    static std::string GetColorText(std::string_view str, std::string_view color);
    // Distance in x and y only.
    static float get2dDistance(engine::Vec3 a, engine::Vec3 b);
    // The rotation about the screen axis that turns "up" from posStart towards posEnd.
    static engine::Quat GetRotFromVectors(engine::Vec2 posStart, engine::Vec2 posEnd);
    // The player record as a binary object stream, positioned at its end.
    static MemoryStream SerializeToStream(const GameData& record);
    // Rewinds the stream and reads one record; nullopt when the bytes are not a record.
    static std::optional<GameData> DeserializeFromStream(MemoryStream& stream);
};
