/*
 * Turns label text into runs of code points with one tag colour each, and converts between UTF-8
 * and code points. parseRichText scans bytes, gathers plain text and decodes it through decodeUtf8
 * when a tag or the end is reached. Tags are plain ASCII, so cutting at them does not split a
 * valid multi-byte character.
 */
#include "engine/render/RichText.h"

namespace engine {

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The top bits of the lead byte give the length; a stray continuation byte gives 0.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + size_t(len) > s.size()) {
            out.push_back(0xfffd);
            ++i;
            continue;
        }
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1f) : len == 3 ? (c & 0x0f) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((cc >> 6) != 2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3f);
        }
        static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        // Rejects overlong forms, such as C0 80 for U+0000, values past U+10FFFF and surrogates.
        // Just one byte is skipped, so decoding can pick up again at the next lead byte.
        if (!ok || cp < kMin[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
            out.push_back(0xfffd);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(len);
    }
    return out;
}

std::string encodeUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t cp : text) {
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xc0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3f)));
        } else if (cp < 0x10000) {
            // U+20AC, for example, becomes E2 82 AC.
            out.push_back(char(0xe0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3f)));
            out.push_back(char(0x80 | (cp & 0x3f)));
        } else {
            out.push_back(char(0xf0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3f)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3f)));
            out.push_back(char(0x80 | (cp & 0x3f)));
        }
    }
    return out;
}

std::vector<TextRun> parseRichText(std::string_view text) {
    std::vector<TextRun> runs;
    std::vector<Color> stack;
    std::string pending;
    auto flush = [&] {
        if (pending.empty()) return;
        std::optional<Color> color;
        if (!stack.empty()) color = stack.back();
        // Neighbouring runs of one colour are joined, so an empty tag pair between a and b still
        // gives the single run ab.
        if (!runs.empty() && runs.back().color == color) {
            runs.back().text += decodeUtf8(pending);
        } else {
            runs.push_back({decodeUtf8(pending), color});
        }
        pending.clear();
    };
    constexpr std::string_view open = "<color='";
    constexpr std::string_view close = "</color>";
    size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, open.size(), open) == 0) {
            size_t end = text.find("'>", i + open.size());
            if (end != std::string_view::npos) {
                if (auto c = parseHexColor(text.substr(i + open.size(), end - i - open.size()))) {
                    // Pending text must be flushed before the stack changes, or it would take the
                    // new colour.
                    flush();
                    stack.push_back(*c);
                    i = end + 2;
                    continue;
                }
            }
        } else if (!stack.empty() && text.compare(i, close.size(), close) == 0) {
            flush();
            stack.pop_back();
            i += close.size();
            continue;
        }
        // Bytes that start no usable tag, including a closing tag with none open, pass through as
        // text.
        pending.push_back(text[i]);
        ++i;
    }
    flush();
    return runs;
}

} // namespace engine
