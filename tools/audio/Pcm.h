#pragma once
// Finishing rendered sound: loops, loudness, 16-bit WAV files.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace jvaudio {

// Wraps everything past `period` samples back onto the start, so a sound that
// begins and ends silent becomes a seamless loop of exactly `period` samples.
std::vector<float> foldLoop(const std::vector<float>& sound, size_t period);

// Turns a loop so that it starts where the waveform is closest to zero on
// both sides of the seam (the loop stays the same sound).
void rotateToQuietSeam(std::vector<float>& loop);

// Drops the silent end of a one-shot sound.
void trimSilentTail(std::vector<float>& sound);

struct Level {
    double peak = 0;      // largest magnitude
    double gatedRms = 0;  // RMS over the 10 ms blocks within 20 dB of the loudest one
};

// The gate keeps fades and tails from making short effects read as quiet.
Level measureLevel(const std::vector<float>& sound, int sampleRate);

// The gain that brings the gated RMS to targetRms without the peak passing ceiling.
double balanceGain(const Level& level, double targetRms, double ceiling);

std::vector<int16_t> toPcm16(const std::vector<float>& sound, double gain);

// Mono 16-bit PCM; written beside the target first and then renamed into place.
void writeWav(const std::filesystem::path& path, const std::vector<int16_t>& samples, int sampleRate);

}  // namespace jvaudio
