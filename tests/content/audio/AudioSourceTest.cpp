// The baker's readers and loop making: timing of the note notation, the
// mistakes it must catch with their line, and seamless folding.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "CueList.h"
#include "Patch.h"
#include "Pcm.h"
#include "Song.h"
#include "SourceText.h"
#include "Voice.h"

using namespace jvaudio;

namespace {

// tempo 120: a quarter note lasts half a second.
std::string oneChannelSong(const std::string& body) {
    // The body lands on the seventh line, inside channel c, which plays instrument i. Pattern up
    // holds a single a4, so a body can call it with *up and see how channel settings reach into a
    // pattern.
    return "tempo 120\n"
           "instrument i\n  wave square\n"
           "pattern up\n  a4\n"
           "channel c i\n  " +
           body + "\n";
}

// The notes list holds sounding notes only: a rest in the body shows up as a later start for the
// next note, not as an entry of its own.
struct TimingCase {
    const char* body;
    std::vector<std::pair<double, double>> notes;  // start seconds, Hz
};

TEST(SongNotation, LaysNotesOutInTimeAndPitch) {
    // A whole note lasts 2 s here, so a6 lasts 2 / 6 = 1/3 s. The dot in c4. and the tie in a4^8
    // both give 0.5 + 0.25 = 0.75 s; after the tie r8 adds 0.25, so a+2 starts at 1.0. Each pass
    // of [a8 r8] takes 0.5 s. In the last case k12 gives 880 Hz and k-12 then gives 220, not 440,
    // so k replaces the earlier shift and does not add to it.
    const TimingCase cases[] = {
        {"o4 l4 a b > c", {{0.0, 440.0}, {0.5, 493.88}, {1.0, 523.25}}},
        {"o4 l8 c4. d e-", {{0.0, 261.63}, {0.75, 293.66}, {1.0, 311.13}}},
        {"o4 a4^8 r8 a+2", {{0.0, 440.0}, {1.0, 466.16}}},
        {"o4 [a8 r8]3 a", {{0.0, 440.0}, {0.5, 440.0}, {1.0, 440.0}, {1.5, 440.0}}},
        {"o4 a6 a6 a6", {{0.0, 440.0}, {1.0 / 3, 440.0}, {2.0 / 3, 440.0}}},
        {"o4 *up k12 *up k-12 *up", {{0.0, 440.0}, {0.5, 880.0}, {1.0, 220.0}}},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.body);
        Song song = parseSong(oneChannelSong(c.body), "test.song");
        Score score = expandSong(song, "test.song");
        // This must stop the test on a mismatch, because the loop below indexes both lists with
        // one counter.
        ASSERT_EQ(score.notes.size(), c.notes.size());
        for (size_t i = 0; i < c.notes.size(); ++i) {
            EXPECT_NEAR(score.notes[i].event.start, c.notes[i].first, 1e-9);
            // The expected pitches are rounded to two decimals, hence the wide tolerance; start
            // times are exact fractions and get a tight one.
            EXPECT_NEAR(score.notes[i].event.freq, c.notes[i].second, 0.01);
        }
    }
}

TEST(SongNotation, ChannelLengthSetsTheLoopAndGateSetsTheHold) {
    // Channel a lasts 0.5 + 0.5 + 1.0 = 2 s, its closing rest included, and channel b fills the
    // same 2 s with one whole note. Both channels use instrument i, so q8 has to override that
    // instrument's gate of 0.5.
    Song song = parseSong(
        "tempo 120\ninstrument i\n  gate 0.5\n"
        "channel a i\n  c4 c4 r2 |\nchannel b i\n  q8 c1 |\n",
        "test.song");
    Score score = expandSong(song, "test.song");
    EXPECT_DOUBLE_EQ(score.length, 2.0);
    // The rest adds length but no note. The notes come channel by channel, not sorted by start, so
    // index 2 is channel b's note although it starts at 0.
    ASSERT_EQ(score.notes.size(), 3u);
    EXPECT_DOUBLE_EQ(score.notes[0].event.hold, 0.25);  // half of a quarter note
    EXPECT_DOUBLE_EQ(score.notes[2].event.hold, 2.0);   // q8 holds the whole note
}

TEST(SongNotation, RejectsMistakesNamingTheLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"tempo 120\ninstrument i\nchannel c i\n  c4 c4 c4 |\n", ":4: bar line falls at bar 1"},
        {"tempo 120\ninstrument i\nchannel c i\n  c4\n  @drum c4\n", ":5: unknown instrument 'drum'"},
        {"tempo 120\ninstrument i\nchannel a i\n  c1\nchannel b i\n  c2\n", ":5: channel b ends at"},
        {"tempo 120\ninstrument i\npattern p\n  c *p\nchannel c i\n  *p\n", "nest too deep"},
        {"tempo 120\ninstrument i\nchannel c i\n  c5\n", ":4: length 5 does not divide"},
        {"tempo 120\ninstrument i\nchannel c i\n  ^4 c4\n", ":4: '^' has no note"},
        {"tempo 120\ninstrument i\nchannel c i\n  [c4 c4\n", ":4: '[' is never closed"},
        {"tempo 120\ninstrument i\n  wobble 3\nchannel c i\n  c4\n", ":3: unknown instrument property"},
        {"tempo 120\ninstrument i\nchannel c i\n  [[[[[[ v1 ]64]64]64]64]64]64 c4\n",
         ":4: repeats run too long"},
        {"tempo 120\ninstrument i\nchannel c i\n  c4 c#4\n", ""},  // '#' is a comment: fine
    };
    for (auto [text, message] : cases) {
        SCOPED_TRACE(text);
        // An empty message marks a source that must be accepted.
        if (*message == '\0') {
            EXPECT_NO_THROW(expandSong(parseSong(text, "x.song"), "x.song"));
            continue;
        }
        // Both steps run inside the try, so a mistake may surface while parsing or while
        // expanding. The catch keeps the exception, because its text is checked as well as its
        // type.
        try {
            expandSong(parseSong(text, "x.song"), "x.song");
            ADD_FAILURE() << "accepted";
        } catch (const SourceError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

TEST(EffectPatch, LikeAndTransposeReuseAnotherPatchLower) {
    // This stands in for the loader that resolves a "like" line. It ignores the name it is given,
    // so base("") further down yields the same patch.
    auto base = [](const std::string&) {
        return parsePatch("layer\n  wave triangle\n  freq 440\n  length 0.2\n", "base.sfx", nullptr);
    };
    // Twelve semitones down is one octave, so the inherited 440 Hz becomes 220 Hz.
    Patch lower = parsePatch("like base.sfx\ntranspose -12\n", "low.sfx", base);
    ASSERT_EQ(lower.layers.size(), 1u);
    std::vector<float> a = renderPatch(base("")), b = renderPatch(lower);
    // Counts sign changes, with zero taken as positive. The count does not depend on loudness, and
    // for sounds of equal length it is proportional to pitch: 0.2 s at 440 Hz holds 88 cycles, or
    // about 176 changes, against about 88 an octave lower.
    auto crossings = [](const std::vector<float>& s) {
        int n = 0;
        for (size_t i = 1; i < s.size(); ++i) n += (s[i - 1] < 0) != (s[i] < 0);
        return n;
    };
    // The cast keeps the division from truncating to 0. The margin covers the odd crossing at
    // either end.
    EXPECT_NEAR(double(crossings(b)) / crossings(a), 0.5, 0.03);

    // In turn: a property before any layer, an unknown property, an envelope with three values,
    // and a frequency of zero.
    for (const char* wrong :
         {"freq 440\n", "layer\n  colour red\n", "layer\n  env 1 2 3\n", "layer\n  freq 0\n"})
        EXPECT_THROW(parsePatch(wrong, "bad.sfx", nullptr), SourceError) << wrong;
}

TEST(CueListSource, RejectsDuplicatesAndBadFields) {
    const char* header = "sheet S\nbus fx 0.5\n";
    // The last field of a cue is its limit. In the sheet "no" becomes 0, the level 1 becomes
    // 1.000, and the path audio/a.wav is built from the cue's name.
    CueList list =
        parseCueList(std::string(header) + "category 1 fx\n0 a 1,2 no 1 3\n1 b 4 yes 0.5 0\n", "cues.txt");
    EXPECT_EQ(list.cues[0].limit, 3);
    const std::string sheet = formatCueSheet(list);
    EXPECT_NE(sheet.find("bus\tfx\t0.500\ncategory\t1\tfx\n"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("0\ta\t1,2\t0\t1.000\t3\taudio/a.wav\n"), std::string::npos) << sheet;
    // The header already declares bus fx at 0.5, so "bus fx 0.2" is a duplicate, while "category 1
    // music" names a bus that was never declared. The first two texts repeat a cue number and a
    // cue name.
    for (const char* wrong :
         {"0 a 0 no 1 0\n0 b 0 no 1 0\n", "0 a 0 no 1 0\n1 a 0 no 1 0\n", "0 a 7 no 1 0\n",
          "0 a 0 maybe 1 0\n", "0 a 0 no 1.5 0\n", "0 a 0 no 1\n", "0 a 1, no 1 0\n", "0 a 0 no 1 -1\n",
          "category 1 music\n", "category 1 fx\ncategory 1 fx\n", "bus fx 0.2\n", "bus loud 1.5\n"})
        EXPECT_THROW(parseCueList(std::string(header) + wrong, "cues.txt"), SourceError) << wrong;
    EXPECT_THROW(parseCueList("0 a 0 no 1 0\n", "cues.txt"), SourceError) << "no sheet name";
}

// Largest step between neighbours, the wrap from last to first included.
double largestCircularStep(const std::vector<float>& loop) {
    // The loop must not be empty, since front and back are read unconditionally.
    double step = std::abs(loop.front() - loop.back());
    for (size_t i = 1; i < loop.size(); ++i) step = std::max(step, double(std::abs(loop[i] - loop[i - 1])));
    return step;
}

TEST(LoopMaking, FoldingASoundLongerThanItsPeriodLeavesNoSeam) {
    Voice voice;
    voice.wave = Wave::Triangle;
    voice.attack = 0.05;
    voice.release = 0.4;
    std::vector<float> sound;
    // 99.25 cycles per turn: a plain cut would leave the wave at its crest.
    const size_t period = kSampleRate * 3 / 10;  // 0.3 s: the note rings for three turns
    renderNote(voice, {0.0, 0.5, 99.25 / 0.3, 0.8}, 1, sound);
    // Folding has to lay more than two stretches over each other, and the plain cut below needs at
    // least one full period to copy.
    ASSERT_GT(sound.size(), 2 * period);

    std::vector<float> cut(sound.begin(), sound.begin() + period);
    std::vector<float> loop = foldLoop(sound, period);
    // The largest step inside the loop, without the wrap, is the yardstick: a clean seam may not
    // jump further than the wave does on its own.
    double interior = 0;
    for (size_t i = 1; i < period; ++i)
        interior = std::max(interior, double(std::abs(loop[i] - loop[i - 1])));
    EXPECT_LE(largestCircularStep(loop), interior * 1.01) << "the wrap jumps more than the wave itself";
    EXPECT_GT(std::abs(cut.back() - cut.front()), 5 * interior) << "a plain cut would click (test premise)";

    std::vector<float> turned = loop;
    // Rotation keeps every sample's neighbours around the circle, so the largest step must not
    // grow. Two samples on either side of a zero crossing have magnitudes that add up to one step,
    // so a bound of two steps leaves room.
    rotateToQuietSeam(turned);
    EXPECT_LE(std::abs(turned.front()) + std::abs(turned.back()), 2 * interior);
    EXPECT_LE(largestCircularStep(turned), interior * 1.01);
}

}  // namespace
