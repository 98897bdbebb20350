/*
 * Stateless conversions: colours from 0..255 channels, rich-text tags, distance and rotation in
 * the plane, and the player record to and from bytes. Both stream functions use the same layout,
 * which is what lets one read what the other wrote.
 */
#include "core/Util.h"

#include <cmath>

#include "data/save/SaveText.h"

engine::Color Util::getCalculatedColor(float r, float g, float b) {
    return getCalculatedColor(r, g, b, 255.0f);
}

engine::Color Util::getCalculatedColor(float r, float g, float b, float a) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

std::string Util::GetColorText(std::string_view str, std::string_view color) {
    return "<color='" + std::string(color) + "'>" + std::string(str) + "</color>";
}

float Util::get2dDistance(engine::Vec3 a, engine::Vec3 b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

engine::Quat Util::GetRotFromVectors(engine::Vec2 posStart, engine::Vec2 posEnd) {
    // x goes before y, so the angle is measured from up, and the minus makes a turn to the right
    // negative: from (0,0) to (1,0) gives -90 degrees.
    const float angle = -std::atan2(posEnd.x - posStart.x, posEnd.y - posStart.y) * engine::kRadToDeg;
    return engine::Quat::fromEuler({0, 0, angle});
}

MemoryStream Util::SerializeToStream(const GameData& record) {
    MemoryStream stream;
    nrbfEncode(gameDataStreamLayout(), &record, stream.bytes);
    stream.position = stream.bytes.size();
    return stream;
}

std::optional<GameData> Util::DeserializeFromStream(MemoryStream& stream) {
    stream.position = 0;
    // Decoding into a scratch record means a failed decode never hands out half-read data.
    GameData scratch;
    if (!nrbfDecode(gameDataStreamLayout(), stream.bytes, &scratch)) return std::nullopt;
    stream.position = stream.bytes.size();
    return scratch;
}
