// The OpenAL sound system against OpenAL Soft's wave-file writer, a real
// mixer that needs no sound card. Skips when OpenAL Soft cannot open it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <filesystem>
#include <fstream>
#include <thread>

#include "TempDir.h"
#include "host/common/openal/OpenAlSound.h"

namespace fs = std::filesystem;
using host::PlaybackStatus;

namespace {

using Log = test_support::LogSystem;

// Writes a mono 16-bit PCM WAVE at 44100 Hz. The phase step of 0.06 radians a sample gives a tone
// near 421 Hz, and the peak of 8000 stays well inside the int16 range. The temporary stream closes
// at the end of its statement, so the file is complete on return.
void writeTone(const std::string& path, double seconds) {
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    std::string data;
    int n = static_cast<int>(seconds * 44100);
    for (int i = 0; i < n; ++i) data += u16(static_cast<uint16_t>(int16_t(8000 * std::sin(i * 0.06))));
    // In order: format 1 (PCM), one channel, the rate, bytes a second (44100 × 2 = 88200), bytes a
    // frame, bits a sample. These must agree with each other and with the int16 data.
    std::string fmt = u16(1) + u16(1) + u32(44100) + u32(88200) + u16(2) + u16(16);
    std::string body =
        "WAVE" + std::string("fmt ") + u32(16) + fmt + "data" + u32(uint32_t(data.size())) + data;
    std::ofstream(path, std::ios::binary) << "RIFF" << u32(uint32_t(body.size())) << body;
}

// Each test gets its own asset directory and sound system, while the OpenAL configuration and the
// recording's directory serve the whole suite.
class DesktopSound : public ::testing::Test {
protected:
    // OpenAL Soft reads its configuration once per process: one for the suite.
    static void SetUpTestSuite() {
        confDir = test_support::makeTempDir("jv-alconf");
        ASSERT_FALSE(confDir.empty());
        std::ofstream(confDir + "/alsoft.conf")
            << "[general]\ndrivers = wave\n[wave]\nfile = " << confDir << "/mix.wav\n";
        // Has to be set before the first test opens a device, since a later change would not be
        // read.
        setenv("ALSOFT_CONF", (confDir + "/alsoft.conf").c_str(), 1);
    }
    static void TearDownTestSuite() { fs::remove_all(confDir); }
    void SetUp() override {
        root = test_support::makeTempDir("jv-al");
        ASSERT_FALSE(root.empty());
        fs::create_directories(root + "/audio");
        writeTone(root + "/audio/blip.wav", 0.05);
        writeTone(root + "/audio/hum.wav", 0.2);
        // Has the RIFF and WAVE marks but no complete chunk after them, so loading it must fail
        // and leave one log line.
        std::ofstream(root + "/audio/broken.wav") << "RIFF....WAVEjunk";
        // The tests lean on two columns: the fourth, where hum's 1 makes it loop, and the sixth,
        // where zap's 2 is its instance limit. hum and zap share one file.
        std::ofstream(root + "/CueSheet_0.cues") << "cuesheet 2\n"
                                                    "bus effects 0.5\n"
                                                    "category 1 effects\n"
                                                    "0 blip 0 0 1.0 0 audio/blip.wav\n"
                                                    "1 hum 3 1 0.5 0 audio/hum.wav\n"
                                                    "2 broken 1 0 1.0 0 audio/broken.wav\n"
                                                    "3 zap 1 0 1.0 2 audio/hum.wav\n";
        sound = std::make_unique<host::OpenAlSound>(root, &log);
        // A skip here also skips the test's body, but TearDown still runs and removes the
        // directory.
        if (!sound->open()) GTEST_SKIP() << "OpenAL Soft's wave writer is not available";
    }
    void TearDown() override {
        // The sound system goes before its files. A test may already have reset it, in which case
        // this does nothing.
        sound.reset();
        fs::remove_all(root);
    }
    // Polls every 10 ms for about two seconds at most. The last call to done() counts a condition
    // that came true during the final sleep.
    static bool waitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 200 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    }
    static inline std::string confDir;
    std::string root;
    // Declared before sound, which holds a pointer to it: members are destroyed in reverse order,
    // so the log outlives its user.
    Log log;
    std::unique_ptr<host::OpenAlSound> sound;
};

// Tells the two final states apart: PlayEnd is a cue that ran out by itself, Removed is one that
// was stopped or could never start.
TEST_F(DesktopSound, PlaysCuesToTheirEndOrUntilStopped) {
    ASSERT_TRUE(sound->loadCueSheet("CueSheet_0"));
    // The broken cue stays in the list although its file did not load; it only fails when started,
    // further down.
    ASSERT_EQ(sound->cues().size(), 4u);
    ASSERT_EQ(log.lines.size(), 1u);  // the broken file, named
    EXPECT_NE(log.lines[0].find("broken"), std::string::npos);

    auto fx = sound->createPlayer(0);
    auto charge = sound->createPlayer(3);
    fx->setCue("blip");
    uint64_t blip = fx->start();
    charge->setCue("hum");
    // 1200 cents is one octave up, so the 0.2 s hum passes in 0.1 s.
    charge->setPitch(1200);
    uint64_t hum = charge->start();
    EXPECT_EQ(fx->status(blip), PlaybackStatus::Playing);
    EXPECT_TRUE(waitFor([&] { return fx->status(blip) == PlaybackStatus::PlayEnd; }));
    std::this_thread::sleep_for(
        std::chrono::milliseconds(300));                      // past the hum's length, even doubled in rate
    EXPECT_EQ(charge->status(hum), PlaybackStatus::Playing);  // it loops

    fx->setCue("broken");
    // start() hands back an id even when nothing can play, so callers learn of the failure through
    // status().
    EXPECT_EQ(fx->status(fx->start()), PlaybackStatus::Removed);
    fx->setCue("no_such_cue");
    EXPECT_EQ(fx->status(fx->start()), PlaybackStatus::Removed);

    charge->stop();
    EXPECT_EQ(charge->status(hum), PlaybackStatus::Removed);
}

// The hum starts first and is older than every blip, so its survival shows that age alone does not
// decide: a looping playback is passed over.
TEST_F(DesktopSound, WhenEverySourceIsBusyTheOldestOneShotGivesWay) {
    ASSERT_TRUE(sound->loadCueSheet("CueSheet_0"));
    auto charge = sound->createPlayer(3);
    charge->setCue("hum");
    uint64_t hum = charge->start();
    auto fx = sound->createPlayer(0);
    fx->setCue("blip");
    std::vector<uint64_t> shots;
    // The starts must all happen within one blip's 50 ms; otherwise early blips would end by
    // themselves and free their sources.
    for (int i = 0; i < 40; ++i) shots.push_back(fx->start());
    EXPECT_EQ(fx->status(shots.front()), PlaybackStatus::Removed);
    EXPECT_EQ(fx->status(shots.back()), PlaybackStatus::Playing);
    EXPECT_EQ(charge->status(hum), PlaybackStatus::Playing);
    // Ends one playback by its id, where stop() above ends what the player has sounding.
    fx->stopPlayback(shots.back());
    EXPECT_EQ(fx->status(shots.back()), PlaybackStatus::Removed);
}

// The limit belongs to the cue and is counted across players. zap plays the 0.2 s file once, long
// enough that none should end by itself before the checks.
TEST_F(DesktopSound, ACueAtItsInstanceLimitStopsItsOldestPlayback) {
    ASSERT_TRUE(sound->loadCueSheet("CueSheet_0"));
    auto a = sound->createPlayer(1), b = sound->createPlayer(1);
    a->setCue("zap");
    b->setCue("zap");
    uint64_t first = a->start(), second = b->start();
    auto other = sound->createPlayer(0);
    // A different cue, started between the zaps, must not be counted towards their limit or
    // stopped by it.
    other->setCue("blip");
    uint64_t blip = other->start();
    uint64_t third = a->start();  // the limit is two: the oldest, on either player, gives way
    EXPECT_EQ(a->status(first), PlaybackStatus::Removed);
    EXPECT_EQ(b->status(second), PlaybackStatus::Playing);
    EXPECT_EQ(a->status(third), PlaybackStatus::Playing);
    EXPECT_EQ(other->status(blip), PlaybackStatus::Playing);
}

}  // namespace

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The recording's frames as (left, right) pairs, whatever sample format the
// writer chose; the header's sizes may be unwritten while the device is open.
std::vector<std::pair<float, float>> readStereo(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::pair<float, float>> out;
    // Reads n bytes at `at` as a little-endian number, highest byte first: 02 01 gives 1, then 1 ×
    // 256 + 2 = 258. Reading past the end throws through at().
    auto le = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = v << 8 | uint8_t(b.at(at + size_t(i)));
        return v;
    };
    int format = 0, channels = 0, bits = 0;
    // The first chunk follows the 12 bytes of RIFF, size and WAVE. Offsets below count from the
    // chunk's start, so its own 8-byte header is included.
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        size_t size = le(at + 4, 4);
        if (id == "fmt ") {
            format = int(le(at + 8, 2));
            channels = int(le(at + 10, 2));
            bits = int(le(at + 22, 2));
            // 0xFFFE marks the extensible layout, whose real format code opens the sub-format
            // field, 24 bytes into the chunk's data.
            if (format == 0xFFFE) format = int(le(at + 32, 2));
        } else if (id == "data") {
            // An empty result covers mono, other sample sizes and data that comes before its fmt
            // chunk; the caller reports it as no recording.
            if (channels < 2 || (bits != 16 && bits != 32)) return out;
            const size_t bytes = size_t(bits / 8), frame = bytes * size_t(channels);
            // Runs to the end of the file instead of trusting the chunk's size, and drops a
            // partial last frame.
            for (size_t p = at + 8; p + frame <= b.size(); p += frame) {
                auto sample = [&](size_t q) {
                    if (bits == 16) return float(int16_t(le(q, 2))) / 32768.0f;
                    uint32_t u = le(q, 4);
                    float x;
                    std::memcpy(&x, &u, 4);
                    return format == 3 ? x : float(int32_t(u)) / 2147483648.0f;
                };
                // Only the first two channels are kept; the step of a whole frame jumps over
                // others.
                out.push_back({sample(p), sample(p + bytes)});
            }
            return out;
        }
        // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return out;
}

}  // namespace

// The installed game's sounds: each WAVE encoded as the package encodes it,
// the .wav gone, and the player decodes the .ogg to the same sound.
TEST_F(DesktopSound, OggVorbisBesideTheCueSheetPlaysWhereTheWaveIsNot) {
    const std::string wav = root + "/audio/hum.wav", ogg = root + "/audio/hum.ogg";
    // The fixed serial number keeps the encoder from choosing a random one. Any non-zero exit
    // skips the test.
    if (std::system(("oggenc -Q -q 1 -s 1 -o " + ogg + " " + wav).c_str()) != 0)
        GTEST_SKIP() << "oggenc (vorbis-tools) is not installed";
    host::WavData source, decoded;
    std::string why;
    ASSERT_TRUE(host::decodeWav(slurp(wav), source, why)) << why;
    ASSERT_TRUE(host::decodeOgg(slurp(ogg), decoded, why)) << why;
    EXPECT_EQ(decoded.channels, 1);
    EXPECT_EQ(decoded.sampleRate, 44100);
    EXPECT_EQ(decoded.bitsPerSample, 16);
    ASSERT_EQ(decoded.samples.size(), source.samples.size());  // not a sample more or less
    // Lossy, but the same tone: the error is small beside the signal.
    double signal = 0, noise = 0;
    // samples holds bytes, two a sample, low byte first. The int16_t cast restores the sign: C0 E0
    // is 57536, which becomes -8000.
    for (size_t i = 0; i + 1 < source.samples.size(); i += 2) {
        double a = int16_t(source.samples[i] | source.samples[i + 1] << 8);
        double b = int16_t(decoded.samples[i] | decoded.samples[i + 1] << 8);
        signal += a * a;
        noise += (a - b) * (a - b);
    }
    // Tight enough to catch a shift in time too: four samples off would alone give about 2 × (1 −
    // cos 0.24) = 0.057 of the signal, over the 0.05 allowed.
    EXPECT_LT(noise, signal / 20);

    const std::string bytes = slurp(ogg);
    struct Bad {
        const char* what;
        std::string bytes;
        size_t limit;
        const char* says;  // null: may decode what is there, but must not crash
    } bad[] = {{"empty", "", 64u << 20, "not an Ogg Vorbis file"},
               {"a WAVE", slurp(wav), 64u << 20, "not an Ogg Vorbis file"},
               {"longer than the limit", bytes, 1000, "longer than 1000 bytes"},
               {"cut in half", bytes.substr(0, bytes.size() / 2), 64u << 20, nullptr}};
    for (const auto& b : bad) {
        host::WavData out;
        std::string reason;
        bool ok = host::decodeOgg(b.bytes, out, reason, b.limit);
        // Either result is accepted for the truncated file, but it must yield less sound than the
        // whole one.
        if (!b.says) {
            EXPECT_LT(out.samples.size(), source.samples.size()) << b.what;
            continue;
        }
        EXPECT_FALSE(ok) << b.what;
        EXPECT_NE(reason.find(b.says), std::string::npos) << b.what << ": " << reason;
    }

    // The cue sheet still names the .wav, so both hum and zap now depend on the .ogg being found;
    // a miss would add log lines.
    fs::remove(wav);
    ASSERT_TRUE(sound->loadCueSheet("CueSheet_0"));
    ASSERT_EQ(log.lines.size(), 1u) << log.lines.back();  // only the broken file
    auto player = sound->createPlayer(0);
    player->setCue("hum");
    uint64_t id = player->start();
    EXPECT_EQ(player->status(id), PlaybackStatus::Playing);
}

TEST_F(DesktopSound, APanPlacesTheNextStartToItsSide) {
    ASSERT_TRUE(sound->loadCueSheet("CueSheet_0"));
    auto fx = sound->createPlayer(0);
    fx->setCue("blip");
    // Right, then the middle, then a little to the left; the gaps of silence
    // between them tell the three apart in the recording.
    for (float pan : {1.0f, 0.0f, -0.15f}) {
        fx->setPan(pan);
        uint64_t id = fx->start();
        // Each blip must end before the next starts, or two would merge into one run in the
        // recording.
        ASSERT_TRUE(waitFor([&] { return fx->status(id) == PlaybackStatus::PlayEnd; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    sound.reset();  // closes the device: the writer finishes its file
    std::vector<std::pair<float, float>> frames = readStereo(confDir + "/mix.wav");
    ASSERT_GT(frames.size(), 1000u) << "no stereo recording";
    // Sounding runs (gaps of 40 ms and more split them), with their energy per side.
    struct Run {
        double l = 0, r = 0;
    };
    std::vector<Run> runs;
    // Starts huge so that the first sounding frame opens a run; runs.back() would otherwise be
    // called on an empty vector.
    size_t quiet = 1u << 30;
    for (const auto& [l, r] : frames) {
        // The tone's own zero crossings also count as quiet, but they last only a few frames, far
        // from the 2000 that split runs.
        const bool sounding = std::fabs(l) > 1e-3f || std::fabs(r) > 1e-3f;
        if (sounding) {
            if (quiet > 2000) runs.push_back({});
            runs.back().l += double(l) * l;
            runs.back().r += double(r) * r;
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_GT(runs[0].r, 10 * runs[0].l) << "panned right";
    EXPECT_NEAR(runs[1].l / runs[1].r, 1.0, 0.05) << "in the middle";
    // Energies are squares: the bounds of 1.2 and 4 mean the left is between about 1.1 and 2 times
    // as loud in amplitude.
    EXPECT_GT(runs[2].l, 1.2 * runs[2].r) << "a little left";
    EXPECT_LT(runs[2].l, 4 * runs[2].r) << "only a little";
}

TEST_F(DesktopSound, AVideoHoldsTheGameSoundsAndPlaysItsJingleOverThem) {
    ASSERT_TRUE(sound->loadCueSheet("CueSheet_0"));
    auto fx = sound->createPlayer(0);
    auto charge = sound->createPlayer(3);
    charge->setCue("hum");
    uint64_t hum = charge->start();
    sound->holdForVideo(true, "hum");
    EXPECT_TRUE(sound->jinglePlaying());
    fx->setCue("blip");  // 50 ms, started while the video shows
    uint64_t blip = fx->start();
    // Five times the blip's length, so a blip that was not held would have reached PlayEnd by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(fx->status(blip), PlaybackStatus::Playing) << "waits instead of playing under the video";
    EXPECT_EQ(charge->status(hum), PlaybackStatus::Playing);
    sound->holdForVideo(false, "hum");
    EXPECT_FALSE(sound->jinglePlaying());
    EXPECT_TRUE(waitFor([&] { return fx->status(blip) == PlaybackStatus::PlayEnd; })) << "goes on afterwards";
    EXPECT_EQ(charge->status(hum), PlaybackStatus::Playing);
}
