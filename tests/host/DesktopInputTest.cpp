// The desktop backend's parts that need no display: touches from pointer
// events, blend codes, locale names, WAV decoding.
#include <gtest/gtest.h>

#include <cmath>

#include "host/desktop/DesktopHost.h"
#include "host/desktop/GlRenderer.h"
#include "host/desktop/OpenAlSound.h"
#include "host/desktop/TouchTracker.h"

using host::TouchPhase;
using host::TouchTracker;
using K = TouchTracker::Kind;

namespace {

// Each call stands for one frame: it takes in the events pushed since the last call and returns
// that frame's touches.
std::vector<host::Touch> frame(TouchTracker& t) {
    std::vector<host::Touch> out;
    t.buildFrame(out);
    return out;
}

TEST(TouchTracker, ADragBeginsMovesRestsAndEnds) {
    TouchTracker t;
    t.push({K::Down, 0, 10, 20, 1});
    // A move in the same frame as the press does not turn the touch into Moved. It stays Began but
    // takes the newer place, 11 instead of 10.
    t.push({K::Move, 0, 11, 21});
    auto f1 = frame(t);
    ASSERT_EQ(f1.size(), 1u);
    EXPECT_EQ(f1[0].phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(f1[0].x, 11);

    t.push({K::Move, 0, 30, 40});
    t.push({K::Move, 0, 35, 45});  // moves of one frame become one touch at the last place
    auto f2 = frame(t);
    ASSERT_EQ(f2.size(), 1u);
    EXPECT_EQ(f2[0].phase, TouchPhase::Moved);
    EXPECT_FLOAT_EQ(f2[0].y, 45);

    auto f3 = frame(t);  // held still
    ASSERT_EQ(f3.size(), 1u);
    EXPECT_EQ(f3[0].phase, TouchPhase::Stationary);
    EXPECT_FLOAT_EQ(f3[0].x, 35);

    t.push({K::Move, 0, 50, 50});
    // The release wins over the move before it: the frame reports one Ended touch at 52, and the
    // stop at 50 is never seen.
    t.push({K::Up, 0, 52, 52});
    auto f4 = frame(t);
    ASSERT_EQ(f4.size(), 1u);
    EXPECT_EQ(f4[0].phase, TouchPhase::Ended);
    EXPECT_FLOAT_EQ(f4[0].x, 52);
    // An ended touch is reported once and then forgotten.
    EXPECT_TRUE(frame(t).empty());
}

TEST(TouchTracker, AClickShorterThanAFrameIsSeenOverTwoFrames) {
    TouchTracker t;
    t.push({K::Down, 0, 5, 5, 2});
    // One touch has one phase per frame, so a press and release pushed together can't both be
    // shown. The press goes out now and the release waits for the next frame.
    t.push({K::Up, 0, 5, 5});
    t.push({K::Down, 1, 9, 9, 1});  // comes after the deferred release, so waits with it
    auto f1 = frame(t);
    ASSERT_EQ(f1.size(), 1u);
    EXPECT_EQ(f1[0].phase, TouchPhase::Began);
    EXPECT_EQ(f1[0].tapCount, 2);
    auto f2 = frame(t);
    ASSERT_EQ(f2.size(), 2u);
    EXPECT_EQ(f2[0].phase, TouchPhase::Ended);
    // The release carried no tap count of its own, so this 2 was kept from the press.
    EXPECT_EQ(f2[0].tapCount, 2);
    EXPECT_EQ(f2[1].fingerId, 1);
    EXPECT_EQ(f2[1].phase, TouchPhase::Began);
    EXPECT_EQ(t.pending(), 0u);
}

TEST(TouchTracker, FingersAreIndependentAndFocusLossCancelsThem) {
    TouchTracker t;
    t.push({K::Down, 0, 1, 1});
    t.push({K::Down, 1, 2, 2});
    // Uses up the two Began phases, so that the next frame can show Moved and Stationary.
    frame(t);
    t.push({K::Move, 1, 3, 3});
    t.push({K::Move, 7, 3, 3});  // a finger that never went down is ignored
    auto f = frame(t);
    ASSERT_EQ(f.size(), 2u);
    // Touches with an event in this frame come before those at rest, so finger 1 precedes finger
    // 0. The order is not by finger number.
    EXPECT_EQ(f[0].fingerId, 1);
    EXPECT_EQ(f[0].phase, TouchPhase::Moved);
    EXPECT_EQ(f[1].fingerId, 0);
    EXPECT_EQ(f[1].phase, TouchPhase::Stationary);
    // The cancel is reported through the next frame, one touch for each finger still down, and
    // after that the fingers no longer count as down.
    t.cancelAll();
    auto c = frame(t);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].phase, TouchPhase::Cancelled);
    EXPECT_EQ(c[1].phase, TouchPhase::Cancelled);
    EXPECT_FALSE(t.isDown(0));
    t.push({K::Up, 0, 1, 1});  // the release after the cancel changes nothing
    EXPECT_TRUE(frame(t).empty());
}

TEST(BlendCodes, MapToTheGlFactors) {
    // The GL enum values of the factors, in the order of the material's codes.
    const uint32_t gl[] = {0, 1, 0x0306, 0x0300, 0x0307, 0x0302, 0x0301, 0x0304, 0x0305, 0x0308, 0x0303};
    // The code is the index into the table: code 2 must give 0x0306 and code 5 must give 0x0302.
    // The fallback 99 is not in the table, so it can't be mistaken for a factor.
    for (int code = 0; code <= 10; ++code)
        EXPECT_EQ(host::blendFactorFromCode(float(code), 99), gl[code]) << code;
    // 2.5 must not be cut down to code 2, and NaN must be caught before any conversion to an
    // integer, which would be undefined behaviour.
    for (float bad : {-1.0f, 11.0f, 2.5f, NAN}) EXPECT_EQ(host::blendFactorFromCode(bad, 99), 99u) << bad;
}

TEST(Locale, NamesTheGamesLanguages) {
    using L = host::Language;
    struct Case {
        const char* locale;
        L lang;
    };
    // The encoding and the @ suffix don't count. For Chinese the region decides the script, and a
    // bare "zh" keeps its own value. C and POSIX count as English, and a language without an entry
    // of its own becomes Other.
    const Case cases[] = {
        {"ja_JP.UTF-8", L::Japanese},
        {"zh_CN.UTF-8", L::ChineseSimplified},
        {"zh_SG", L::ChineseSimplified},
        {"zh_TW.UTF-8", L::ChineseTraditional},
        {"zh_HK.Big5", L::ChineseTraditional},
        {"zh", L::Chinese},
        {"es_MX.UTF-8", L::Spanish},
        {"fr_CA", L::French},
        {"de_DE@euro", L::German},
        {"it_IT", L::Italian},
        {"en_GB.UTF-8", L::English},
        {"C.UTF-8", L::English},
        {"POSIX", L::English},
        {"ko_KR.UTF-8", L::Other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::DesktopHost::languageFromLocale(c.locale), c.lang) << c.locale;
}

// Builds a WAV file in memory, with sizes that agree with the data, so a test breaks only what it
// means to. Two channels of 16 bits give an align of 4 and 176400 bytes a second.
std::string wav(uint16_t format, uint16_t channels, uint16_t bits, const std::string& data, bool listChunk) {
    // WAV numbers are little-endian: 44100 is 0xAC44 and is written as 44 AC 00 00.
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    std::string fmt = u16(format) + u16(channels) + u32(44100) + u32(44100u * align) + u16(align) + u16(bits);
    std::string body = "WAVE" + std::string("fmt ") + u32(16) + fmt;
    // The size field says 3 though 4 bytes follow. A decoder that skips only 3 would look for the
    // next chunk one byte early and miss "data".
    if (listChunk) body += "LIST" + u32(3) + "abc" + std::string(1, '\0');  // odd size: padded
    body += "data" + u32(static_cast<uint32_t>(data.size())) + data;
    return "RIFF" + u32(static_cast<uint32_t>(body.size())) + body;
}

TEST(Wav, DecodesPcmAndRefusesTheRest) {
    host::WavData w;
    std::string err;
    ASSERT_TRUE(host::decodeWav(wav(1, 1, 16, std::string("\x01\x02\x03\x04", 4), true), w, err)) << err;
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.bitsPerSample, 16);
    EXPECT_EQ(w.sampleRate, 44100);
    EXPECT_EQ(w.samples, (std::vector<uint8_t>{1, 2, 3, 4}));

    std::string good = wav(1, 2, 16, std::string(8, '\0'), false);
    struct Case {
        std::string bytes;
        const char* why;
    };
    // Each refusal must name its own reason. Cutting 2 bytes leaves 6 where the data chunk claims
    // 8. Cutting at 36 keeps the RIFF header (12), the chunk header (8) and the format (16), so
    // the file ends before any data chunk.
    const Case cases[] = {
        {"RIFF", "not a RIFF"},
        {wav(3, 1, 32, std::string(4, '\0'), false), "not PCM"},
        {wav(1, 6, 16, std::string(12, '\0'), false), "unsupported"},
        {good.substr(0, good.size() - 2), "runs past"},
        {good.substr(0, 36), "no data"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(host::decodeWav(c.bytes, w, err));
        EXPECT_NE(err.find(c.why), std::string::npos) << err;
    }
}

TEST(Wav, PitchInCentsIsARateFactor) {
    EXPECT_FLOAT_EQ(host::pitchFactor(0), 1);
    EXPECT_FLOAT_EQ(host::pitchFactor(1200), 2);
    EXPECT_FLOAT_EQ(host::pitchFactor(-1200), 0.5f);
    // 1200 cents double the rate, so 500 cents give 2 to the power 500/1200, about 1.33484.
    EXPECT_NEAR(host::pitchFactor(500), 1.33484f, 1e-4);  // five semitones up
}

}  // namespace
