/*
 * Turns a parsed recipe into finished mono samples, and separately measures the levels of any
 * sample buffer. Each layer is generated sample by sample and added into three equally long buses:
 * dry, reverb send and delay send. The mix-down runs the echo first, then the room, then a
 * high-pass, and the result is cut or folded to its final length before the gain is chosen, so
 * levels are measured on what is really kept. Seeds count up from 1 in recipe order, which makes
 * renders repeatable but also means that reordering layers or notes changes their noise and unison
 * phases.
 */
#include "tools/soundgen/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double PI = std::numbers::pi;
constexpr double SR = SOUND_SAMPLE_RATE;

// Small deterministic noise source, so the same recipe always renders the same file.
class Noise {
public:
    // A xorshift state of zero would stay zero forever, so the added constant gives even seed 0 a
    // usable start.
    explicit Noise(uint64_t seed) : m_s(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    double next() {
        m_s ^= m_s << 13;
        m_s ^= m_s >> 7;
        m_s ^= m_s << 17;
        // The top 53 bits divided by 2^52 give [0, 2), so the result lies in [-1, 1).
        return double(m_s >> 11) / double(1ull << 52) - 1.0;
    }

private:
    uint64_t m_s;
};

// Band-limiting correction at an oscillator's discontinuity (phase t in [0, 1), step dt).
double polyBlep(double t, double dt) {
    // Spreads a jump over the sample on either side of it. For a saw, the value just before the
    // wrap is 1 - 1 = 0 and just after it -1 + 1 = 0. The two ranges must not overlap, so dt has
    // to stay below 0.5.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Topology-preserving state-variable filter; stays stable while its cutoff moves.
class Svf {
public:
    void set(double cutoff, double q) {
        // Staying below half the sample rate keeps the tangent finite and positive. q is not
        // clamped and must be above zero.
        cutoff = std::clamp(cutoff, 20.0, SR * 0.45);
        m_g = std::tan(PI * cutoff / SR);
        m_k = 1.0 / q;
        m_a1 = 1.0 / (1.0 + m_g * (m_g + m_k));
    }
    void process(double x, double& lp, double& bp, double& hp) {
        double v3 = x - m_ic2;
        double v1 = m_a1 * m_ic1 + m_g * m_a1 * v3;
        double v2 = m_ic2 + m_g * v1;
        // The two integrator states are the filter's whole memory; changing coefficients leaves
        // them alone, so a moving cutoff does not restart the filter.
        m_ic1 = 2 * v1 - m_ic1;
        m_ic2 = 2 * v2 - m_ic2;
        lp = v2;
        bp = v1;
        hp = x - m_k * v1 - v2;
    }

private:
    double m_g = 0, m_k = 1, m_a1 = 1, m_ic1 = 0, m_ic2 = 0;
};

// Exponential glide from a to b over `time` seconds, then b.
double glide(double a, double b, double time, double t) {
    // A target of zero means no sweep. The glide is even in pitch rather than in Hz: 200 to 50 Hz
    // over 0.2 s passes 100 Hz at 0.1 s. The start must be above zero because the ratio b / a is
    // used.
    if (b <= 0 || time <= 0) return a;
    if (t >= time) return b;
    return a * std::pow(b / a, t / time);
}

// Computes the gain directly from the time, without stored state: a sine-squared attack, a
// quadratic decay to the sustain level, then a quadratic release. The minimum attack and release
// times avoid clicks and division by zero.
double envelope(const SoundLayer& l, double gate, double t) {
    const double attack = std::max(l.attack, 0.001);
    auto held = [&](double u) {
        if (u < attack) {
            double s = std::sin(0.5 * PI * u / attack);
            return s * s;
        }
        u -= attack;
        // With a decay of zero this test fails, so the division is never reached.
        if (u < l.decay) {
            double r = 1.0 - u / l.decay;
            return l.sustain + (1.0 - l.sustain) * r * r;
        }
        return l.sustain;
    };
    if (t < gate) return held(t);
    const double release = std::max(l.release, 0.002);
    double u = t - gate;
    if (u >= release) return 0.0;
    double r = 1.0 - u / release;
    // Release starts from the level reached at the gate's end, so a note let go in mid-attack does
    // not jump to the sustain level.
    return held(gate) * r * r;
}

// The mix buses a layer writes to.
struct Buses {
    std::vector<double> dry, reverb, delay;
    explicit Buses(size_t n) : dry(n), reverb(n), delay(n) {}
};

// Plays one layer once: from sample `at`, held for `gate` seconds, then released.
void renderLayer(Buses& out, const SoundLayer& l, size_t at, double noteFreq, double gate, double velocity,
                 uint64_t seed) {
    // Uses the same minimum release as envelope(), so the loop ends where the gain reaches zero.
    const double length = gate + std::max(l.release, 0.002);
    const size_t n = size_t(length * SR);
    const bool fixed = l.freqStart > 0;
    const double sweep = l.sweep > 0 ? l.sweep : gate;
    const double cutSweep = l.cutoffSweep > 0 ? l.cutoffSweep : length;
    const int voices = l.voices;
    Noise noise(seed);
    std::vector<double> phase(static_cast<size_t>(voices), 0.0);
    std::vector<double> spread(size_t(voices), 1.0);
    for (int v = 0; v < voices; ++v) {
        if (voices > 1) {
            // Unison voices start at random phases so they do not begin as one loud peak; a single
            // voice starts at phase 0.
            phase[size_t(v)] = (noise.next() + 1.0) * 0.5;
            // Three voices with a detune of 20 land at -10, 0 and +10 cents.
            double cents = l.detune * (double(v) / (voices - 1) - 0.5);
            spread[size_t(v)] = std::pow(2.0, cents / 1200.0);
        }
    }
    double fmPhase = 0;
    Svf svf;
    // Voices with unrelated phases add up in power, so dividing by the square root keeps loudness
    // about even as voices are added. At least one voice is required.
    const double level = l.gain * velocity / std::sqrt(double(voices));
    // Scales the saturation curve so that an input of 1 still comes out as 1.
    const double driveNorm = l.drive > 0 ? 1.0 / std::tanh(l.drive) : 1.0;
    // The bus length is a hard limit: whatever would sound beyond it is dropped.
    for (size_t i = 0; i < n && at + i < out.dry.size(); ++i) {
        const double t = double(i) / SR;
        double f = fixed ? glide(l.freqStart, l.freqEnd, sweep, t) : noteFreq * l.pitch;
        if (l.vibratoDepth > 0 && l.vibratoRate > 0) {
            // Negative before the delay has passed, hence the clamp; the vibrato then reaches full
            // depth 0.3 s later.
            double fade = std::clamp((t - l.vibratoDelay) / 0.3, 0.0, 1.0);
            f *= std::pow(2.0, fade * l.vibratoDepth / 1200.0 * std::sin(2 * PI * l.vibratoRate * t));
        }
        double x = 0;
        if (l.wave == SoundLayer::Wave::Noise) {
            x = noise.next();
        } else {
            double mod = 0;
            if (l.fmRatio > 0) {
                double index = l.fmDecay > 0 ? l.fmIndex * std::exp(-t / l.fmDecay) : l.fmIndex;
                // The offset is in radians and shared by all voices of the layer; the triangle
                // divides it by 2 pi because its phase is counted in cycles.
                mod = index * std::sin(2 * PI * fmPhase);
                fmPhase += f * l.fmRatio / SR;
                fmPhase -= std::floor(fmPhase);
            }
            for (int v = 0; v < voices; ++v) {
                double& p = phase[size_t(v)];
                // The cap keeps the step within what polyBlep() can handle, at the price of
                // holding very high notes at 0.45 of the sample rate.
                const double dt = std::min(f * spread[size_t(v)] / SR, 0.45);
                switch (l.wave) {
                case SoundLayer::Wave::Sine: x += std::sin(2 * PI * p + mod); break;
                case SoundLayer::Wave::Triangle: {
                    double q = p + mod / (2 * PI);
                    q -= std::floor(q);
                    x += 1.0 - 4.0 * std::abs(q - 0.5);
                    break;
                }
                case SoundLayer::Wave::Saw: x += 2.0 * p - 1.0 - polyBlep(p, dt); break;
                // A pulse jumps up at phase 0 and down at the pulse width, so it needs two
                // corrections of opposite sign, the second with its phase measured from the
                // falling edge.
                case SoundLayer::Wave::Square: {
                    double s = p < l.pulseWidth ? 1.0 : -1.0;
                    s += polyBlep(p, dt);
                    double q = p - l.pulseWidth;
                    q -= std::floor(q);
                    s -= polyBlep(q, dt);
                    x += s;
                    break;
                }
                case SoundLayer::Wave::Noise: break;
                }
                p += dt;
                p -= std::floor(p);
            }
        }
        if (l.filter != SoundLayer::Filter::None) {
            // Updating every 16 samples saves a tangent and a power per sample. Sample 0 is
            // included, so coefficients are set before the first process() call.
            if (i % 16 == 0) svf.set(glide(l.cutoffStart, l.cutoffEnd, cutSweep, t), l.q);
            double lp, bp, hp;
            svf.process(x, lp, bp, hp);
            x = l.filter == SoundLayer::Filter::LowPass    ? lp
                : l.filter == SoundLayer::Filter::HighPass ? hp
                                                           : bp;
        }
        // Saturating before the envelope keeps the tone's distortion the same while the note
        // fades.
        if (l.drive > 0) x = std::tanh(l.drive * x) * driveNorm;
        const double y = x * envelope(l, gate, t) * level;
        out.dry[at + i] += y;
        out.reverb[at + i] += y * l.reverbSend;
        out.delay[at + i] += y * l.delaySend;
    }
}

// A plain parallel-comb / series-allpass room reverb.
class Reverb {
public:
    Reverb(double size, double damp) {
        static const int combs[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
        static const int passes[] = {556, 441, 341, 225};
        for (int c : combs) m_comb.push_back({std::vector<double>(size_t(c)), 0, 0});
        for (int a : passes) m_pass.push_back({std::vector<double>(size_t(a)), 0, 0});
        // A size of 0 to 1 gives a feedback of 0.7 to 0.98. It must stay below 1 or the tail would
        // never die away.
        m_feedback = 0.7 + 0.28 * size;
        m_damp = damp * 0.4;
    }
    // Eight damped combs run side by side to build the decaying tail, then four allpasses in
    // series thicken it. Delays are counted in samples, so the room depends on the sample rate.
    double process(double in) {
        double x = in * 0.015;
        double out = 0;
        for (Line& c : m_comb) {
            double y = c.buf[c.pos];
            c.store = y * (1 - m_damp) + c.store * m_damp;
            c.buf[c.pos] = x + c.store * m_feedback;
            c.pos = (c.pos + 1) % c.buf.size();
            out += y;
        }
        for (Line& a : m_pass) {
            double b = a.buf[a.pos];
            a.buf[a.pos] = out + b * 0.5;
            a.pos = (a.pos + 1) % a.buf.size();
            out = b - out;
        }
        return out * 3.0;
    }

private:
    struct Line {
        std::vector<double> buf;
        size_t pos;
        double store;
    };
    std::vector<Line> m_comb, m_pass;
    double m_feedback, m_damp;
};

// Runs the send buses through the echo and the room and returns the full mix, DC removed.
std::vector<double> mixDown(Buses& b, const SoundMaster& m) {
    const size_t n = b.dry.size();
    std::vector<double> mix(b.dry);
    if (m.delayWet > 0 && m.delayTime > 0) {
        // At least one slot, so the wrap-around below never divides by zero.
        std::vector<double> line(std::max<size_t>(1, size_t(m.delayTime * SR)));
        size_t pos = 0;
        double lp = 0;
        const double a = 1.0 - std::exp(-2 * PI * m.delayDamp / SR);
        for (size_t i = 0; i < n; ++i) {
            double echo = line[pos];
            lp += a * (echo - lp);
            // Only the fed-back signal is low-passed, so the first echo is as bright as its source
            // and each repeat is duller.
            line[pos] = b.delay[i] + lp * m.delayFeedback;
            pos = (pos + 1) % line.size();
            mix[i] += echo * m.delayWet;
            // Half of the echo also goes to the room, which is why the echo must run before the
            // reverb.
            b.reverb[i] += echo * m.delayWet * 0.5;
        }
    }
    if (m.reverbWet > 0) {
        Reverb r(m.reverbSize, m.reverbDamp);
        for (size_t i = 0; i < n; ++i) mix[i] += r.process(b.reverb[i]) * m.reverbWet;
    }
    // Gentle high-pass at about 25 Hz against DC and sub rumble.
    const double rc = 1.0 / (2 * PI * 25.0), dt = 1.0 / SR, a = rc / (rc + dt);
    double prevX = 0, prevY = 0;
    for (double& v : mix) {
        double y = a * (prevY + v - prevX);
        prevX = v;
        prevY = y;
        v = y;
    }
    return mix;
}

std::vector<float> normalise(const std::vector<double>& x, const SoundMaster& m) {
    double peak = 0, sum = 0;
    for (double v : x) {
        peak = std::max(peak, std::abs(v));
        sum += v * v;
    }
    std::vector<float> out(x.size());
    // Silence, or an empty buffer, returns as zeros of the same length instead of dividing by
    // zero.
    if (peak <= 0) return out;
    const double rms = std::sqrt(sum / double(x.size()));
    double capDb = m.peakDb ? *m.peakDb : m.rmsDb ? -1.0 : -3.0;
    double g = std::pow(10.0, capDb / 20.0) / peak;
    // The peak limit wins over the RMS target. With a peak of 1, an RMS of 0.25 and a target of -6
    // dB, the RMS asks for a gain of about 2, but the default -1 dB cap allows only 0.89.
    if (m.rmsDb && rms > 0) g = std::min(g, std::pow(10.0, *m.rmsDb / 20.0) / rms);
    for (size_t i = 0; i < x.size(); ++i) out[i] = float(x[i] * g);
    return out;
}

} // namespace

std::vector<float> renderRecipe(const SoundRecipe& r) {
    if (r.kind == SoundRecipe::Kind::Effect) {
        double end = 0;
        for (const SoundLayer& l : r.layers) {
            double gate = l.gate > 0 ? l.gate : l.attack + l.decay;
            end = std::max(end, l.start + gate + l.release);
        }
        // Three spare seconds leave room for echo and reverb tails.
        Buses b(size_t((end + 3.0) * SR));
        uint64_t seed = 1;
        for (const SoundLayer& l : r.layers) {
            double gate = l.gate > 0 ? l.gate : l.attack + l.decay;
            renderLayer(b, l, size_t(l.start * SR), l.freqStart, gate, 1.0, seed++);
        }
        std::vector<double> mix = mixDown(b, r.master);
        double peak = 0;
        for (double v : mix) peak = std::max(peak, std::abs(v));
        size_t last = 0;
        // Finds the last sample within 60 dB of the peak; 10 ms are kept after it unless the
        // length cap comes first.
        for (size_t i = 0; i < mix.size(); ++i)
            if (std::abs(mix[i]) > peak * 1e-3) last = i;
        size_t len = std::min(last + size_t(0.01 * SR), size_t(r.maxLength * SR));
        mix.resize(std::max<size_t>(len, 1));
        // The length cap may cut through a sounding tail, so the end is faded to exactly zero over
        // 15 ms, or over a quarter of a very short sound.
        const size_t fade = std::min(size_t(0.015 * SR), mix.size() / 4);
        for (size_t i = 0; i < fade; ++i) {
            double g = double(i) / double(fade);
            mix[mix.size() - 1 - i] *= g * g;
        }
        return normalise(mix, r.master);
    }

    const double step = r.stepSeconds();
    // At 120 beats per minute and 4 steps per beat a step is 0.125 s, so 64 steps make 352800
    // samples. The loop must hold at least one sample, since the wrap takes a remainder by it.
    const size_t loop = size_t(std::llround(r.totalSteps * step * SR));
    const double tail = 8.0;
    Buses b(loop + size_t(tail * SR));
    uint64_t seed = 1;
    for (const SoundNote& n : r.notes) {
        const SoundInstrument& ins = r.instruments[size_t(n.instrument)];
        // Rounded from the song's start rather than from the previous note, so rounding errors do
        // not add up.
        const size_t at = size_t(std::llround(n.step * step * SR));
        for (const SoundLayer& l : ins.layers) {
            double gate = l.gate > 0 ? l.gate : n.length * step * ins.gateRatio;
            renderLayer(b, l, at, n.freq, gate, n.velocity, seed++);
        }
    }
    std::vector<double> mix = mixDown(b, r.master);
    // Wrap everything that sounds past the loop point back onto the start.
    std::vector<double> looped(loop);
    // The remainder also copes with loops shorter than the tail: in a 1 s loop, sound at 3.5 s
    // lands at 0.5 s.
    for (size_t i = 0; i < mix.size(); ++i) looped[i % loop] += mix[i];
    return normalise(looped, r.master);
}

double toDb(double linear) {
    // Zero has no logarithm, so silence is reported as a fixed -200 dB.
    return linear > 0 ? 20.0 * std::log10(linear) : -200.0;
}

SoundLevels measureLevels(const std::vector<float>& s, int sampleRate) {
    SoundLevels lv;
    if (s.empty()) return lv;
    lv.seconds = double(s.size()) / sampleRate;
    double sum = 0;
    for (float v : s) {
        lv.peak = std::max(lv.peak, double(std::abs(v)));
        sum += double(v) * v;
    }
    lv.rms = std::sqrt(sum / double(s.size()));

    // 441 samples at 44100 Hz. The rate must be at least 100, or the window would be empty and the
    // loop below would not advance.
    const size_t win = size_t(sampleRate / 100);
    std::vector<double> energy;
    for (size_t i = 0; i < s.size(); i += win) {
        double e = 0;
        size_t end = std::min(s.size(), i + win);
        for (size_t j = i; j < end; ++j) e += double(s[j]) * s[j];
        // The last window may be short, so it is averaged over its real length.
        energy.push_back(e / double(end - i));
    }
    double loudest = *std::max_element(energy.begin(), energy.end());
    double active = 0;
    size_t count = 0;
    // These are squared values, so a factor of 1e-4 is 40 dB. Leaving out quiet windows keeps
    // pauses from lowering the figure.
    for (double e : energy)
        if (e >= loudest * 1e-4) active += e, ++count;
    lv.activeRms = count ? std::sqrt(active / double(count)) : 0;

    // Energy above ~6 kHz: a two-pole high-pass (two one-pole stages).
    const double rc = 1.0 / (2 * PI * 6000.0), dt = 1.0 / sampleRate, a = rc / (rc + dt);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, high = 0;
    for (float v : s) {
        double h1 = a * (y1 + v - x1);
        x1 = v;
        y1 = h1;
        double h2 = a * (y2 + h1 - x2);
        x2 = h1;
        y2 = h2;
        high += h2 * h2;
    }
    lv.highShare = sum > 0 ? high / sum : 0;
    return lv;
}
