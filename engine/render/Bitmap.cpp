/*
 * Copies pixels between pictures, and writes and reads PNG data without a compression library.
 * encodePng emits the signature and the IHDR, IDAT and IEND chunks, with the scanlines in zlib
 * blocks that hold the bytes uncompressed; writePng puts that result in a file. decodeStoredPng
 * undoes the same layout, checking chunk CRCs and sizes before it copies pixels. It is no general
 * PNG reader: compressed blocks and row filters other than 0 make it return false.
 */
#include "engine/render/Bitmap.h"

#include "engine/core/Log.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace engine {

void Bitmap::blit(const Bitmap& src, int x, int y) {
    for (int sy = 0; sy < src.height; ++sy) {
        int dy = y + sy;
        // Clipping is per pixel, so negative positions work: with x = -2 the first two source
        // columns are dropped. Pixels are replaced, alpha included, not blended.
        if (dy < 0 || dy >= height) continue;
        for (int sx = 0; sx < src.width; ++sx) {
            int dx = x + sx;
            if (dx < 0 || dx >= width) continue;
            at(dx, dy) = src.at(sx, sy);
        }
    }
}

namespace {

const std::array<uint32_t, 256>& crcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// Returns the running value without the final inversion, so callers XOR it with 0xffffffff before
// storing or comparing.
uint32_t crc32(const uint8_t* data, size_t n, uint32_t crc = 0xffffffffu) {
    const auto& t = crcTable();
    for (size_t i = 0; i < n; ++i) crc = t[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
    return crc;
}

// PNG integers are big-endian: 0x01020304 is written as 01 02 03 04.
void putU32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

uint32_t getU32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The length counts the body alone, while the CRC covers type and body, so start is taken after
// the length is written. An empty body still makes a 12-byte chunk.
void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
    putU32(out, uint32_t(body.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    putU32(out, crc32(out.data() + start, out.size() - start) ^ 0xffffffffu);
}

const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

} // namespace

std::vector<uint8_t> encodePng(const Bitmap& image) {
    std::vector<uint8_t> out(kSignature, kSignature + 8);
    std::vector<uint8_t> ihdr;
    putU32(ihdr, uint32_t(image.width));
    putU32(ihdr, uint32_t(image.height));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA, no interlace
    putChunk(out, "IHDR", ihdr);

    // Raw scanlines, each with filter byte 0.
    const size_t rowBytes = size_t(image.width) * 4 + 1;
    std::vector<uint8_t> raw(rowBytes * size_t(image.height));
    for (int y = 0; y < image.height; ++y) {
        uint8_t* row = raw.data() + rowBytes * size_t(y);
        row[0] = 0;
        std::memcpy(row + 1, image.pixels.data() + size_t(y) * size_t(image.width), size_t(image.width) * 4);
    }
    // zlib stream of stored blocks with an Adler-32 trailer.
    std::vector<uint8_t> z = {0x78, 0x01};
    z.reserve(raw.size() + raw.size() / 65535 * 5 + 16);
    size_t pos = 0;
    // A stored block holds at most 65535 bytes. A 100 x 200 picture has 401-byte rows and 80200
    // raw bytes, giving blocks of 65535 and 14665, the second marked last. do-while writes a final
    // block even when there are no rows.
    do {
        size_t n = std::min<size_t>(65535, raw.size() - pos);
        bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        // Block lengths are little-endian, unlike the chunk fields, and are followed by their
        // one's complement.
        z.push_back(uint8_t(n));
        z.push_back(uint8_t(n >> 8));
        z.push_back(uint8_t(~n));
        z.push_back(uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + long(pos), raw.begin() + long(pos + n));
        pos += n;
    } while (pos < raw.size());
    // The Adler-32 covers the raw scanlines, filter bytes included, not the block headers around
    // them.
    uint32_t s1 = 1, s2 = 0;
    for (uint8_t b : raw) {
        s1 = (s1 + b) % 65521;
        s2 = (s2 + s1) % 65521;
    }
    putU32(z, s2 << 16 | s1);
    putChunk(out, "IDAT", z);
    putChunk(out, "IEND", {});
    return out;
}

bool writePng(const Bitmap& image, const std::string& path) {
    std::vector<uint8_t> data = encodePng(image);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        logError("cannot write picture " + path);
        return false;
    }
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // fclose flushes buffered data and can fail even if fwrite did not. It stands first in the
    // expression so that the file is closed after a short write too.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) logError("cannot write picture " + path);
    return ok;
}

bool decodeStoredPng(const std::vector<uint8_t>& data, Bitmap& out) {
    if (data.size() < 8 || std::memcmp(data.data(), kSignature, 8) != 0) return false;
    size_t pos = 8;
    std::vector<uint8_t> z;
    int w = 0, h = 0;
    while (pos + 12 <= data.size()) {
        uint32_t len = getU32(&data[pos]);
        // The loop condition leaves at least 12 bytes for length, type and CRC, so this
        // subtraction cannot wrap. Passing the check keeps body and CRC inside the data.
        if (len > data.size() - pos - 12) return false;
        const uint8_t* type = &data[pos + 4];
        const uint8_t* body = &data[pos + 8];
        if (crc32(type, len + 4) != (getU32(body + len) ^ 0xffffffffu)) return false;
        if (std::memcmp(type, "IHDR", 4) == 0 && len == 13) {
            w = int(getU32(body));
            h = int(getU32(body + 4));
            if (body[8] != 8 || body[9] != 6 || w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // Image data may be split over several IDAT chunks, so their bodies are joined before
            // the zlib stream is read.
            z.insert(z.end(), body, body + len);
        }
        pos += 12 + len;
    }
    if (w == 0 || z.size() < 2) return false;
    std::vector<uint8_t> raw;
    size_t zp = 2;
    for (;;) {
        if (zp + 5 > z.size()) return false;
        bool last = z[zp] & 1;
        // The bits above the last-block flag hold the block type, and encodePng leaves them zero.
        if ((z[zp] >> 1) != 0) return false; // only stored blocks
        size_t n = size_t(z[zp + 1]) | size_t(z[zp + 2]) << 8;
        zp += 5;
        if (zp + n > z.size()) return false;
        raw.insert(raw.end(), z.begin() + long(zp), z.begin() + long(zp + n));
        zp += n;
        if (last) break;
    }
    const size_t rowBytes = size_t(w) * 4 + 1;
    // An exact size match is required before out is replaced, which keeps the row copies below in
    // bounds. A nonzero filter byte found later returns false with out already overwritten.
    if (raw.size() != rowBytes * size_t(h)) return false;
    out = Bitmap(w, h);
    for (int y = 0; y < h; ++y) {
        if (raw[rowBytes * size_t(y)] != 0) return false;
        std::memcpy(out.pixels.data() + size_t(y) * size_t(w), raw.data() + rowBytes * size_t(y) + 1,
                    size_t(w) * 4);
    }
    return true;
}

} // namespace engine
