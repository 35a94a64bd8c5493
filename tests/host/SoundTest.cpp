/*
 * Checks the cue-sheet parser and the recording sound service against one small sheet kept in
 * kSheet. The parser tests pass text straight to parseCueSheet; most playback tests load the same
 * text from a temporary folder by name, then drive players through setCue, start, status and stop.
 * Both halves lean on kSheet, so a change to a loop flag, limit, volume or category there moves
 * expected values in several tests. Results are read back from the sound object's starts, playing
 * and events.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "TempDir.h"
#include "host/common/CueSheet.h"
#include "host/headless/RecordingSound.h"

namespace fs = std::filesystem;
using host::PlaybackStatus;
using host::RecordingSound;

namespace {

// The rows mix tabs, runs of spaces, a blank line, a # line and one CRLF ending, so reading three
// cues from it also shows that the parser copes with them. Categories 0 and 5 are given no bus,
// which the gain checks depend on.
const char* kSheet =
    "cuesheet 2\n"
    "bus music 1\n"
    "bus effects 0.25\n"
    "category 3 effects\n"
    "category 4 music\n"
    "# id, name, categories, loop, volume, limit, file\n"
    "0\tse_select\t0\t0\t1.000\t2\taudio/se_select.wav\n"
    "\n"
    "3  se_lightning_ball  3,5  1  0.5  1  audio/ball.wav\r\n"
    "9\tbgm_main\t4\t1\t0.800\t0\taudio/bgm_main.wav\n";

TEST(CueSheet, ReadsTheCuesInOrder) {
    std::vector<host::CueSheetEntry> cues;
    std::string error;
    ASSERT_TRUE(host::parseCueSheet(kSheet, cues, error)) << error;
    // Fatal on a mismatch, because the lines below index up to cues[2].
    ASSERT_EQ(cues.size(), 3u);
    EXPECT_EQ(cues[1].info.id, 3);
    EXPECT_EQ(cues[1].info.name, "se_lightning_ball");
    EXPECT_EQ(cues[1].categories, (std::vector<int>{3, 5}));
    // The list 3,5 is kept whole in categories, while info.category holds just its first entry.
    EXPECT_EQ(cues[1].info.category, 3);
    EXPECT_TRUE(cues[1].info.loop);
    EXPECT_FLOAT_EQ(cues[1].info.volume, 0.5f);
    EXPECT_EQ(cues[1].file, "audio/ball.wav");
    EXPECT_FALSE(cues[0].info.loop);
    EXPECT_FLOAT_EQ(cues[2].info.volume, 0.8f);
    // The gain of the bus of a cue's first category; a category outside every bus keeps 1.
    EXPECT_FLOAT_EQ(cues[1].info.categoryGain, 0.25f);
    // This 1 comes from the music bus of category 4; the next one is the default, as category 0
    // has no bus.
    EXPECT_FLOAT_EQ(cues[2].info.categoryGain, 1.0f);
    EXPECT_FLOAT_EQ(cues[0].info.categoryGain, 1.0f);
    EXPECT_EQ(cues[0].info.limit, 2);
    EXPECT_EQ(cues[2].info.limit, 0);
}

TEST(CueSheet, RefusesMalformedSheetsNamingTheLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"", "empty"},
        {"0 a 0 0 1 0 a.wav\n", "line 1: expected \"cuesheet 2\""},
        {"cuesheet 1\n", "version 1"},
        {"cuesheet 2\n0 a 0 0 1 a.wav\n", "line 2: expected 7 fields"},
        {"cuesheet 2\n0 a 7 0 1 0 a.wav\n", "category"},
        {"cuesheet 2\n0 a 0, 0 1 0 a.wav\n", "category list"},
        {"cuesheet 2\n-1 a 0 0 1 0 a.wav\n", "cue id"},
        {"cuesheet 2\n0 a 0 0 1 0 a.wav\n0 b 0 0 1 0 b.wav\n", "line 3: duplicate cue id"},
        {"cuesheet 2\n0 a 0 0 1 0 a.wav\n1 a 0 0 1 0 b.wav\n", "duplicate cue name"},
        {"cuesheet 2\n0 a-b 0 0 1 0 a.wav\n", "cue name"},
        {"cuesheet 2\n0 a 0 2 1 0 a.wav\n", "loop"},
        {"cuesheet 2\n0 a 0 0 1.5 0 a.wav\n", "volume"},
        {"cuesheet 2\n0 a 0 0 nan 0 a.wav\n", "volume"},
        {"cuesheet 2\n0 a 0 0 1 x a.wav\n", "instance limit"},
        {"cuesheet 2\n0 a 0 0 1 0 ../a.wav\n", "leaves"},
        {"cuesheet 2\n0 a 0 0 1 0 /etc/passwd\n", "leaves"},
        {"cuesheet 2\nbus fx 2\n", "bus gain"},
        {"cuesheet 2\nbus fx 1\nbus fx 0.5\n", "line 3: bus fx given twice"},
        {"cuesheet 2\ncategory 1 fx\n", "unknown bus"},
        {"cuesheet 2\nbus fx 1\ncategory 9 fx\n", "category 0..6"},
        {"cuesheet 2\nbus fx 1\ncategory 1 fx\ncategory 1 fx\n", "category 1 given twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<host::CueSheetEntry> cues;
        std::string error;
        EXPECT_FALSE(host::parseCueSheet(c.text, cues, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // A refused sheet hands back no cues, even where good rows came before the bad one, as in
        // the duplicate rows.
        EXPECT_TRUE(cues.empty());
    }
}

class RecordingSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = test_support::makeTempDir("jv-sound");
        ASSERT_FALSE(root.empty());
        // The temporary stream closes at the end of the statement, so the sheet is on disk before
        // a test loads it.
        std::ofstream(root + "/CueSheet_0.cues") << kSheet;
    }
    void TearDown() override { fs::remove_all(root); }
    std::string root;
};

TEST_F(RecordingSoundTest, RecordsEveryCallAndKeepsPlaybacksUntilTold) {
    RecordingSound sound(root);
    ASSERT_TRUE(sound.loadCueSheet("CueSheet_0"));
    ASSERT_EQ(sound.cues().size(), 3u);
    auto bgm = sound.createPlayer(4);
    auto se = sound.createPlayer(3);

    bgm->setCue("bgm_main");
    bgm->setPitch(0);
    bgm->setVolume(1);
    uint64_t music = bgm->start();
    se->setCue("se_lightning_ball");
    se->setPitch(500);
    uint64_t hum = se->start();
    se->setCue("se_select");
    uint64_t blip = se->start();

    auto starts = sound.starts();
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[0].cue, "bgm_main");
    EXPECT_EQ(starts[0].player, 4);
    EXPECT_TRUE(starts[0].loop);
    EXPECT_EQ(starts[1].cue, "se_lightning_ball");
    EXPECT_FLOAT_EQ(starts[1].pitch, 500);
    EXPECT_FALSE(starts[2].loop);
    // The ids come back in the order the playbacks were started.
    EXPECT_EQ(sound.playing(), (std::vector<uint64_t>{music, hum, blip}));

    // The test ends the one-shots; loops go on until stopped.
    sound.finishOneShots();
    // A one-shot that runs out reports PlayEnd, while a stopped playback reports Removed.
    EXPECT_EQ(se->status(blip), PlaybackStatus::PlayEnd);
    EXPECT_EQ(se->status(hum), PlaybackStatus::Playing);
    // A playback that has already ended cannot be finished again.
    EXPECT_FALSE(sound.finish(blip));

    // Re-pitching reaches only the running playbacks of that player.
    bgm->setPitch(-300);
    bgm->setVolume(0.25f);
    bgm->updateAll();
    EXPECT_FLOAT_EQ(sound.playback(music)->pitch, -300);
    EXPECT_FLOAT_EQ(sound.playback(music)->volume, 0.25f);
    EXPECT_FLOAT_EQ(sound.playback(hum)->pitch, 500);

    bgm->stopPlayback(music);
    EXPECT_EQ(bgm->status(music), PlaybackStatus::Removed);
    // stop takes no id and ends what se still has running, here just hum, since blip has finished.
    se->stop();
    EXPECT_EQ(se->status(hum), PlaybackStatus::Removed);
    EXPECT_TRUE(sound.playing().empty());
    EXPECT_EQ(sound.events().back().call, RecordingSound::Call::Stop);
    EXPECT_EQ(sound.events().back().player, 3);
}

TEST_F(RecordingSoundTest, InstanceLimitsStopTheOldestOfTheCueAndGainsFollowTheBus) {
    RecordingSound sound(root);
    ASSERT_TRUE(sound.loadCueSheet("CueSheet_0"));
    auto menu = sound.createPlayer(0), charge = sound.createPlayer(3);
    menu->setCue("se_select");
    charge->setCue("se_lightning_ball");
    uint64_t hum = charge->start();
    // se_select has limit 2, so a and b both play, and the third start below drops a, the older
    // one. hum started before either and stays, since the limit counts the playbacks of one cue.
    uint64_t a = menu->start(), b = menu->start();
    EXPECT_EQ(sound.playing(), (std::vector<uint64_t>{hum, a, b}));
    uint64_t c = menu->start();
    EXPECT_EQ(sound.playing(), (std::vector<uint64_t>{hum, b, c}));
    EXPECT_EQ(charge->status(charge->start()), PlaybackStatus::Playing);
    EXPECT_EQ(charge->status(hum), PlaybackStatus::Removed);  // limit 1: the new charge replaces it
    // hum is Removed by now, yet its record can still be read by id. The gain is the cue volume
    // times the bus gain, 0.5 × 0.25 = 0.125.
    EXPECT_FLOAT_EQ(sound.playback(hum)->gain, 0.5f * 0.25f);
    EXPECT_FLOAT_EQ(sound.playback(c)->gain, 1.0f);
}

TEST_F(RecordingSoundTest, UnknownCuesAndMissingSheets) {
    RecordingSound sound(root);
    // Both loads fail without spoiling the object, which takes a good sheet right after.
    EXPECT_FALSE(sound.loadCueSheet("CueSheet_9"));
    EXPECT_FALSE(sound.loadCueSheet("../CueSheet_0"));
    ASSERT_TRUE(sound.loadCueSheet("CueSheet_0"));
    auto p = sound.createPlayer(0);
    p->setCue("no_such_cue");
    uint64_t id = p->start();
    EXPECT_EQ(p->status(id), PlaybackStatus::Removed);  // recorded, but nothing plays
    EXPECT_EQ(sound.starts().size(), 1u);
    EXPECT_EQ(p->status(12345), PlaybackStatus::Removed);

    // Without a sheet, a test's own cues serve; with none every named cue plays.
    RecordingSound bare;
    auto q = bare.createPlayer(1);
    q->setCue("anything");
    EXPECT_EQ(q->status(q->start()), PlaybackStatus::Playing);
    // The fourth field is the loop flag checked at the end. With this list set, "anything" is no
    // longer a known cue and its next start plays nothing.
    bare.setCues({{7, "only", 1, true, 1}});
    EXPECT_EQ(q->status(q->start()), PlaybackStatus::Removed);
    q->setCue("only");
    uint64_t only = q->start();
    EXPECT_TRUE(bare.playback(only)->loop);
}

}  // namespace
