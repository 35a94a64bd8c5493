#pragma once
// One synthesised sound: a chip-style oscillator with envelope, pitch
// movement and simple filtering. Effect layers and song instruments are both
// voices; a note gives it a start, a held time, a frequency and a gain.

#include <cstdint>
#include <string>
#include <vector>

namespace jvaudio {

constexpr int kSampleRate = 44100;

enum class Wave { Square, Triangle, Saw, Noise };

struct Voice {
    Wave wave = Wave::Square;
    double dutyFrom = 0.5, dutyTo = 0.5;  // square pulse width, moved across the held time
    // Envelope: linear attack, curved decay to the sustain level, linear release
    // after the held time.
    double attack = 0.002, decay = 0.0, sustain = 1.0, release = 0.02;
    double volume = 1.0;
    // Pitch offset in semitones, gliding from bendFrom to bendTo over bendTime;
    // progress is raised to bendCurve (below 1 moves fast first).
    double bendFrom = 0, bendTo = 0, bendTime = 0, bendCurve = 1;
    double vibratoRate = 0, vibratoDepth = 0, vibratoDelay = 0;  // Hz, semitones, seconds
    double tremoloRate = 0, tremoloDepth = 0;                    // Hz, 0..1
    double arpStep = 0;                                          // seconds per arpeggio step
    std::vector<double> arp;                                     // semitone offsets, cycled
    double flickerRate = 0, flickerAmount = 0;                   // random level jumps per second: crackle
    double lowpass = 0, highpass = 0;                            // one-pole cutoffs in Hz, 0 = off
    bool metal = false;  // noise with the short feedback: a metallic buzz
};

struct NoteEvent {
    double start = 0;  // seconds
    double hold = 0;   // seconds before the release begins
    double freq = 440;
    double gain = 1;
};

// Seconds from the note's start until it has fully died away.
double noteDuration(const Voice& voice, const NoteEvent& note);

// Adds the note into out, growing out as needed. seed varies the random parts
// (flicker) between notes; the same seed gives the same samples.
void renderNote(const Voice& voice, const NoteEvent& note, uint32_t seed, std::vector<float>& out);

// Applies a voice property line ("wave square", "env 0.01 0.1 0.5 0.2", ...).
// Returns false when key is not a voice property.
bool applyVoiceKey(Voice& voice, const std::vector<std::string>& words, const std::string& where, int line);

double midiToFreq(double note);

}  // namespace jvaudio
