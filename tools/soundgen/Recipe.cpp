/*
 * Turns the text of a sound recipe into a SoundRecipe, or into one error message with the number
 * of the line that caused it. Each line loses its comment, is split into words and goes to a
 * directive handler, which fills the recipe step by step; lines between pattern and end are read
 * as lanes of cells instead. Order matters: the effect or music line comes first, instruments
 * precede the patterns that use them, and patterns precede the song, which copies their notes onto
 * one timeline. Small helpers report failure through empty optionals or a stored message, the
 * parser turns these into a thrown Fail, and its run method catches that, so parsing stops at the
 * first error.
 */
#include "tools/soundgen/Recipe.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <sstream>

namespace {

// Thrown to abandon parsing from any depth. It carries no line number, because run knows which
// line it was reading when it catches this.
struct Fail {
    std::string message;
};

// The words are views into the given line, not copies, so they last only as long as the recipe
// text. Carriage returns count as blanks, so text with CRLF line ends reads the same. A blank line
// gives an empty list.
std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        // i and j are equal here only when trailing blanks ran to the end of the line, which must
        // not yield an empty word.
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// The whole word must be a number: "12x", an empty string and a leading '+' are refused.
std::optional<double> toNumber(std::string_view s) {
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars also accepts "inf" and "nan". They are refused here because a NaN would pass the
    // callers' range checks, as every comparison with it is false.
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Same whole-word rule as toNumber; "4.0" fails because parsing stops at the dot, and a value too
// large for int fails through ec.
std::optional<int> toInt(std::string_view s) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

// Key=value pairs of a directive; a repeated or malformed pair is an error.
std::optional<std::map<std::string, std::string>> keyValues(const std::vector<std::string_view>& words,
                                                            size_t from, std::string& error) {
    // Words before from are the directive and its name, which the caller has already used.
    std::map<std::string, std::string> out;
    for (size_t i = from; i < words.size(); ++i) {
        // Only the first '=' splits the word, so a value may contain further ones. An empty key or
        // an empty value is an error.
        auto eq = words[i].find('=');
        if (eq == std::string_view::npos || eq == 0 || eq + 1 == words[i].size()) {
            error = "expected key=value, got '" + std::string(words[i]) + "'";
            return std::nullopt;
        }
        std::string key(words[i].substr(0, eq));
        if (!out.emplace(key, std::string(words[i].substr(eq + 1))).second) {
            error = "key '" + key + "' given twice";
            return std::nullopt;
        }
    }
    return out;
}

// Reads typed values out of a key=value map and reports keys nobody asked for.
class Fields {
public:
    // Takes over the map. Every reader below erases the key it has read, so what is left at the
    // end is what nobody asked for.
    explicit Fields(std::map<std::string, std::string> kv) : m_kv(std::move(kv)) {}

    // A missing key counts as success and leaves out as it was, so defaults survive and calls can
    // be chained with &&. Both limits are allowed values. A bad value stores the error and leaves
    // out unchanged.
    bool number(const char* key, double& out, double lo, double hi) {
        auto it = m_kv.find(key);
        if (it == m_kv.end()) return true;
        auto v = toNumber(it->second);
        if (!v || *v < lo || *v > hi) {
            std::ostringstream s;
            s << key << " must be a number from " << lo << " to " << hi << ", got '" << it->second << "'";
            return fail(s.str());
        }
        out = *v;
        m_kv.erase(it);
        return true;
    }

    // "a" or "a>b" (a sweep); b stays untouched when absent.
    bool range(const char* key, double& a, double& b, double lo, double hi) {
        auto it = m_kv.find(key);
        if (it == m_kv.end()) return true;
        std::string text = it->second;
        auto gt = text.find('>');
        // Without a '>' gt is npos, and substr then takes the whole text. For "800>200" va is 800
        // and vb is 200; "800>" fails because its second part is empty.
        auto va = toNumber(std::string_view(text).substr(0, gt));
        std::optional<double> vb;
        if (gt != std::string::npos) vb = toNumber(std::string_view(text).substr(gt + 1));
        if (!va || *va < lo || *va > hi || (gt != std::string::npos && (!vb || *vb < lo || *vb > hi))) {
            std::ostringstream s;
            s << key << " must be a number or a sweep a>b from " << lo << " to " << hi << ", got '" << text
              << "'";
            return fail(s.str());
        }
        // Both ends have been checked by now, so a bad second value never leaves a half-written
        // sweep.
        a = *va;
        if (vb) b = *vb;
        m_kv.erase(it);
        return true;
    }

    bool integer(const char* key, int& out, int lo, int hi) {
        auto it = m_kv.find(key);
        if (it == m_kv.end()) return true;
        auto v = toInt(it->second);
        if (!v || *v < lo || *v > hi) {
            std::ostringstream s;
            s << key << " must be a whole number from " << lo << " to " << hi << ", got '" << it->second
              << "'";
            return fail(s.str());
        }
        out = *v;
        m_kv.erase(it);
        return true;
    }

    // For values that need their own checking. The key is gone from the map even if the caller
    // then refuses the value.
    std::optional<std::string> take(const char* key) {
        auto it = m_kv.find(key);
        if (it == m_kv.end()) return std::nullopt;
        std::string v = it->second;
        m_kv.erase(it);
        return v;
    }

    // Keeps the first message and ignores later ones. It returns false so that a reader can report
    // and leave in one statement.
    bool fail(std::string message) {
        if (m_error.empty()) m_error = std::move(message);
        return false;
    }

    // The first error, or an unknown key if every known key was taken.
    std::string finish() {
        // The stored error goes first: after a failure, valid keys may still be unread, and naming
        // one of them as unknown would mislead. Among leftovers the alphabetically first is named,
        // because the map is sorted.
        if (!m_error.empty()) return m_error;
        if (!m_kv.empty()) return "unknown key '" + m_kv.begin()->first + "'";
        return {};
    }

private:
    std::map<std::string, std::string> m_kv;
    std::string m_error;
};

// Errors stay inside f, so callers may ignore the result as long as they call check before using
// the layer.
bool readLayer(Fields& f, SoundLayer& l, bool effect) {
    if (auto w = f.take("wave")) {
        static const std::map<std::string, SoundLayer::Wave> waves = {
            {"sine", SoundLayer::Wave::Sine},
            {"triangle", SoundLayer::Wave::Triangle},
            {"saw", SoundLayer::Wave::Saw},
            {"square", SoundLayer::Wave::Square},
            {"noise", SoundLayer::Wave::Noise}};
        auto it = waves.find(*w);
        if (it == waves.end())
            return f.fail("wave must be sine, triangle, saw, square or noise, got '" + *w + "'");
        l.wave = it->second;
    }
    auto note = f.take("note");
    // freq is taken only when note is present. Without a note it must stay in the map, since the
    // range call further down reads it.
    if (note && f.take("freq")) return f.fail("give note= or freq=, not both");
    if (auto n = note) {
        auto hz = noteFrequency(*n);
        if (!hz) return f.fail("note must be a note name such as A4 or F#3, got '" + *n + "'");
        // With note given, freq is known to be absent, so the range call below leaves this
        // frequency alone.
        l.freqStart = *hz;
    }
    if (auto t = f.take("filter")) {
        if (*t == "lp")
            l.filter = SoundLayer::Filter::LowPass;
        else if (*t == "hp")
            l.filter = SoundLayer::Filter::HighPass;
        else if (*t == "bp")
            l.filter = SoundLayer::Filter::BandPass;
        else
            return f.fail("filter must be lp, hp or bp, got '" + *t + "'");
    }
    // The chain stops at the first bad value, and keys not given keep the layer's defaults. freq
    // and cutoff are the two that accept a sweep a>b.
    bool ok = f.range("freq", l.freqStart, l.freqEnd, 10, 20000) && f.number("sweep", l.sweep, 0, 10) &&
              f.number("pitch", l.pitch, 0.0625, 16) && f.number("width", l.pulseWidth, 0.05, 0.95) &&
              f.integer("voices", l.voices, 1, 7) && f.number("detune", l.detune, 0, 100) &&
              f.number("vibrato", l.vibratoRate, 0, 20) && f.number("vibdepth", l.vibratoDepth, 0, 100) &&
              f.number("vibdelay", l.vibratoDelay, 0, 10) && f.number("fm", l.fmRatio, 0, 16) &&
              f.number("fmindex", l.fmIndex, 0, 20) && f.number("fmdecay", l.fmDecay, 0, 10) &&
              f.number("attack", l.attack, 0, 10) && f.number("decay", l.decay, 0, 10) &&
              f.number("sustain", l.sustain, 0, 1) && f.number("release", l.release, 0, 10) &&
              f.number("gate", l.gate, 0, 60) && f.range("cutoff", l.cutoffStart, l.cutoffEnd, 20, 20000) &&
              f.number("csweep", l.cutoffSweep, 0, 60) && f.number("q", l.q, 0.3, 20) &&
              f.number("drive", l.drive, 0, 10) && f.number("gain", l.gain, 0, 4) &&
              f.number("reverb", l.reverbSend, 0, 1) && f.number("delay", l.delaySend, 0, 1);
    // Only effect layers have a start time. On an instrument line the key is never read, so it is
    // reported as unknown.
    if (ok && effect) ok = f.number("start", l.start, 0, 5);
    return ok;
}

// Semitone offsets of a chord quality such as "maj7" or "m".
std::optional<std::vector<int>> chordIntervals(std::string_view q) {
    // Offsets count from the root; 14 is the ninth, two semitones above the octave. std::less<>
    // lets find take a string_view without building a string.
    static const std::map<std::string, std::vector<int>, std::less<>> chords = {
        {"maj", {0, 4, 7}},       {"m", {0, 3, 7}},          {"5", {0, 7}},
        {"7", {0, 4, 7, 10}},     {"maj7", {0, 4, 7, 11}},   {"m7", {0, 3, 7, 10}},
        {"sus2", {0, 2, 7}},      {"sus4", {0, 5, 7}},       {"dim", {0, 3, 6}},
        {"dim7", {0, 3, 6, 9}},   {"aug", {0, 4, 8}},        {"6", {0, 4, 7, 9}},
        {"m6", {0, 3, 7, 9}},     {"add9", {0, 4, 7, 14}},   {"madd9", {0, 3, 7, 14}},
        {"9", {0, 4, 7, 10, 14}}, {"m9", {0, 3, 7, 10, 14}}, {"maj9", {0, 4, 7, 11, 14}},
        {"m7b5", {0, 3, 6, 10}},  {"7sus4", {0, 5, 7, 10}},
    };
    auto it = chords.find(q);
    if (it == chords.end()) return std::nullopt;
    return it->second;
}

// One pattern cell: the frequencies it starts (empty for a rest), or a hold of what sounds.
struct Cell {
    enum class Kind {
        Rest,
        Hold,
        Play
    } kind = Kind::Rest;
    // In hertz, one entry for each note of a chord or of a '+' group.
    std::vector<double> freqs; // empty with Play = an unpitched hit
    double velocity = 1;
    // How long the cell lasts, which is also how far it moves the lane's write position.
    int steps = 1;
};

std::optional<Cell> parseCell(std::string_view tok, std::string& error) {
    Cell c;
    auto star = tok.rfind('*');
    if (star != std::string_view::npos) {
        auto n = toInt(tok.substr(star + 1));
        if (!n || *n < 1 || *n > 1024) {
            error = "bad repeat in '" + std::string(tok) + "'";
            return std::nullopt;
        }
        c.steps = *n;
        tok = tok.substr(0, star);
    }
    auto at = tok.find('@');
    if (at != std::string_view::npos) {
        auto v = toNumber(tok.substr(at + 1));
        if (!v || *v <= 0 || *v > 2) {
            error = "bad velocity in '" + std::string(tok) + "'";
            return std::nullopt;
        }
        c.velocity = *v;
        tok = tok.substr(0, at);
    }
    if (tok == ".") return c;
    if (tok == "-") {
        c.kind = Cell::Kind::Hold;
        return c;
    }
    c.kind = Cell::Kind::Play;
    if (tok == "x" || tok == "o" || tok == "g") {
        c.velocity *= tok == "x" ? 1.0 : tok == "o" ? 0.6 : 0.35;
        return c;
    }
    size_t pos = 0;
    // The <= lets an empty part reach noteFrequency and be refused. With < a trailing '+' as in
    // "C4+" would be accepted, and a bare "@0.5" would pass as an unpitched hit.
    while (pos <= tok.size()) {
        auto plus = tok.find('+', pos);
        std::string_view part =
            tok.substr(pos, plus == std::string_view::npos ? std::string_view::npos : plus - pos);
        auto colon = part.find(':');
        // The root is everything before ':', or the whole part when there is none, since colon is
        // then npos.
        auto root = noteFrequency(part.substr(0, colon));
        if (!root) {
            error = "'" + std::string(part) + "' is not a note, chord, rest (.), hold (-) or hit (x, o, g)";
            return std::nullopt;
        }
        if (colon == std::string_view::npos) {
            c.freqs.push_back(*root);
        } else {
            auto iv = chordIntervals(part.substr(colon + 1));
            if (!iv) {
                error = "unknown chord '" + std::string(part.substr(colon + 1)) + "'";
                return std::nullopt;
            }
            // Twelve semitones double the frequency. A4:m gives 440, about 523.3 and about 659.3
            // Hz.
            for (int s : *iv) c.freqs.push_back(*root * std::pow(2.0, s / 12.0));
        }
        if (plus == std::string_view::npos) break;
        pos = plus + 1;
    }
    return c;
}

// A pattern while it is being read: its notes per lane and each lane's write position.
struct PatternBuild {
    std::string name;
    int steps = 0;
    std::vector<SoundNote> notes;
    // Keyed by the full lane name, so "bass/1" and "bass/2" advance separately while playing the
    // same instrument. A later line with the same name goes on where the earlier one stopped.
    std::map<std::string, int> cursor;
    // Indexes rather than pointers, because notes may reallocate as it grows.
    std::map<std::string, std::vector<size_t>> sounding; // notes a hold extends, per lane
};

// Good for one run: the members build up over the text and the recipe is moved out at the end.
class Parser {
public:
    RecipeResult run(std::string_view text) {
        RecipeResult res;
        int lineNo = 0;
        size_t pos = 0;
        try {
            // The <= gives even an empty text one pass. A text ending in a newline has one last
            // empty line, which has no words and is skipped.
            while (pos <= text.size()) {
                auto nl = text.find('\n', pos);
                std::string_view line =
                    text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
                ++lineNo;
                // A comment starts with '#' at the start of a word (sharps such as F#4 are not comments).
                for (size_t h = line.find('#'); h != std::string_view::npos; h = line.find('#', h + 1)) {
                    // In "F#4 # lead" the first '#' follows a letter and is kept, while the second
                    // follows a blank and cuts the line.
                    if (h == 0 || line[h - 1] == ' ' || line[h - 1] == '\t') {
                        line = line.substr(0, h);
                        break;
                    }
                }
                auto words = splitWords(line);
                if (!words.empty()) directive(words);
                if (nl == std::string_view::npos) break;
                pos = nl + 1;
            }
            lineNo = 0;
            finish();
        } catch (const Fail& f) {
            // res.recipe is not set on this path, so a partly built recipe never gets out.
            res.error = {lineNo, f.message};
            return res;
        }
        res.recipe = std::move(m_r);
        return res;
    }

private:
    // Being noreturn, it can guard an optional: code after a failed check is never reached.
    [[noreturn]] static void fail(std::string message) { throw Fail{std::move(message)}; }

    Fields fields(const std::vector<std::string_view>& words, size_t from) {
        std::string err;
        auto kv = keyValues(words, from, err);
        if (!kv) fail(err);
        return Fields(std::move(*kv));
    }

    // Must follow the reads of every directive with keys. The readers only store their errors, and
    // unknown keys show up only once all known ones have been taken.
    static void check(Fields& f) {
        auto err = f.finish();
        if (!err.empty()) fail(err);
    }

    void directive(const std::vector<std::string_view>& w) {
        const std::string_view d = w[0];
        // Tested first, because inside a pattern every line except end is a lane, whatever its
        // first word is.
        if (m_pattern) {
            if (d == "end") {
                if (w.size() != 1) fail("end takes nothing");
                // Always inserts, since a repeated name was refused when the pattern was opened.
                // The key is copied from the name before the move, as a pair builds its first
                // member first.
                m_patterns.emplace(m_pattern->name, std::move(*m_pattern));
                m_pattern.reset();
            } else {
                lane(w);
            }
            return;
        }
        // The first line with words must name the kind, which decides the directives allowed
        // afterwards.
        if (!m_seenKind) {
            if ((d != "effect" && d != "music") || w.size() != 2)
                fail("a recipe starts with 'effect NAME' or 'music NAME'");
            m_r.kind = d == "effect" ? SoundRecipe::Kind::Effect : SoundRecipe::Kind::Music;
            m_r.name = std::string(w[1]);
            m_seenKind = true;
            return;
        }
        const bool music = m_r.kind == SoundRecipe::Kind::Music;
        if (d == "reverb") {
            Fields f = fields(w, 1);
            // The && chain is used only to stop at the first bad value; its result can be dropped
            // because check picks up the stored error.
            f.number("size", m_r.master.reverbSize, 0, 1) && f.number("damp", m_r.master.reverbDamp, 0, 1) &&
                f.number("wet", m_r.master.reverbWet, 0, 2);
            check(f);
        } else if (d == "delay") {
            Fields f = fields(w, 1);
            f.number("time", m_r.master.delayTime, 0.01, 4) &&
                f.number("feedback", m_r.master.delayFeedback, 0, 0.9) &&
                f.number("wet", m_r.master.delayWet, 0, 2) &&
                f.number("damp", m_r.master.delayDamp, 200, 20000);
            check(f);
        } else if (d == "master") {
            Fields f = fields(w, 1);
            double peak = 0, rms = 0;
            // The flags tell a level that was given from one that was not, so a master line with
            // only one of them leaves the other as it was.
            bool hasPeak = false, hasRms = false;
            if (auto v = f.take("peak")) {
                auto n = toNumber(*v);
                if (!n || *n > -0.1 || *n < -60) fail("peak must be a level in dB from -60 to -0.1");
                peak = *n;
                hasPeak = true;
            }
            if (auto v = f.take("rms")) {
                auto n = toNumber(*v);
                if (!n || *n > -3 || *n < -60) fail("rms must be a level in dB from -60 to -3");
                rms = *n;
                hasRms = true;
            }
            check(f);
            if (hasPeak) m_r.master.peakDb = peak;
            if (hasRms) m_r.master.rmsDb = rms;
        } else if (!music && d == "length") {
            Fields f = fields(w, 1);
            f.number("max", m_r.maxLength, 0.05, 10);
            check(f);
        } else if (!music && d == "layer") {
            SoundLayer l;
            Fields f = fields(w, 1);
            readLayer(f, l, true);
            check(f);
            m_r.layers.push_back(l);
        } else if (music && d == "tempo") {
            if (w.size() != 2 || !toNumber(w[1]) || *toNumber(w[1]) < 30 || *toNumber(w[1]) > 300)
                fail("tempo takes beats per minute from 30 to 300");
            if (m_songSet) fail("tempo must come before the song");
            // The check above guarantees a value of at least 30, so finish can divide by it.
            m_r.tempo = *toNumber(w[1]);
        } else if (music && d == "meter") {
            // A pattern's length in steps is fixed from the meter when it opens, so a later change
            // would leave its length and bar lines on different grids.
            if (!m_patterns.empty() || m_pattern) fail("meter must come before the patterns");
            Fields f = fields(w, 1);
            f.integer("beats", m_r.beatsPerBar, 1, 16) && f.integer("steps", m_r.stepsPerBeat, 1, 16);
            check(f);
        } else if (music && d == "instrument") {
            if (w.size() < 2) fail("instrument needs a name");
            std::string name(w[1]);
            // '/' separates the instrument from the lane suffix, so lane could never find a name
            // that contains one.
            if (name.find('/') != std::string::npos) fail("an instrument name cannot contain '/'");
            int idx = instrumentIndex(name);
            // A repeated name is not an error: each further line adds one layer to the same
            // instrument, and its hold, if given, replaces the earlier value for the whole
            // instrument.
            if (idx < 0) {
                m_r.instruments.push_back({name, {}, 0.9});
                idx = int(m_r.instruments.size()) - 1;
            }
            // This reference stays valid because nothing is added to instruments until the
            // directive is done.
            SoundInstrument& ins = m_r.instruments[size_t(idx)];
            Fields f = fields(w, 2);
            f.number("hold", ins.gateRatio, 0.05, 1);
            SoundLayer l;
            readLayer(f, l, false);
            check(f);
            ins.layers.push_back(l);
        } else if (music && d == "pattern") {
            if (w.size() < 2) fail("pattern needs a name");
            std::string name(w[1]);
            if (m_patterns.count(name)) fail("pattern '" + name + "' defined twice");
            Fields f = fields(w, 2);
            int bars = 1;
            f.integer("bars", bars, 1, 64);
            check(f);
            // Set only after the keys have passed; from here on directive sends lines to lane
            // until end.
            m_pattern = PatternBuild{};
            m_pattern->name = name;
            // With 2 bars of 4 beats and 4 steps per beat the pattern has 32 steps.
            m_pattern->steps = bars * m_r.beatsPerBar * m_r.stepsPerBeat;
        } else if (music && d == "song") {
            if (m_songSet) fail("only one song line");
            m_songSet = true;
            for (size_t i = 1; i < w.size(); ++i) song(w[i]);
            // Every pattern has at least one step, so zero means that no pattern was named.
            if (m_r.totalSteps == 0) fail("the song is empty");
        } else {
            fail("unknown directive '" + std::string(d) + "' in " + (music ? "a music" : "an effect") +
                 " recipe");
        }
    }

    int instrumentIndex(std::string_view name) const {
        for (size_t i = 0; i < m_r.instruments.size(); ++i)
            if (m_r.instruments[i].name == name) return int(i);
        return -1;
    }

    // A line inside a pattern: a lane name (instrument, optionally "/n") and its cells.
    void lane(const std::vector<std::string_view>& w) {
        std::string laneName(w[0]);
        int ins = instrumentIndex(std::string_view(laneName).substr(0, laneName.find('/')));
        if (ins < 0) {
            // An unknown lane that is really a directive most likely means a forgotten end, so the
            // message says that. An instrument with such a name has already been found above and
            // works normally.
            for (const char* d :
                 {"pattern", "song", "instrument", "tempo", "meter", "reverb", "delay", "master"})
                if (laneName == d)
                    fail("pattern '" + m_pattern->name + "' has no end before '" + laneName + "'");
            fail("unknown instrument '" + laneName + "' (define instruments before the patterns)");
        }
        PatternBuild& p = *m_pattern;
        // The first use of a lane creates its position at 0. Both references stay valid through
        // the loop, as map entries do not move.
        int& cur = p.cursor[laneName];
        auto& sounding = p.sounding[laneName];
        for (size_t i = 1; i < w.size(); ++i) {
            // A bar line takes no time and is only a check. With 16 steps to the bar, one at
            // position 18 is reported as step 2.
            if (w[i] == "|") {
                const int bar = m_r.beatsPerBar * m_r.stepsPerBeat;
                if (cur % bar != 0)
                    fail("bar line in lane '" + laneName + "' at step " + std::to_string(cur % bar) +
                         " of a bar of " + std::to_string(bar) + " steps");
                continue;
            }
            std::string err;
            auto cell = parseCell(w[i], err);
            if (!cell) fail(err);
            // A cell may end exactly at the pattern's end but not beyond it. A lane may stop
            // early; the rest of it simply has no notes.
            if (cur + cell->steps > p.steps)
                fail("lane '" + laneName + "' runs past the end of pattern '" + p.name + "' (" +
                     std::to_string(p.steps) + " steps)");
            switch (cell->kind) {
            case Cell::Kind::Rest: sounding.clear(); break;
            // Lengthens every note of the last chord: "A4*2 -*2" makes one note of 4 steps. After
            // a rest, or at the start of a lane, sounding is empty and the hold only moves the
            // position.
            case Cell::Kind::Hold:
                for (size_t n : sounding) p.notes[n].length += cell->steps;
                break;
            case Cell::Kind::Play:
                sounding.clear();
                // Frequency 0 stands for an unpitched hit, so that the loop below still creates
                // one note. finish looks for this value.
                if (cell->freqs.empty()) cell->freqs.push_back(0);
                for (double f : cell->freqs) {
                    sounding.push_back(p.notes.size());
                    p.notes.push_back({ins, cur, cell->steps, f, cell->velocity});
                }
                break;
            }
            cur += cell->steps;
        }
    }

    // Appends a pattern one or more times. For a 32-step pattern played twice from the start, a
    // note at step 4 lands at 4 and 36.
    void song(std::string_view tok) {
        int times = 1;
        auto star = tok.rfind('*');
        if (star != std::string_view::npos) {
            auto n = toInt(tok.substr(star + 1));
            if (!n || *n < 1 || *n > 64) fail("bad repeat in '" + std::string(tok) + "'");
            times = *n;
            tok = tok.substr(0, star);
        }
        auto it = m_patterns.find(std::string(tok));
        if (it == m_patterns.end()) fail("unknown pattern '" + std::string(tok) + "' in the song");
        for (int t = 0; t < times; ++t) {
            // Each note is copied, since the stored pattern keeps its own step numbers for later
            // uses.
            for (SoundNote n : it->second.notes) {
                n.step += m_r.totalSteps;
                m_r.notes.push_back(n);
            }
            m_r.totalSteps += it->second.steps;
        }
    }

    // Checks what no single line can show. It runs once, because the delay conversion below would
    // otherwise be applied twice.
    void finish() {
        if (!m_seenKind) fail("a recipe starts with 'effect NAME' or 'music NAME'");
        if (m_pattern) fail("pattern '" + m_pattern->name + "' has no end");
        if (m_r.kind == SoundRecipe::Kind::Effect) {
            if (m_r.layers.empty()) fail("an effect needs at least one layer");
            for (const SoundLayer& l : m_r.layers)
                if (l.freqStart <= 0 && l.wave != SoundLayer::Wave::Noise)
                    fail("every tonal effect layer needs freq= or note=");
        } else {
            if (!m_songSet) fail("a music recipe needs a song line");
            // Done here because tempo and delay lines may come in either order. Half a beat at
            // tempo 120 becomes 0.25 seconds. Effects keep the number as written.
            m_r.master.delayTime *= 60.0 / m_r.tempo; // beats to seconds
            for (const SoundInstrument& ins : m_r.instruments)
                for (const SoundLayer& l : ins.layers)
                    if (l.freqStart <= 0 && l.wave != SoundLayer::Wave::Noise) {
                        // m_r.notes holds only what the song plays, so an unpitched hit in a
                        // pattern the song leaves out is not reported.
                        for (const SoundNote& n : m_r.notes)
                            if (n.instrument == instrumentIndex(ins.name) && n.freq <= 0)
                                fail("instrument '" + ins.name + "' is tonal but is hit without a note");
                    }
        }
    }

    SoundRecipe m_r;
    bool m_seenKind = false;
    bool m_songSet = false;
    // Holds a value exactly while the lines between pattern and end are being read.
    std::optional<PatternBuild> m_pattern;
    std::map<std::string, PatternBuild> m_patterns;
};

} // namespace

// Reads a capital letter, an optional # or b, and an octave from 0 to 8. Octaves change at C: A4
// is number 69 and gives 440 Hz, while F#3 is 48 + 6 = 54 and gives about 185 Hz.
std::optional<double> noteFrequency(std::string_view name) {
    if (name.size() < 2) return std::nullopt;
    static const int base[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G from C
    char letter = name[0];
    if (letter < 'A' || letter > 'G') return std::nullopt;
    // May leave 0 to 11 after the accidental: Cb4 becomes 59, the same pitch as B3.
    int semi = base[letter - 'A'];
    size_t i = 1;
    if (name[i] == '#')
        semi += 1, ++i;
    else if (name[i] == 'b')
        semi -= 1, ++i;
    auto oct = toInt(name.substr(i));
    // Also refuses a name with no octave, such as "A#", where nothing is left to read.
    if (!oct || *oct < 0 || *oct > 8) return std::nullopt;
    int midi = (*oct + 1) * 12 + semi;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// A new Parser for each call, so nothing carries over from one recipe to the next.
RecipeResult parseRecipe(std::string_view text) {
    return Parser().run(text);
}
