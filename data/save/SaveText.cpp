/*
 * Converts a player record to its saved text and back. Encoding writes the binary stream into a
 * per-thread buffer and appends its Base64 to a constant opening; decoding takes a shorter path
 * when the text begins with that opening and the general decoder otherwise. The layout and the
 * opening are built on first use and shared from then on.
 */
#include "data/save/SaveText.h"

#include <vector>

#include "data/GameDataLayout.h"
#include "data/save/Base64.h"

namespace {

NrbfLayout buildLayout() {
    const auto fields = gameDataLayout();
    // A field has the same offset in every GameData object, so one sample serves to measure them
    // all.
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
    // The next encode or decode on the same thread overwrites this buffer, so its bytes must not
    // be kept across calls.
    thread_local std::vector<std::uint8_t> bytes;
    return bytes;
}

// Our writer's stream always starts with the layout's prefix, so the Base64 of its whole 3-byte groups is
// fixed: encoding copies it, and decoding a text that starts with it skips decoding and checking it.
struct PrefixText {
    std::size_t bytes = 0;
    std::string text;
};

const PrefixText& prefixText() {
    static const PrefixText fixed = [] {
        const auto prefix = gameDataStreamLayout().prefix();
        PrefixText p;
        // Base64 turns 3 bytes into 4 characters, so only whole groups are independent of what
        // follows. A 100-byte prefix would give 99 bytes and 132 fixed characters; the last byte
        // is encoded with the rest of the stream.
        p.bytes = prefix.size() - prefix.size() % 3;
        base64Encode(prefix.first(p.bytes), p.text);
        return p;
    }();
    return fixed;
}

} // namespace

const NrbfLayout& gameDataStreamLayout() {
    static const NrbfLayout layout = buildLayout();
    return layout;
}

void encodeSaveText(const GameData& record, std::string& out) {
    auto& bytes = scratchBytes();
    nrbfEncode(gameDataStreamLayout(), &record, bytes);
    const PrefixText& fixed = prefixText();
    out.assign(fixed.text);
    // Starting on a 3-byte boundary makes the joined text equal to encoding the whole stream at
    // once.
    base64EncodeAppend(std::span<const std::uint8_t>(bytes).subspan(fixed.bytes), out);
}

std::string encodeSaveText(const GameData& record) {
    std::string out;
    encodeSaveText(record, out);
    return out;
}

bool decodeSaveText(std::string_view text, GameData& out, std::string* why) {
    auto& bytes = scratchBytes();
    const PrefixText& fixed = prefixText();
    const bool ours = text.starts_with(fixed.text);
    // For a text with our opening, bytes then holds the stream from offset fixed.bytes onwards,
    // which is why that offset goes to nrbfDecodeAfterPrefix.
    if (!base64Decode(ours ? text.substr(fixed.text.size()) : text, bytes)) {
        if (why) *why = "the text is not Base64";
        return false;
    }
    // Filled locally and moved to out only on success, since a stream may fail after some fields
    // have been read.
    GameData decoded;
    NrbfError error;
    NrbfError* report = why ? &error : nullptr;
    const bool ok = ours ? nrbfDecodeAfterPrefix(gameDataStreamLayout(), fixed.bytes, bytes, &decoded, report)
                         : nrbfDecode(gameDataStreamLayout(), bytes, &decoded, report);
    if (!ok) {
        if (why) *why = error.what + " (byte " + std::to_string(error.at) + ")";
        return false;
    }
    out = std::move(decoded);
    return true;
}
