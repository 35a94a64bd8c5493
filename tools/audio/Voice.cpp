/*
 * Synthesises one note at a time into a shared sample buffer, and fills a Voice from the property
 * lines of a text source. For each sample renderNote works out the envelope level and the pitch
 * offset, runs the oscillator, applies flicker, tremolo and the filters, and adds the result to
 * the buffer. Phase, noise register and filter memories are local to that call, so notes meet only
 * as a sum. applyVoiceKey limits the values it reads to fixed ranges.
 */
#include "Voice.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "SourceText.h"

namespace jvaudio {
namespace {

// Shortest ramps that keep a square wave from clicking on and off.
constexpr double kMinAttack = 0.001;
constexpr double kMinRelease = 0.001;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

double attackOf(const Voice& v) { return std::max(v.attack, kMinAttack); }
// renderNote divides by this value, so the minimum also rules out a zero divisor when a voice has
// release 0.
double releaseOf(const Voice& v) { return std::max(v.release, kMinRelease); }

// Level of the attack/decay/sustain part at time t after the start.
double adsLevel(const Voice& v, double t) {
    // With attack 0.01, decay 0.1 and sustain 0.5, t = 0.06 is halfway through the decay: rest is
    // 0.5 and the level 0.5 + 0.5 * 0.25 = 0.625. Squaring rest makes the fall steep at first and
    // flat near the sustain level.
    double a = attackOf(v);
    if (t < a) return t / a;
    t -= a;
    if (v.decay > 0 && t < v.decay) {
        double rest = 1.0 - t / v.decay;
        return v.sustain + (1.0 - v.sustain) * rest * rest;
    }
    return v.sustain;
}

// Band-limited step correction for the naive square and saw edges.
double polyBlep(double t, double dt) {
    // t is the distance from an edge in cycles and dt the phase step per sample. The result is
    // non-zero only within one step of the edge: -1 right after it, rising towards +1 right before
    // it. The two ranges stay apart only while dt is below 0.5, which the maxTonal clamp in
    // renderNote ensures.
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

// floor rounds down for negative input too, so frac(-0.25) is 0.75 and a phase always wraps into
// one cycle.
double frac(double x) { return x - std::floor(x); }

struct Random {
    uint32_t state;
    explicit Random(uint32_t seed) : state(seed * 2654435761u + 0x9E3779B9u) {
        // The shifts and XORs in next() would turn a zero state into zero for ever.
        if (state == 0) state = 1;
    }
    double next() {  // uniform in [0, 1)
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The top 24 bits reach at most 16777215, so the result stays below 1.
        return (state >> 8) * (1.0 / 16777216.0);
    }
};

// Share of the remaining gap a one-pole filter closes per sample: about 0.069 at 500 Hz, and below
// 1 for any cutoff.
double onePoleCoefficient(double cutoff) { return 1.0 - std::exp(-kTwoPi * cutoff / kSampleRate); }

void needWords(const std::vector<std::string>& words, size_t lo, size_t hi, const std::string& where,
               int line) {
    // words[0] is the property name, so "duty 0.2 0.4" counts as 2 values. The list must not be
    // empty, or the subtraction wraps.
    size_t n = words.size() - 1;
    if (n < lo || n > hi) {
        std::string expected =
            lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi);
        throw SourceError(where, line, "'" + words[0] + "' takes " + expected + " values");
    }
}

}  // namespace

// Note 69 is 440 Hz and 12 semitones double the frequency, so 81 gives 880 Hz.
double midiToFreq(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

double noteDuration(const Voice& voice, const NoteEvent& note) {
    return std::max(note.hold, 0.0) + releaseOf(voice);
}

void renderNote(const Voice& v, const NoteEvent& note, uint32_t seed, std::vector<float>& out) {
    const double sr = kSampleRate;
    const double hold = std::max(note.hold, 0.0);
    const double release = releaseOf(v);
    const size_t first = static_cast<size_t>(std::llround(std::max(note.start, 0.0) * sr));
    const size_t count = static_cast<size_t>(std::ceil((hold + release) * sr));
    // The buffer only grows and new samples start at zero, so notes may overlap and be rendered in
    // any order.
    if (out.size() < first + count) out.resize(first + count, 0.0f);

    // The release starts from the level actually reached. With attack 0.1 and hold 0.05 it falls
    // from 0.5, without a jump to the sustain level.
    const double releaseFrom = adsLevel(v, hold);
    const double lpA = v.lowpass > 0 ? onePoleCoefficient(v.lowpass) : 0.0;
    const double hpA = v.highpass > 0 ? onePoleCoefficient(v.highpass) : 0.0;
    const double flickerSmooth = onePoleCoefficient(500.0);
    const double maxTonal = sr * 0.45;

    Random random(seed);
    double phase = 0.0;
    uint32_t lfsr = 0x5AC3;  // fixed start: every hit of a drum sounds alike
    double noiseOut = 1.0;
    double lp = 0.0, hpLow = 0.0;
    double flickerTarget = 1.0, flicker = 1.0, flickerClock = 0.0;

    for (size_t i = 0; i < count; ++i) {
        const double t = i / sr;
        double level = t < hold ? adsLevel(v, t) : releaseFrom * std::max(0.0, 1.0 - (t - hold) / release);

        double semis = v.bendTo;
        // A bend from 12 to 0 over 0.1 s with curve 0.5 is at 6 semitones after 0.025 s, since
        // 0.25 to the power 0.5 is 0.5. After bendTime the offset stays at bendTo.
        if (v.bendTime > 0 && t < v.bendTime)
            semis = v.bendFrom + (v.bendTo - v.bendFrom) * std::pow(t / v.bendTime, v.bendCurve);
        if (v.vibratoDepth > 0 && t > v.vibratoDelay) {
            double fadeIn = std::min(1.0, (t - v.vibratoDelay) / 0.1);
            semis += v.vibratoDepth * fadeIn * std::sin(kTwoPi * v.vibratoRate * (t - v.vibratoDelay));
        }
        if (!v.arp.empty() && v.arpStep > 0) {
            // With a step of 0.05 s and three offsets, t = 0.17 is step 3, which wraps to the
            // first offset.
            size_t step = static_cast<size_t>(t / v.arpStep) % v.arp.size();
            semis += v.arp[step];
        }
        double freq = note.freq * std::pow(2.0, semis / 12.0);

        double sample = 0.0;
        if (v.wave == Wave::Noise) {
            // The upper limit also bounds the loop below to four register shifts per sample.
            freq = std::clamp(freq, 1.0, sr * 4.0);
            phase += freq / sr;
            while (phase >= 1.0) {
                phase -= 1.0;
                // The new top bit of the 15-bit register comes from bits 0 and 1, or from bits 0
                // and 6 for metal, where the pattern repeats far sooner and is heard as a pitch.
                uint32_t bit = (lfsr ^ (lfsr >> (v.metal ? 6 : 1))) & 1u;
                lfsr = (lfsr >> 1) | (bit << 14);
                noiseOut = (lfsr & 1u) ? 1.0 : -1.0;
            }
            sample = noiseOut;
        } else {
            freq = std::clamp(freq, 1.0, maxTonal);
            const double dt = freq / sr;
            switch (v.wave) {
                case Wave::Square: {
                    double duty = v.dutyFrom;
                    // The width reaches dutyTo at the end of the hold and stays there through the
                    // release.
                    if (hold > 0) duty += (v.dutyTo - v.dutyFrom) * std::min(t / hold, 1.0);
                    duty = std::clamp(duty, 0.02, 0.98);
                    sample = phase < duty ? 1.0 : -1.0;
                    // The rising edge is at phase 0 and the falling edge at phase duty, so each
                    // gets its own correction with opposite sign.
                    sample += polyBlep(phase, dt);
                    sample -= polyBlep(frac(phase - duty + 1.0), dt);
                    // At duty 0.25 the plain pulse averages 0.25 - 0.75 = -0.5, exactly the amount
                    // subtracted.
                    sample -= 2.0 * duty - 1.0;  // a narrow pulse carries DC; keep it centred
                    break;
                }
                case Wave::Triangle:  // starts at zero going up, like a sine
                    sample = 4.0 * std::abs(frac(phase + 0.75) - 0.5) - 1.0;
                    break;
                case Wave::Saw: {
                    // The half-cycle shift makes the saw start at zero and puts its jump at phase
                    // 0.5.
                    double p = frac(phase + 0.5);
                    sample = 2.0 * p - 1.0 - polyBlep(p, dt);
                    break;
                }
                case Wave::Noise:
                    break;
            }
            phase = frac(phase + dt);
        }

        if (v.flickerRate > 0 && v.flickerAmount > 0) {
            flickerClock += v.flickerRate / sr;
            if (flickerClock >= 1.0) {
                flickerClock -= 1.0;
                // With amount 0.3 each new target lies between 0.7 and 1; the smoothing below
                // rounds off the jump to it.
                flickerTarget = 1.0 - v.flickerAmount * random.next();
            }
            flicker += flickerSmooth * (flickerTarget - flicker);
            level *= flicker;
        }
        if (v.tremoloDepth > 0)
            level *= 1.0 - v.tremoloDepth * (0.5 - 0.5 * std::cos(kTwoPi * v.tremoloRate * t));

        if (lpA > 0) {
            lp += lpA * (sample - lp);
            sample = lp;
        }
        if (hpA > 0) {
            // The high-pass is the signal minus its own low-passed copy.
            hpLow += hpA * (sample - hpLow);
            sample -= hpLow;
        }
        out[first + i] += static_cast<float>(sample * level * v.volume * note.gain);
    }
}

// An unknown key returns false with v untouched, so the caller can try it as something else; a
// known key with bad values throws.
bool applyVoiceKey(Voice& v, const std::vector<std::string>& w, const std::string& where, int line) {
    const std::string& key = w[0];
    auto num = [&](size_t i, double lo, double hi) { return parseNumber(w[i], lo, hi, where, line); };
    if (key == "wave") {
        needWords(w, 1, 1, where, line);
        if (w[1] == "square")
            v.wave = Wave::Square;
        else if (w[1] == "triangle")
            v.wave = Wave::Triangle;
        else if (w[1] == "saw")
            v.wave = Wave::Saw;
        else if (w[1] == "noise")
            v.wave = Wave::Noise;
        else
            throw SourceError(where, line, "unknown wave '" + w[1] + "' (square, triangle, saw, noise)");
    } else if (key == "duty") {
        needWords(w, 1, 2, where, line);
        v.dutyFrom = num(1, 0.02, 0.98);
        v.dutyTo = w.size() > 2 ? num(2, 0.02, 0.98) : v.dutyFrom;
    } else if (key == "env") {
        needWords(w, 4, 4, where, line);
        v.attack = num(1, 0, 30);
        v.decay = num(2, 0, 30);
        v.sustain = num(3, 0, 1);
        v.release = num(4, 0, 30);
    } else if (key == "volume") {
        needWords(w, 1, 1, where, line);
        v.volume = num(1, 0, 4);
    } else if (key == "bend") {
        needWords(w, 3, 4, where, line);
        v.bendFrom = num(1, -96, 96);
        v.bendTo = num(2, -96, 96);
        v.bendTime = num(3, 0, 30);
        // Without a fourth value the curve returns to 1, so an earlier bend line leaves nothing
        // behind.
        v.bendCurve = w.size() > 4 ? num(4, 0.05, 20) : 1.0;
    } else if (key == "vibrato") {
        needWords(w, 2, 3, where, line);
        v.vibratoRate = num(1, 0, 200);
        v.vibratoDepth = num(2, 0, 24);
        v.vibratoDelay = w.size() > 3 ? num(3, 0, 30) : 0.0;
    } else if (key == "tremolo") {
        needWords(w, 2, 2, where, line);
        v.tremoloRate = num(1, 0, 200);
        v.tremoloDepth = num(2, 0, 1);
    } else if (key == "arp") {
        if (w.size() < 3) throw SourceError(where, line, "'arp' takes a step time and at least one offset");
        // 34 words are the key, the step time and 32 offsets.
        if (w.size() > 34) throw SourceError(where, line, "'arp' takes at most 32 offsets");
        v.arpStep = num(1, 0.001, 30);
        // A second arp line replaces the first instead of extending it.
        v.arp.clear();
        for (size_t i = 2; i < w.size(); ++i) v.arp.push_back(num(i, -48, 48));
    } else if (key == "flicker") {
        needWords(w, 2, 2, where, line);
        v.flickerRate = num(1, 0, 5000);
        v.flickerAmount = num(2, 0, 1);
    } else if (key == "lowpass") {
        needWords(w, 1, 1, where, line);
        v.lowpass = num(1, 0, 20000);
    } else if (key == "highpass") {
        needWords(w, 1, 1, where, line);
        v.highpass = num(1, 0, 20000);
    } else if (key == "metal") {
        needWords(w, 0, 0, where, line);
        v.metal = true;
    } else {
        return false;
    }
    return true;
}

}  // namespace jvaudio
