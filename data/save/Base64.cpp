#include "data/save/Base64.h"

#include <array>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kBad = 0xFF;

constexpr std::array<std::uint8_t, 256> makeDecodeTable() {
    std::array<std::uint8_t, 256> table{};
    for (auto& v : table) {
        v = kBad;
    }
    for (std::uint8_t i = 0; i < 64; ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = i;
    }
    return table;
}

constexpr auto kDecode = makeDecodeTable();

// Pairs of output characters for every 12-bit value, so the encoder writes two characters per lookup.
struct PairTable {
    std::array<char, 8192> chars{};
    constexpr PairTable() {
        for (int v = 0; v < 4096; ++v) {
            chars[2 * v] = kAlphabet[v >> 6];
            chars[2 * v + 1] = kAlphabet[v & 63];
        }
    }
};

constexpr PairTable kPairs;

} // namespace

void base64EncodeAppend(std::span<const std::uint8_t> bytes, std::string& out) {
    const std::size_t n = bytes.size();
    const std::size_t start = out.size();
    out.resize(start + (n + 2) / 3 * 4);
    char* dst = out.data() + start;
    const std::uint8_t* src = bytes.data();
    std::size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        const std::uint32_t v = (std::uint32_t{src[i]} << 16) | (std::uint32_t{src[i + 1]} << 8) | src[i + 2];
        const char* hi = &kPairs.chars[2 * (v >> 12)];
        const char* lo = &kPairs.chars[2 * (v & 0xFFF)];
        dst[0] = hi[0];
        dst[1] = hi[1];
        dst[2] = lo[0];
        dst[3] = lo[1];
        dst += 4;
    }
    const std::size_t rest = n - i;
    if (rest == 1) {
        const std::uint32_t v = std::uint32_t{src[i]} << 16;
        dst[0] = kAlphabet[v >> 18];
        dst[1] = kAlphabet[(v >> 12) & 63];
        dst[2] = '=';
        dst[3] = '=';
    } else if (rest == 2) {
        const std::uint32_t v = (std::uint32_t{src[i]} << 16) | (std::uint32_t{src[i + 1]} << 8);
        dst[0] = kAlphabet[v >> 18];
        dst[1] = kAlphabet[(v >> 12) & 63];
        dst[2] = kAlphabet[(v >> 6) & 63];
        dst[3] = '=';
    }
}

void base64Encode(std::span<const std::uint8_t> bytes, std::string& out) {
    out.clear();
    base64EncodeAppend(bytes, out);
}

std::string base64Encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    base64Encode(bytes, out);
    return out;
}

bool base64Decode(std::string_view text, std::vector<std::uint8_t>& out) {
    out.clear();
    const std::size_t n = text.size();
    if (n % 4 != 0) {
        return false;
    }
    if (n == 0) {
        return true;
    }
    std::size_t pad = 0;
    if (text[n - 1] == '=') {
        pad = text[n - 2] == '=' ? 2 : 1;
    }
    out.resize(n / 4 * 3 - pad);
    std::uint8_t* dst = out.data();
    const auto* src = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t full = pad == 0 ? n : n - 4;
    std::uint32_t bad = 0;
    for (std::size_t i = 0; i < full; i += 4) {
        const std::uint32_t a = kDecode[src[i]];
        const std::uint32_t b = kDecode[src[i + 1]];
        const std::uint32_t c = kDecode[src[i + 2]];
        const std::uint32_t d = kDecode[src[i + 3]];
        bad |= a | b | c | d;
        const std::uint32_t v = (a << 18) | (b << 12) | (c << 6) | d;
        dst[0] = static_cast<std::uint8_t>(v >> 16);
        dst[1] = static_cast<std::uint8_t>(v >> 8);
        dst[2] = static_cast<std::uint8_t>(v);
        dst += 3;
    }
    // Every valid symbol is below 64, so a single high bit anywhere means a character outside the alphabet.
    if (bad & 0xC0) {
        out.clear();
        return false;
    }
    if (pad > 0) {
        const std::uint32_t a = kDecode[src[n - 4]];
        const std::uint32_t b = kDecode[src[n - 3]];
        const std::uint32_t c = pad == 2 ? 0 : kDecode[src[n - 2]];
        // The unused low bits of the last symbol must be zero, so every byte string has one text.
        const bool stray = pad == 2 ? (b & 0x0F) != 0 : (c & 0x03) != 0;
        if (((a | b | c) & 0xC0) || stray) {
            out.clear();
            return false;
        }
        const std::uint32_t v = (a << 18) | (b << 12) | (c << 6);
        dst[0] = static_cast<std::uint8_t>(v >> 16);
        if (pad == 1) {
            dst[1] = static_cast<std::uint8_t>(v >> 8);
        }
    }
    return true;
}
