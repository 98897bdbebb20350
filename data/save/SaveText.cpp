#include "data/save/SaveText.h"

#include <vector>

#include "data/GameDataLayout.h"
#include "data/save/Base64.h"

namespace {

NrbfLayout buildLayout() {
    const auto fields = gameDataLayout();
    const GameData sample;
    const auto* base = reinterpret_cast<const char*>(&sample);
    std::vector<std::size_t> offsets;
    offsets.reserve(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        offsets.push_back(static_cast<std::size_t>(static_cast<const char*>(fieldAddress(sample, i)) - base));
    }
    return NrbfLayout(kSaveClassName, kSaveLibraryName, fields, std::move(offsets));
}

// Scratch buffers reused across calls on the game thread (and per thread elsewhere).
std::vector<std::uint8_t>& scratchBytes() {
    thread_local std::vector<std::uint8_t> bytes;
    return bytes;
}

} // namespace

const NrbfLayout& gameDataStreamLayout() {
    static const NrbfLayout layout = buildLayout();
    return layout;
}

void encodeSaveText(const GameData& record, std::string& out) {
    auto& bytes = scratchBytes();
    nrbfEncode(gameDataStreamLayout(), &record, bytes);
    base64Encode(bytes, out);
}

std::string encodeSaveText(const GameData& record) {
    std::string out;
    encodeSaveText(record, out);
    return out;
}

bool decodeSaveText(std::string_view text, GameData& out, std::string* why) {
    auto& bytes = scratchBytes();
    if (!base64Decode(text, bytes)) {
        if (why) *why = "the text is not Base64";
        return false;
    }
    GameData decoded;
    NrbfError error;
    if (!nrbfDecode(gameDataStreamLayout(), bytes, &decoded, why ? &error : nullptr)) {
        if (why) *why = error.what + " (byte " + std::to_string(error.at) + ")";
        return false;
    }
    out = std::move(decoded);
    return true;
}
