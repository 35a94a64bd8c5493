// Reads the baked cue sheet and WAV files the way a player would, with its
// own small readers, and checks what the game and the ear need from them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Parses a text cue sheet and the WAV files it names, then measures length, peak, loudness, pitch
// and loop seams against a table of expected cues and fixed limits. The fixture loads everything
// once into static members before its first test. A load error is kept as text there, and each
// test then fails with it in SetUp, before its body runs. The tests only read the shared data and
// join sheet, samples and table by cue name. Loudness is compared twice, once with the bus gain
// for the final mix and once without it.
const fs::path kAssets = JOVARIN_ASSET_DIR;
// Dividing by 32768 maps the lowest 16-bit sample, -32768, to exactly -1.0, so levels here are
// fractions of full scale.
constexpr double kFullScale = 32768.0;

struct SheetCue {
    int id = -1;
    std::string name;
    std::vector<int> categories;
    bool loop = false;
    double volume = 0;
    int limit = 0;
    double busGain = 1;  // of its first category
    std::string file;
};

// Order matters in the sheet: the header comes first, a bus before the categories that name it,
// and a category before its cues. For example, "bus fx 0.5", "category 2 fx" and then "7 hit 2,5 0
// 0.8 3 hit.wav" give cue 7 the categories 2 and 5, no loop, volume 0.8, limit 3 and bus gain 0.5.
std::vector<SheetCue> readCueSheet(const fs::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("missing " + path.string());
    std::vector<SheetCue> cues;
    bool header = false;
    std::map<std::string, double> buses;
    std::map<int, double> categoryGain;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        if (!header) {
            // The whole line is compared, so even a trailing space or carriage return is refused.
            if (line != "cuesheet 2") throw std::runtime_error("first line is '" + line + "'");
            header = true;
            continue;
        }
        std::string first, name;
        words >> first;
        if (first == "bus" || first == "category") {
            double gain = 0;
            // For a category line, gain briefly holds the category number, not a gain. A category
            // naming a bus not yet read falls through to the throw.
            if (first == "bus" && words >> name >> gain)
                buses[name] = gain;
            else if (first == "category" && words >> gain >> name && buses.count(name))
                categoryGain[int(gain)] = buses[name];
            else
                throw std::runtime_error("bad line '" + line + "'");
            continue;
        }
        // The first word was taken as text, but for a cue it is the numeric id. Reloading the line
        // starts again from its beginning, and clear() drops the end-of-stream flag that a
        // one-word line leaves set.
        words.clear();
        words.str(line);
        SheetCue cue;
        std::string categories, loop, extra;
        if (!(words >> cue.id >> cue.name >> categories >> loop >> cue.volume >> cue.limit >> cue.file) ||
            (words >> extra))
            throw std::runtime_error("bad cue line '" + line + "'");
        std::istringstream list(categories);
        // An item that does not start with a number, or an empty one as in "4,,5", makes stoi
        // throw, and the fixture reports that as a load error.
        for (std::string c; std::getline(list, c, ',');) cue.categories.push_back(std::stoi(c));
        if (loop != "0" && loop != "1") throw std::runtime_error("bad loop flag in '" + line + "'");
        cue.loop = loop == "1";
        // Only the first category decides the bus; with no category line for it the gain stays 1.
        if (auto g = categoryGain.find(cue.categories.at(0)); g != categoryGain.end())
            cue.busGain = g->second;
        cues.push_back(cue);
    }
    if (!header) throw std::runtime_error("empty cue sheet");
    return cues;
}

struct Wav {
    int rate = 0;
    std::vector<int16_t> samples;
    double seconds() const { return double(samples.size()) / rate; }
};

// Reads a little-endian number by going from the highest byte down. The bytes 44 AC 00 00 give 0,
// 0, 0xAC and then 0xAC44, which is 44100. Reading past the end throws, through at().
uint32_t le(const std::string& bytes, size_t at, int size) {
    uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes.at(at + i));
    return v;
}

// Accepts only what the cue sheet promises: PCM, mono, 16-bit, 44100 or 22050 Hz.
Wav readWav(const fs::path& path) {
    // Opening at the end lets tellg() give the file size; the seek back to 0 must come before the
    // read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw std::runtime_error("missing");
    std::string bytes(static_cast<size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // 44 bytes is the smallest complete file: 12 of RIFF header, 8 + 16 of format chunk and 8 of
    // data chunk header.
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        throw std::runtime_error("not a RIFF WAVE file");
    // The RIFF size leaves out its own field and the four-byte tag before it, hence the 8.
    if (le(bytes, 4, 4) != bytes.size() - 8) throw std::runtime_error("RIFF size does not match the file");
    Wav wav;
    bool haveFormat = false, haveData = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        std::string id = bytes.substr(at, 4);
        uint32_t size = le(bytes, at + 4, 4);
        // Checked before any chunk body is read, because the data loop below goes through a raw
        // pointer without bounds checks.
        if (at + 8 + size > bytes.size()) throw std::runtime_error("chunk " + id + " runs past the end");
        if (id == "fmt ") {
            // The size test comes first: the fields read here and below reach 16 bytes into the
            // chunk body.
            if (size < 16 || le(bytes, at + 8, 2) != 1 || le(bytes, at + 10, 2) != 1 ||
                le(bytes, at + 22, 2) != 16)
                throw std::runtime_error("not 16-bit mono PCM");
            wav.rate = static_cast<int>(le(bytes, at + 12, 4));
            if (wav.rate != 44100 && wav.rate != 22050) throw std::runtime_error("unexpected sample rate");
            if (le(bytes, at + 16, 4) != uint32_t(wav.rate) * 2 || le(bytes, at + 20, 2) != 2)
                throw std::runtime_error("byte rate or block align wrong");
            haveFormat = true;
        } else if (id == "data") {
            // Requiring the format first also means that a returned Wav has a non-zero rate, which
            // seconds() divides by.
            if (!haveFormat || size % 2 != 0) throw std::runtime_error("data before format, or odd size");
            wav.samples.resize(size / 2);
            // Unsigned bytes keep the low byte from being sign-extended into the high one: FE FF
            // becomes 0xFFFE, which is -2.
            const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data()) + at + 8;
            for (size_t i = 0; i < wav.samples.size(); ++i)
                wav.samples[i] = static_cast<int16_t>(data[2 * i] | (data[2 * i + 1] << 8));
            haveData = true;
        }
        // Chunks start at even offsets, so an odd size is followed by one pad byte: size 5
        // advances by 8 + 5 + 1 = 14. Chunks with other ids are skipped the same way.
        at += 8 + size + (size & 1);
    }
    if (!haveData) throw std::runtime_error("no data chunk");
    return wav;
}

// RMS over the 10 ms blocks within 20 dB of the loudest block.
double gatedRms(const Wav& wav) {
    // 441 samples at 44100 Hz, and 220 at 22050 Hz after rounding down.
    const size_t block = static_cast<size_t>(wav.rate / 100);
    std::vector<double> power;
    for (size_t begin = 0; begin < wav.samples.size(); begin += block) {
        size_t end = std::min(wav.samples.size(), begin + block);
        double sum = 0;
        for (size_t i = begin; i < end; ++i) sum += std::pow(wav.samples[i] / kFullScale, 2);
        // The last block may be short, so it is averaged over its own length.
        power.push_back(sum / double(end - begin));
    }
    // These are powers, not amplitudes, so 20 dB is a factor of 100. The gate keeps pauses and
    // fading tails from pulling the level down. The loudest block passes its own gate, so count
    // ends at 1 or more.
    const double gate = *std::max_element(power.begin(), power.end()) / 100;
    double sum = 0;
    int count = 0;
    for (double p : power)
        if (p >= gate) {
            sum += p;
            ++count;
        }
    return std::sqrt(sum / count);
}

double peakOf(const Wav& wav) {
    int peak = 0;
    // Widened to int first, since 32768, the magnitude of the lowest sample, does not fit in 16
    // bits.
    for (int16_t s : wav.samples) peak = std::max(peak, std::abs(int(s)));
    return peak / kFullScale;
}

// A rough measure of pitch: a plain 440 Hz sine gives about 880. Zero counts as positive, so a
// touch of zero from above is no crossing.
double zeroCrossingsPerSecond(const Wav& wav) {
    int crossings = 0;
    for (size_t i = 1; i < wav.samples.size(); ++i)
        if ((wav.samples[i - 1] < 0) != (wav.samples[i] < 0)) ++crossings;
    return crossings / wav.seconds();
}

struct ExpectedCue {
    const char* name;
    bool music;
    bool loop;
    double minSeconds, maxSeconds;
};

// What the game plays and how: music on category 4, the charge hums loop.
const ExpectedCue kExpected[] = {
    {"se_select", false, false, 0.02, 0.4},     {"se_hit", false, false, 0.03, 0.6},
    {"se_lightning", false, false, 0.1, 1.5},   {"se_lightning_ball", false, true, 0.2, 3.0},
    {"se_lightning2P", false, false, 0.1, 1.5}, {"se_lightning_ball2P", false, true, 0.2, 3.0},
    {"se_damage1", false, false, 0.02, 0.25},  // re-pitched per enemy of a shot: keep it brief
    {"se_damage2", false, false, 0.05, 1.0},    {"se_eat", false, false, 0.05, 1.0},
    {"bgm_main", true, true, 50, 75},           {"bgm_clear", true, true, 3, 15},
    {"bgm_boss", true, true, 20, 90},           {"bgm_rescued", true, true, 20, 90},
    {"jingle_video", false, true, 3, 15},  // the continue video's, played by the host over it
};

class BakedAudio : public testing::Test {
protected:
    // Exceptions are turned into text here so that every test can report the same cause. Loading
    // stops at the first bad file, leaving the maps partly filled.
    static void SetUpTestSuite() {
        try {
            cues_ = readCueSheet(kAssets / "CueSheet_0.cues");
            for (const SheetCue& cue : cues_) {
                try {
                    wavs_[cue.name] = readWav(kAssets / cue.file);
                } catch (const std::exception& e) {
                    throw std::runtime_error(cue.file + ": " + e.what());
                }
            }
        } catch (const std::exception& e) {
            loadError_ = e.what();
        }
    }
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test works on partly
        // loaded data.
        if (!loadError_.empty()) FAIL() << loadError_;
    }
    static const SheetCue* find(const std::string& name) {
        for (const SheetCue& cue : cues_)
            if (cue.name == name) return &cue;
        return nullptr;
    }
    static inline std::vector<SheetCue> cues_;
    static inline std::map<std::string, Wav> wavs_;
    static inline std::string loadError_;
};

TEST_F(BakedAudio, SheetListsEveryGameCueOnItsCategory) {
    // Together with the lookup of each expected name below, the equal count rules out extra cues
    // and repeated names.
    ASSERT_EQ(cues_.size(), std::size(kExpected));
    std::vector<int> ids;
    for (const SheetCue& cue : cues_) ids.push_back(cue.id);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "cue ids repeat";

    for (const ExpectedCue& expected : kExpected) {
        SCOPED_TRACE(expected.name);
        const SheetCue* cue = find(expected.name);
        ASSERT_NE(cue, nullptr);
        ASSERT_FALSE(cue->categories.empty());
        if (expected.music) {
            EXPECT_EQ(cue->categories[0], 4);
        } else {
            EXPECT_GE(cue->categories[0], 0);
            EXPECT_LE(cue->categories[0], 6);
            EXPECT_NE(cue->categories[0], 4) << "effects stay off the music player";
        }
        EXPECT_EQ(cue->loop, expected.loop);
        EXPECT_GT(cue->volume, 0);
        EXPECT_LE(cue->volume, 1);
        // Joining an absolute path to kAssets would replace the folder altogether, and ".." could
        // climb out of it.
        EXPECT_FALSE(fs::path(cue->file).is_absolute());
        EXPECT_EQ(cue->file.find(".."), std::string::npos);
    }
    // Stopping a charge may stop its whole player; the two must not share one.
    EXPECT_NE(find("se_lightning_ball")->categories[0], find("se_lightning_ball2P")->categories[0]);
}

TEST_F(BakedAudio, FilesAreAudibleWithoutClipping) {
    for (const ExpectedCue& expected : kExpected) {
        SCOPED_TRACE(expected.name);
        ASSERT_NE(find(expected.name), nullptr);
        const Wav& wav = wavs_.at(expected.name);
        EXPECT_GE(wav.seconds(), expected.minSeconds);
        EXPECT_LE(wav.seconds(), expected.maxSeconds);
        double peak = peakOf(wav);
        EXPECT_GT(peak, 0.25) << "too quiet to be the sound it should be";
        EXPECT_LT(peak, 0.97) << "at or near full scale";
    }
}

TEST_F(BakedAudio, NothingClicksAtTheEdgesOrTheLoopSeam) {
    // 2% of full scale, or 655 sample steps.
    constexpr int kNearZero = int(0.02 * kFullScale);
    for (const SheetCue& cue : cues_) {
        SCOPED_TRACE(cue.name);
        const auto& s = wavs_.at(cue.name).samples;
        // Keeps the two 1000-sample windows below inside the file and apart from each other.
        ASSERT_GE(s.size(), 2000u);
        if (!cue.loop) {
            EXPECT_LE(std::abs(int(s.front())), kNearZero);
            EXPECT_LE(std::abs(int(s.back())), kNearZero);
            continue;
        }
        // Music plays on across its loop point, so the seam need not be quiet;
        // it must not jump further than the waveform does next to it.
        int local = 0;
        for (size_t i = 1; i < 1000; ++i)
            local =
                std::max({local, std::abs(s[i] - s[i - 1]), std::abs(s[s.size() - i] - s[s.size() - i - 1])});
        // Playback goes from the last sample straight to the first. If the largest nearby step is
        // 2000, a seam step of 1500 passes; if it is 300, the limit is still 655.
        EXPECT_LE(std::abs(int(s.back()) - int(s.front())), std::max(local, kNearZero))
            << "the loop seam jumps";
    }
}

// The longest stretch around the loop point (the last second, then the first)
// where every 1 ms block stays under -50 dBFS.
double silenceAcrossSeamMs(const Wav& wav) {
    const size_t block = static_cast<size_t>(wav.rate / 1000), span = static_cast<size_t>(wav.rate);
    const auto& s = wav.samples;
    // The end is laid before the beginning, in the order a loop plays them. A file shorter than a
    // second is used whole on both sides.
    std::vector<int16_t> seam(s.end() - static_cast<std::ptrdiff_t>(std::min(span, s.size())), s.end());
    seam.insert(seam.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(std::min(span, s.size())));
    // About 104 in raw sample units, which is why the sums below are not divided by full scale.
    const double quiet = kFullScale * std::pow(10.0, -50.0 / 20);
    size_t run = 0, longest = 0;
    for (size_t b = 0; b + block <= seam.size(); b += block) {
        double sum = 0;
        for (size_t i = b; i < b + block; ++i) sum += double(seam[i]) * seam[i];
        // One louder block ends the run, so separate short gaps do not add up.
        run = std::sqrt(sum / double(block)) < quiet ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    // Converted from samples because a block is not exactly 1 ms: at 44100 Hz, 30 blocks of 44
    // samples make 29.9 ms, which still meets the 30 ms limit, and 31 do not.
    return double(longest * block) * 1000 / wav.rate;
}

TEST_F(BakedAudio, MusicCarriesThroughItsLoopPoint) {
    for (const ExpectedCue& expected : kExpected) {
        if (!expected.music) continue;
        SCOPED_TRACE(expected.name);
        EXPECT_LE(silenceAcrossSeamMs(wavs_.at(expected.name)), 30.0);
    }
}

TEST_F(BakedAudio, EffectsSitUnderTheMusicAndFewOfOneCueSoundAtOnce) {
    // As played: the file's level times its bus and volume. The music is the
    // bed (the player ducks it under hits); no effect is as loud as it.
    auto played = [&](const SheetCue& cue) { return gatedRms(wavs_.at(cue.name)) * cue.busGain * cue.volume; };
    const double music = played(*find("bgm_main"));
    for (const ExpectedCue& expected : kExpected) {
        if (expected.music) continue;
        SCOPED_TRACE(expected.name);
        const SheetCue* cue = find(expected.name);
        ASSERT_NE(cue, nullptr);
        // -2 dB is a ratio of about 0.79: with music at 0.10, an effect may reach 0.079.
        EXPECT_LE(20 * std::log10(played(*cue) / music), -2.0);
        EXPECT_GE(cue->limit, 1);
        EXPECT_LE(cue->limit, 3);
    }
}

// Within its bus; the buses then set the mix.
TEST_F(BakedAudio, LoudnessIsBalancedAcrossEffectsAndMusic) {
    double loudest = 0, quietest = 1;
    std::string report;
    for (const SheetCue& cue : cues_) {
        // The bus gain is left out on purpose of this comparison, so effects and music are held to
        // one range before the mix.
        double level = gatedRms(wavs_.at(cue.name)) * cue.volume;
        loudest = std::max(loudest, level);
        quietest = std::min(quietest, level);
        report += cue.name + " " + std::to_string(20 * std::log10(level)) + " dB\n";
    }
    // 6 dB means the loudest cue has at most about twice the amplitude of the quietest. The report
    // lists every cue's level, so a failure shows which one stands out.
    EXPECT_LE(20 * std::log10(loudest / quietest), 6.0) << report;
}

TEST_F(BakedAudio, SecondPlayerSoundsAreALittleLower) {
    for (auto [first, second] : {std::pair{"se_lightning", "se_lightning2P"},
                                 std::pair{"se_lightning_ball", "se_lightning_ball2P"}}) {
        SCOPED_TRACE(second);
        // Rates per second make clips of different lengths comparable. If the first sound has 1000
        // crossings per second, the second must lie between 600 and 970.
        double ratio = zeroCrossingsPerSecond(wavs_.at(second)) / zeroCrossingsPerSecond(wavs_.at(first));
        EXPECT_GT(ratio, 0.6);
        EXPECT_LT(ratio, 0.97);
    }
}

}  // namespace
