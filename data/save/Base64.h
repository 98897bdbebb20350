#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Standard Base64 (A-Z a-z 0-9 + /, "=" padding, no line breaks), as the saved record text uses it.
// The decoder is strict: any other character, a bad length, misplaced padding or stray bits in the
// last group make the whole text invalid.
void base64Encode(std::span<const std::uint8_t> bytes, std::string& out);
void base64EncodeAppend(std::span<const std::uint8_t> bytes, std::string& out);
std::string base64Encode(std::span<const std::uint8_t> bytes);

// Decodes text into out (replacing its contents); false when text is not canonical Base64.
bool base64Decode(std::string_view text, std::vector<std::uint8_t>& out);
