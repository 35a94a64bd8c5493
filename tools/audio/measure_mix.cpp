// Measures recordings of the game's sound and the music's loop points.
//   jovarin_measure_mix mix FILE.wav [--skip SECONDS] [--music FILE.wav --music-gain G]
//   jovarin_measure_mix over EFFECTS.wav MUSIC.wav [--skip SECONDS]
//   jovarin_measure_mix seam FILE.wav...
// mix: peak (dBFS, samples and 50 ms blocks over full scale), integrated
// loudness (ITU-R BS.1770: K-weighting, 400 ms blocks, absolute and relative
// gates) and the spread of the 3 s short-term loudness; with --music, the
// loudness of that music file at the given gain, for the balance. Also the
// true peak (dBTP, 4 times oversampled) and the stereo spread: the side
// signal's power against the mid's, in dB (-200 for dual mono).
// over: the same play recorded twice, effects alone and music alone: how far
// the effects sit over or under the music (LU) and the share of the effects'
// sounding 100 ms windows louder than the music's median 100 ms window.
// seam: the longest run of silence (1 ms blocks under -50 dBFS) across each
// file's loop point, the last second followed by the first.
// Output is "key value" lines; the exit code is 1 for an unreadable file.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Audio {
    int rate = 0;
    int channels = 0;
    std::vector<std::vector<double>> ch;  // full scale = 1
    size_t frames() const { return ch.empty() ? 0 : ch[0].size(); }
};

uint32_t le(const std::string& b, size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b.at(at + static_cast<size_t>(i)));
    return v;
}

// PCM 16/24/32-bit or 32-bit float, plain or extensible. A data chunk whose
// size was never written (a recording cut short) runs to the end of the file.
Audio readWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot open");
    std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || b.compare(0, 4, "RIFF") || b.compare(8, 4, "WAVE"))
        throw std::runtime_error(path + ": not a RIFF WAVE file");
    Audio a;
    int format = 0, bits = 0;
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        size_t size = le(b, at + 4, 4);
        const size_t body = at + 8;
        if (id == "fmt ") {
            format = static_cast<int>(le(b, body, 2));
            a.channels = static_cast<int>(le(b, body + 2, 2));
            a.rate = static_cast<int>(le(b, body + 4, 4));
            bits = static_cast<int>(le(b, body + 14, 2));
            if (format == 0xFFFE && size >= 26) format = static_cast<int>(le(b, body + 24, 2));
        } else if (id == "data") {
            if (!a.channels || !bits) throw std::runtime_error(path + ": data before fmt");
            if (size == 0 || size == 0xFFFFFFFFu || size > b.size() - body) size = b.size() - body;
            const size_t bytes = static_cast<size_t>(bits / 8);
            const size_t frameBytes = bytes * static_cast<size_t>(a.channels);
            const size_t n = size / frameBytes;
            a.ch.assign(static_cast<size_t>(a.channels), std::vector<double>(n));
            for (size_t f = 0; f < n; ++f)
                for (int c = 0; c < a.channels; ++c) {
                    const size_t p = body + f * frameBytes + static_cast<size_t>(c) * bytes;
                    double v = 0;
                    if (format == 3 && bits == 32) {
                        uint32_t u = le(b, p, 4);
                        float x;
                        std::memcpy(&x, &u, 4);
                        v = x;
                    } else if (format == 1 && bits == 16) {
                        v = static_cast<int16_t>(le(b, p, 2)) / 32768.0;
                    } else if (format == 1 && bits == 24) {
                        v = static_cast<int32_t>(le(b, p, 3) << 8) / 2147483648.0;
                    } else if (format == 1 && bits == 32) {
                        v = static_cast<int32_t>(le(b, p, 4)) / 2147483648.0;
                    } else {
                        throw std::runtime_error(path + ": unsupported sample format");
                    }
                    a.ch[static_cast<size_t>(c)][f] = v;
                }
            return a;
        }
        at = body + size + (size & 1);
    }
    throw std::runtime_error(path + ": no data chunk");
}

struct Biquad {
    double b0, b1, b2, a1, a2;
    double z1 = 0, z2 = 0;
    double step(double x) {  // transposed direct form II
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two stages of the K-weighting filter at any sample rate: a high shelf
// of about +4 dB above 1.5 kHz (the head), then a high-pass near 38 Hz.
std::vector<double> kWeighted(const std::vector<double>& x, int rate) {
    const double fs = rate;
    double K = std::tan(kPi * 1681.974450955533 / fs);
    const double Q = 0.7071752369554196, Vh = std::pow(10.0, 3.999843853973347 / 20.0);
    const double Vb = std::pow(Vh, 0.4996667741545416);
    double a0 = 1 + K / Q + K * K;
    Biquad shelf{(Vh + Vb * K / Q + K * K) / a0, 2 * (K * K - Vh) / a0, (Vh - Vb * K / Q + K * K) / a0,
                 2 * (K * K - 1) / a0, (1 - K / Q + K * K) / a0};
    K = std::tan(kPi * 38.13547087602444 / fs);
    const double Qh = 0.5003270373238773;
    a0 = 1 + K / Qh + K * K;
    Biquad highpass{1, -2, 1, 2 * (K * K - 1) / a0, (1 - K / Qh + K * K) / a0};
    std::vector<double> y(x.size());
    for (size_t i = 0; i < x.size(); ++i) y[i] = highpass.step(shelf.step(x[i]));
    return y;
}

double lufs(double meanSquare) { return meanSquare > 0 ? -0.691 + 10 * std::log10(meanSquare) : -200; }
double dB(double x) { return x > 0 ? 20 * std::log10(x) : -200; }

// Mean squares of K-weighted blocks of `length` seconds every `hop` seconds,
// summed over the channels (left and right weigh 1).
std::vector<double> blockPowers(const std::vector<std::vector<double>>& weighted, int rate, double length,
                                double hop) {
    const size_t n = weighted.empty() ? 0 : weighted[0].size();
    const size_t len = static_cast<size_t>(length * rate), step = static_cast<size_t>(hop * rate);
    std::vector<double> out;
    if (n < len) return out;
    // Running sums make every block O(1).
    std::vector<double> prefix(n + 1, 0);
    for (size_t i = 0; i < n; ++i) {
        double s = 0;
        for (const auto& c : weighted) s += c[i] * c[i];
        prefix[i + 1] = prefix[i] + s;
    }
    for (size_t start = 0; start + len <= n; start += step)
        out.push_back((prefix[start + len] - prefix[start]) / static_cast<double>(len));
    return out;
}

double integrated(const std::vector<double>& blocks) {
    auto gatedMean = [&](double gate) {
        double sum = 0;
        int count = 0;
        for (double p : blocks)
            if (lufs(p) > gate) {
                sum += p;
                ++count;
            }
        return count ? sum / count : 0.0;
    };
    const double relative = lufs(gatedMean(-70)) - 10;
    return lufs(gatedMean(std::max(-70.0, relative)));
}

std::vector<std::vector<double>> weigh(const Audio& a) {
    std::vector<std::vector<double>> w;
    for (const auto& c : a.ch) w.push_back(kWeighted(c, a.rate));
    return w;
}

// The highest magnitude between samples too: each sample gap interpolated at
// its quarters by a Hann-windowed sinc of 32 taps.
double truePeak(const Audio& a) {
    constexpr int kHalf = 16, kPhases = 4;
    double taps[kPhases][2 * kHalf];
    for (int p = 0; p < kPhases; ++p)
        for (int k = 0; k < 2 * kHalf; ++k) {
            const double t = double(k - kHalf + 1) - double(p) / kPhases;  // distance from the point
            const double sinc = t == 0 ? 1 : std::sin(kPi * t) / (kPi * t);
            const double w = 0.5 + 0.5 * std::cos(kPi * t / kHalf);
            taps[p][k] = sinc * w;
        }
    double peak = 0;
    for (const auto& c : a.ch) {
        const size_t n = c.size();
        for (size_t i = 0; i < n; ++i) {
            peak = std::max(peak, std::fabs(c[i]));
            if (i + kHalf >= n || i + 1 < size_t(kHalf)) continue;
            for (int p = 1; p < kPhases; ++p) {
                double v = 0;
                for (int k = 0; k < 2 * kHalf; ++k) v += taps[p][k] * c[i + 1 + size_t(k) - kHalf];
                peak = std::max(peak, std::fabs(v));
            }
        }
    }
    return peak;
}

double stereoSpreadDb(const Audio& a) {
    if (a.channels < 2) return -200;
    double side = 0, mid = 0;
    for (size_t i = 0; i < a.frames(); ++i) {
        const double l = a.ch[0][i], r = a.ch[1][i];
        side += (l - r) * (l - r);
        mid += (l + r) * (l + r);
    }
    return side > 0 && mid > 0 ? 10 * std::log10(side / mid) : -200;
}

Audio skipped(Audio a, double seconds) {
    const size_t n = std::min(a.frames(), static_cast<size_t>(seconds * a.rate));
    for (auto& c : a.ch) c.erase(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(n));
    return a;
}

int mix(int argc, char** argv) {
    std::string file, music;
    double skip = 0, musicGain = 1;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--skip" && i + 1 < argc)
            skip = std::stod(argv[++i]);
        else if (arg == "--music" && i + 1 < argc)
            music = argv[++i];
        else if (arg == "--music-gain" && i + 1 < argc)
            musicGain = std::stod(argv[++i]);
        else if (file.empty())
            file = arg;
        else
            throw std::runtime_error("unexpected argument " + arg);
    }
    if (file.empty()) throw std::runtime_error("mix needs a file");
    const Audio a = skipped(readWav(file), skip);
    if (a.frames() < static_cast<size_t>(a.rate))
        throw std::runtime_error(file + ": under a second of sound");

    double peak = 0;
    size_t over = 0;
    const size_t block = static_cast<size_t>(a.rate / 20);
    size_t sounding = 0, overBlocks = 0;
    for (size_t start = 0; start + block <= a.frames(); start += block) {
        bool loud = false, clipped = false;
        for (const auto& c : a.ch)
            for (size_t i = start; i < start + block; ++i) {
                const double v = std::fabs(c[i]);
                peak = std::max(peak, v);
                if (v > 1.0) {
                    ++over;
                    clipped = true;
                }
                if (v > 0.001) loud = true;
            }
        sounding += loud;
        overBlocks += clipped;
    }
    const auto weighted = weigh(a);
    const std::vector<double> momentary = blockPowers(weighted, a.rate, 0.4, 0.1);
    std::vector<double> shortTerm = blockPowers(weighted, a.rate, 3.0, 1.0);
    for (double& p : shortTerm) p = lufs(p);
    std::sort(shortTerm.begin(), shortTerm.end());
    auto percentile = [&](double q) {
        return shortTerm.empty() ? -200.0 : shortTerm[static_cast<size_t>(q * double(shortTerm.size() - 1))];
    };
    std::printf("seconds %.1f\n", double(a.frames()) / a.rate);
    std::printf("peak_dbfs %.2f\n", dB(peak));
    std::printf("samples_over_full_scale %zu\n", over);
    std::printf("sounding_blocks_over_full_scale_percent %.2f\n",
                sounding ? 100.0 * double(overBlocks) / double(sounding) : 0.0);
    std::printf("true_peak_dbtp %.2f\n", dB(truePeak(a)));
    std::printf("stereo_spread_db %.2f\n", stereoSpreadDb(a));
    std::printf("integrated_lufs %.2f\n", integrated(momentary));
    std::printf("short_term_lufs_p10 %.2f\n", percentile(0.1));
    std::printf("short_term_lufs_p50 %.2f\n", percentile(0.5));
    std::printf("short_term_lufs_p90 %.2f\n", percentile(0.9));
    if (!music.empty()) {
        // The music file is mono; the mixer pans it to the middle of a stereo
        // pair at -3 dB a side, which sums to the same power.
        Audio m = readWav(music);
        for (auto& c : m.ch)
            for (double& v : c) v *= musicGain;
        std::printf("music_alone_lufs %.2f\n", integrated(blockPowers(weigh(m), m.rate, 0.4, 0.1)));
    }
    return 0;
}

int over(int argc, char** argv) {
    std::vector<std::string> files;
    double skip = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--skip" && i + 1 < argc)
            skip = std::stod(argv[++i]);
        else
            files.push_back(arg);
    }
    if (files.size() != 2) throw std::runtime_error("over needs the effects and the music recordings");
    const Audio fx = skipped(readWav(files[0]), skip), music = skipped(readWav(files[1]), skip);
    const auto fxWeighted = weigh(fx), musicWeighted = weigh(music);
    std::vector<double> fxWindows = blockPowers(fxWeighted, fx.rate, 0.1, 0.1);
    std::vector<double> musicWindows = blockPowers(musicWeighted, music.rate, 0.1, 0.1);
    std::vector<double> sortedMusic;
    for (double p : musicWindows)
        if (lufs(p) > -70) sortedMusic.push_back(p);
    std::sort(sortedMusic.begin(), sortedMusic.end());
    const double median = sortedMusic.empty() ? 0 : sortedMusic[sortedMusic.size() / 2];
    size_t sounding = 0, above = 0;
    for (double p : fxWindows) {
        if (lufs(p) <= -70) continue;
        ++sounding;
        above += p > median;
    }
    const double fxLufs = integrated(blockPowers(fxWeighted, fx.rate, 0.4, 0.1));
    const double musicLufs = integrated(blockPowers(musicWeighted, music.rate, 0.4, 0.1));
    std::printf("effects_lufs %.2f\n", fxLufs);
    std::printf("music_lufs %.2f\n", musicLufs);
    std::printf("effects_over_music_lu %.2f\n", fxLufs - musicLufs);
    std::printf("music_median_window_lufs %.2f\n", lufs(median));
    std::printf("effects_windows_over_music_median_percent %.1f\n",
                sounding ? 100.0 * double(above) / double(sounding) : 0.0);
    return 0;
}

int seam(int argc, char** argv) {
    int status = 0;
    for (int i = 2; i < argc; ++i) {
        const Audio a = readWav(argv[i]);
        const size_t span = std::min(a.frames(), static_cast<size_t>(a.rate));
        std::vector<double> around;
        for (size_t f = a.frames() - span; f < a.frames(); ++f) around.push_back(a.ch[0][f]);
        for (size_t f = 0; f < span; ++f) around.push_back(a.ch[0][f]);
        const size_t block = static_cast<size_t>(a.rate / 1000);
        const double quiet = std::pow(10.0, -50.0 / 20);
        size_t run = 0, longest = 0;
        for (size_t b = 0; b + block <= around.size(); b += block) {
            double sum = 0;
            for (size_t j = b; j < b + block; ++j) sum += around[j] * around[j];
            run = std::sqrt(sum / double(block)) < quiet ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        std::printf("%s silence_ms %.0f\n", argv[i], double(longest * block) * 1000 / a.rate);
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc >= 3 && std::string(argv[1]) == "mix") return mix(argc, argv);
        if (argc >= 3 && std::string(argv[1]) == "seam") return seam(argc, argv);
        if (argc >= 4 && std::string(argv[1]) == "over") return over(argc, argv);
        std::fprintf(stderr,
                     "usage: jovarin_measure_mix mix FILE.wav [--skip S] [--music FILE.wav --music-gain G]\n"
                     "       jovarin_measure_mix over EFFECTS.wav MUSIC.wav [--skip S]\n"
                     "       jovarin_measure_mix seam FILE.wav...\n");
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "jovarin_measure_mix: %s\n", e.what());
        return 1;
    }
}
