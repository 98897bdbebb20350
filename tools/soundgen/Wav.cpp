/*
 * Converts between float samples and 16-bit PCM WAV images held in memory, and stores byte strings
 * on disk. Numbers are packed and unpacked byte by byte in little-endian order, so the host's byte
 * order does not matter. The encoder writes one fixed mono layout, while the decoder walks the
 * chunks, accepts several channels and returns at the first data chunk. Failures are reported
 * through an error string rather than thrown by this code's own checks.
 */
#include "tools/soundgen/Wav.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

void put16(std::string& s, uint16_t v) {
    s.push_back(char(v & 0xff));
    s.push_back(char(v >> 8));
}

void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xff));
}

// Going through uint8_t stops a signed char from spreading its sign into the higher bytes. The
// caller must make sure that four bytes exist at this offset.
uint32_t get32(std::string_view b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

uint16_t get16(std::string_view b, size_t at) {
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

} // namespace

std::string encodeWav(const std::vector<float>& samples, int sampleRate) {
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::string s;
    s.reserve(44 + dataBytes);
    s += "RIFF";
    // The size field leaves out its own first 8 bytes: 100 samples give 200 data bytes, 236 here
    // and a 244-byte file.
    put32(s, 36 + dataBytes);
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, 1); // PCM
    put16(s, 1); // mono
    put32(s, uint32_t(sampleRate));
    put32(s, uint32_t(sampleRate) * 2);
    put16(s, 2);
    put16(s, 16);
    s += "data";
    put32(s, dataBytes);
    for (float v : samples) {
        long q = std::lround(double(v) * 32767.0);
        // Without the clamp, a sample slightly above full scale would wrap to a large negative
        // value.
        if (q > 32767) q = 32767;
        if (q < -32768) q = -32768;
        put16(s, uint16_t(int16_t(q)));
    }
    return s;
}

std::optional<WavData> decodeWav(std::string_view b, std::string& error) {
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") {
        error = "not a RIFF WAVE file";
        return std::nullopt;
    }
    // An exact match rejects both cut-off files and files with extra bytes at the end.
    if (get32(b, 4) + 8 != b.size()) {
        error = "RIFF size does not match the file size";
        return std::nullopt;
    }
    WavData w;
    bool haveFmt = false;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        std::string_view id = b.substr(at, 4);
        uint32_t len = get32(b, at + 4);
        // Subtracting from the size, which the loop condition keeps from going below zero, avoids
        // an overflow in at + 8 + len.
        if (len > b.size() - at - 8) {
            error = "chunk '" + std::string(id) + "' runs past the end of the file";
            return std::nullopt;
        }
        std::string_view body = b.substr(at + 8, len);
        if (id == "fmt ") {
            if (len < 16 || get16(body, 0) != 1) {
                error = "format is not plain PCM";
                return std::nullopt;
            }
            w.channels = get16(body, 2);
            w.sampleRate = int(get32(body, 4));
            w.bitsPerSample = get16(body, 14);
            // The derived fields must agree: 44100 Hz stereo needs 4 bytes per frame and 176400
            // bytes per second.
            if (w.channels < 1 || w.bitsPerSample != 16 || get16(body, 12) != 2 * w.channels ||
                get32(body, 8) != uint32_t(w.sampleRate) * 2 * uint32_t(w.channels)) {
                error = "only consistent 16-bit PCM is supported";
                return std::nullopt;
            }
            haveFmt = true;
        } else if (id == "data") {
            // The frame check below needs the channel count, which is known to be at least 1 only
            // after the format chunk.
            if (!haveFmt) {
                error = "data chunk before the format chunk";
                return std::nullopt;
            }
            if (len % (2 * uint32_t(w.channels)) != 0) {
                error = "data length is not a whole number of frames";
                return std::nullopt;
            }
            w.samples.resize(len / 2);
            // Dividing by 32768 keeps results below 1, so an encoded 1.0 (stored as 32767) reads
            // back as about 0.99997.
            for (size_t i = 0; i < w.samples.size(); ++i)
                w.samples[i] = float(int16_t(get16(body, 2 * i))) / 32768.0f;
            return w;
        }
        // Chunks are padded to an even length: a 5-byte body moves on by 14 bytes.
        at += 8 + len + (len & 1);
    }
    error = haveFmt ? "no data chunk" : "no format chunk";
    return std::nullopt;
}

bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string& error) {
    std::error_code ec;
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    // Kept beside the target, so the rename stays within one directory.
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        out.close();
        // One check after closing covers failures to open, write and flush, including a parent
        // directory that could not be created.
        if (!out) {
            error = "cannot write " + tmp + ": " + std::strerror(errno);
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        // The message is built first because remove() overwrites ec.
        error = "cannot rename " + tmp + " to " + path + ": " + ec.message();
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}
