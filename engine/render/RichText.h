#pragma once
#include "engine/render/Color.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Decodes UTF-8; malformed bytes become U+FFFD.
std::u32string decodeUtf8(std::string_view text);
std::string encodeUtf8(std::u32string_view text);

// A stretch of label text with one tag colour (nullopt: the label's own colour).
struct TextRun {
    std::u32string text;
    std::optional<Color> color;
    bool operator==(const TextRun&) const = default;
};

// Splits label text at colour tags of the form <color='#rrggbb'> or <color='#rrggbbaa'> ... </color>
// (tags nest). Text that is not a well-formed tag is kept as it stands; an unclosed tag colours to the end.
std::vector<TextRun> parseRichText(std::string_view text);

} // namespace engine
