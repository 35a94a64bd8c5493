/*
 * Finishes rendered float samples and stores them as a WAV file. Loops are folded to their period
 * and turned to a quiet seam, while one-shots lose their silent end. The measured level feeds the
 * gain calculation, and that gain is applied during the conversion to 16 bits. The functions share
 * no state, so the caller decides the order of the steps.
 */
#include "Pcm.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace jvaudio {

std::vector<float> foldLoop(const std::vector<float>& sound, size_t period) {
    std::vector<float> loop(period, 0.0f);
    // Returns before the modulo below could divide by zero.
    if (period == 0) return loop;
    // With a period of 4, samples 4 and 5 are added onto 0 and 1; a sound shorter than the period
    // is padded with silence.
    for (size_t i = 0; i < sound.size(); ++i) loop[i % period] += sound[i];
    return loop;
}

void rotateToQuietSeam(std::vector<float>& loop) {
    if (loop.size() < 2) return;
    size_t best = 0;
    // Index 0 stands for the seam as it is, from the last sample to the first. A later position
    // must be strictly better, so ties keep the earliest.
    float bestCost = std::abs(loop.back()) + std::abs(loop.front());
    for (size_t i = 1; i < loop.size(); ++i) {
        float cost = std::abs(loop[i - 1]) + std::abs(loop[i]);
        if (cost < bestCost) {
            bestCost = cost;
            best = i;
        }
    }
    std::rotate(loop.begin(), loop.begin() + static_cast<std::ptrdiff_t>(best), loop.end());
}

void trimSilentTail(std::vector<float>& sound) {
    // Half of one 16-bit step. Quiet samples before the last audible one stay, and a wholly silent
    // sound becomes empty.
    constexpr float kSilent = 0.5f / 32768.0f;
    size_t end = sound.size();
    while (end > 0 && std::abs(sound[end - 1]) < kSilent) --end;
    sound.resize(end);
}

Level measureLevel(const std::vector<float>& sound, int sampleRate) {
    Level level;
    // A hundredth of a second: 441 samples at 44100 Hz. The rate must be at least 100 so that a
    // block holds a sample and the loop below advances.
    const size_t block = static_cast<size_t>(sampleRate / 100);
    std::vector<double> blocks;
    for (size_t begin = 0; begin < sound.size(); begin += block) {
        size_t end = std::min(sound.size(), begin + block);
        double sum = 0;
        for (size_t i = begin; i < end; ++i) {
            sum += double(sound[i]) * sound[i];
            level.peak = std::max(level.peak, double(std::abs(sound[i])));
        }
        // Divides by the block's real length, as the last one may be shorter.
        blocks.push_back(sum / double(end - begin));
    }
    if (blocks.empty()) return level;
    // Blocks hold mean squares, so 20 dB is a factor of 100: a loudest block of 0.04 (RMS 0.2)
    // puts the gate at 0.0004 (RMS 0.02).
    const double gate = *std::max_element(blocks.begin(), blocks.end()) / 100.0;
    double sum = 0;
    size_t count = 0;
    // The loudest block passes its own gate, even at zero for a silent sound, so count is at least
    // 1.
    for (double b : blocks)
        if (b >= gate) {
            sum += b;
            ++count;
        }
    level.gatedRms = std::sqrt(sum / double(count));
    return level;
}

double balanceGain(const Level& level, double targetRms, double ceiling) {
    if (level.gatedRms <= 0 || level.peak <= 0) return 1.0;
    // With RMS 0.1, peak 0.5, target 0.2 and ceiling 0.9 the limits are 2.0 and 1.8, and the peak
    // decides.
    return std::min(targetRms / level.gatedRms, ceiling / level.peak);
}

std::vector<int16_t> toPcm16(const std::vector<float>& sound, double gain) {
    std::vector<int16_t> pcm(sound.size());
    for (size_t i = 0; i < sound.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::clamp(std::lround(sound[i] * gain * 32767.0), -32767L, 32767L));
    return pcm;
}

namespace {
// Bytes are split by shifting, which gives the little-endian order of WAV on any host.
void put16(std::ofstream& out, uint16_t v) {
    char b[2] = {char(v & 0xFF), char(v >> 8)};
    out.write(b, 2);
}
void put32(std::ofstream& out, uint32_t v) {
    char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    out.write(b, 4);
}
}  // namespace

void writeWav(const std::filesystem::path& path, const std::vector<int16_t>& samples, int sampleRate) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::filesystem::path temp = path;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("cannot write " + temp.string());
        out.write("RIFF", 4);
        // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
        // for the data header make 36.
        put32(out, 36 + dataBytes);
        out.write("WAVEfmt ", 8);
        put32(out, 16);
        put16(out, 1);  // PCM
        put16(out, 1);  // mono
        put32(out, static_cast<uint32_t>(sampleRate));
        put32(out, static_cast<uint32_t>(sampleRate) * 2);
        put16(out, 2);
        put16(out, 16);
        out.write("data", 4);
        put32(out, dataBytes);
        for (int16_t s : samples) put16(out, static_cast<uint16_t>(s));
        // Flushing brings write errors out before the rename, so a failure leaves an existing
        // target as it was.
        if (!out.flush()) throw std::runtime_error("cannot write " + temp.string());
    }
    // The stream was closed at the end of the block above, so the finished file is what gets
    // renamed.
    std::filesystem::rename(temp, path);
}

}  // namespace jvaudio
