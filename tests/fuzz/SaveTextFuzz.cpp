// Fuzz target of the saved record text: Base64 and the stream reader. The first byte picks the entry:
// even for a Base64 text, odd for raw stream bytes. Whatever decodes must re-encode and decode to the
// same record, and a Base64 text that decodes must be the one text of its bytes.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/save/Base64.h"
#include "data/save/NrbfCodec.h"
#include "data/save/SaveText.h"

namespace {

void checkRoundTrip(const GameData& record) {
    const std::string text = encodeSaveText(record);
    GameData back;
    if (!decodeSaveText(text, back)) std::abort();
    if (encodeSaveText(back) != text) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    GameData record;
    if ((data[0] & 1) == 0) {
        const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
        std::vector<std::uint8_t> bytes;
        if (base64Decode(text, bytes) && base64Encode(bytes) != text) std::abort();
        if (decodeSaveText(text, record)) checkRoundTrip(record);
    } else if (nrbfDecode(gameDataStreamLayout(), rest, &record)) {
        checkRoundTrip(record);
    }
    return 0;
}
