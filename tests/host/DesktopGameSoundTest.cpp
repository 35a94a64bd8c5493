// The game's own cue sheet through OpenAL Soft's wave-file writer (a real
// mixer without a sound card): every cue decodes and plays, and a damaged
// sound file costs one log line and that cue's sound, nothing more. Skips
// without the baked assets or when OpenAL Soft cannot open the writer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "TempDir.h"
#include "host/common/CueSheet.h"
#include "host/desktop/OpenAlSound.h"

namespace fs = std::filesystem;
using host::PlaybackStatus;

namespace {

// A file that can't be opened gives an empty string here, not an error. SetUp counts on that to
// notice a missing cue sheet.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class GameSound : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        confDir = test_support::makeTempDir("jv-alconf-game");
        // The configuration has to be on disk and named in ALSOFT_CONF before the first device is
        // opened, because OpenAL Soft reads it once per process. That is why it belongs to the
        // suite and not to SetUp.
        std::ofstream(confDir + "/alsoft.conf")
            << "[general]\ndrivers = wave\n[wave]\nfile = " << confDir << "/mix.wav\n";
        setenv("ALSOFT_CONF", (confDir + "/alsoft.conf").c_str(), 1);
    }
    static void TearDownTestSuite() { fs::remove_all(confDir); }
    void SetUp() override {
        // The sheet is parsed here independently of the sound system, so the tests have their own
        // list to hold the loaded cues against.
        sheetText = slurp(std::string(JOVARIN_ASSET_DIR) + "/CueSheet_0.cues");
        std::string error;
        if (sheetText.empty() || !host::parseCueSheet(sheetText, sheet, error))
            GTEST_SKIP() << "the cue sheet is not baked in " << JOVARIN_ASSET_DIR;
        root = test_support::makeTempDir("jv-game-sound");
        ASSERT_FALSE(root.empty());
    }
    void TearDown() override { fs::remove_all(root); }

    // The sheet and its files as links to the baked ones; `damaged` is
    // replaced by its bytes put through damage (null: removed).
    void lay(const std::string& damaged, std::string (*damage)(std::string)) {
        std::ofstream(root + "/CueSheet_0.cues") << sheetText;
        for (const host::CueSheetEntry& c : sheet) {
            fs::path to = fs::path(root) / c.file;
            fs::create_directories(to.parent_path());
            // lay() runs many times over one root, so the old entry must go first. create_symlink
            // fails on an existing path, and writing damaged bytes through a leftover link would
            // overwrite the baked asset itself.
            fs::remove(to);
            if (c.file != damaged)
                fs::create_symlink(fs::path(JOVARIN_ASSET_DIR) / c.file, to);
            else if (damage)
                std::ofstream(to, std::ios::binary)
                    << damage(slurp(std::string(JOVARIN_ASSET_DIR) + "/" + c.file));
        }
    }
    // Null means the device did not open, and callers skip on it. The log is passed by address, so
    // a test declares it before the sound, which is then destroyed first.
    std::unique_ptr<host::OpenAlSound> open(test_support::LogSystem& log) {
        auto s = std::make_unique<host::OpenAlSound>(root, &log);
        if (!s->open()) return nullptr;
        return s;
    }

    static inline std::string confDir;
    std::string root, sheetText;
    std::vector<host::CueSheetEntry> sheet;
};

TEST_F(GameSound, EveryCueDecodesAndPlays) {
    // No entry is named by the empty string, so every file is linked undamaged.
    lay("", nullptr);
    test_support::LogSystem log;
    auto sound = open(log);
    if (!sound) GTEST_SKIP() << "OpenAL Soft's wave writer is not available";
    ASSERT_TRUE(sound->loadCueSheet("CueSheet_0"));
    EXPECT_EQ(sound->cues().size(), sheet.size());
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    for (const host::CueSheetEntry& c : sheet) {
        SCOPED_TRACE(c.info.name);
        auto player = sound->createPlayer(c.info.category);
        player->setCue(c.info.name);
        uint64_t id = player->start();
        EXPECT_EQ(player->status(id), PlaybackStatus::Playing);
        player->stop();
    }
}

TEST_F(GameSound, ADamagedFileCostsOneLogLineAndItsCueOnly) {
    struct Damage {
        const char* name;
        // A plain function pointer suffices because the lambdas capture nothing. Null stands for
        // removal, as lay() defines it.
        std::string (*apply)(std::string);
    };
    // The damages reach different depths. In a plain WAV file, 30 bytes hold the 12-byte RIFF
    // header, the 8-byte chunk header and only 10 of the 16 format bytes, while half a file
    // usually keeps the whole header and loses samples.
    const Damage damages[] = {
        {"truncated", [](std::string b) { return b.substr(0, b.size() / 2); }},
        {"cut in its header", [](std::string b) { return b.substr(0, 30); }},
        {"emptied", [](std::string) { return std::string(); }},
        {"garbage",
         [](std::string b) {
             // The fixed seed makes the same garbage on every run, so a failure can be repeated.
             // The length stays that of the real file.
             std::mt19937 rng(7);
             for (char& c : b) c = static_cast<char>(rng());
             return b;
         }},
        {"removed", nullptr},
    };
    // One entry per distinct file, the first that uses it, so a shared file is not damaged in five
    // ways again for each cue. The pointers stay good because the sheet does not change during the
    // test.
    std::vector<const host::CueSheetEntry*> victims;
    for (const host::CueSheetEntry& c : sheet) {
        bool seen = false;
        for (auto* v : victims) seen = seen || v->file == c.file;
        if (!seen) victims.push_back(&c);
    }
    ASSERT_FALSE(victims.empty());
    for (const host::CueSheetEntry* victim : victims) {
        for (const Damage& d : damages) {
            SCOPED_TRACE(std::string(d.name) + " " + victim->file);
            lay(victim->file, d.apply);
            // A fresh log for each case, so the line count below belongs to this damage alone.
            test_support::LogSystem log;
            auto sound = open(log);
            if (!sound) GTEST_SKIP() << "OpenAL Soft's wave writer is not available";
            // Truncated sound data may still decode to a shorter sound; a
            // file that does not decode says so once.
            ASSERT_TRUE(sound->loadCueSheet("CueSheet_0"));
            // No line is allowed too, for a damaged file that still decodes. In that case the
            // victim is expected to play like the others.
            ASSERT_LE(log.lines.size(), 1u) << log.lines.front();
            if (!log.lines.empty()) {
                EXPECT_NE(log.lines[0].find(victim->file), std::string::npos) << log.lines[0];
            }
            for (const host::CueSheetEntry& c : sheet) {
                auto player = sound->createPlayer(c.info.category);
                player->setCue(c.info.name);
                uint64_t id = player->start();
                if (&c == victim && !log.lines.empty())
                    EXPECT_EQ(player->status(id), PlaybackStatus::Removed);  // silence, nothing more
                else
                    EXPECT_EQ(player->status(id), PlaybackStatus::Playing) << c.info.name;
                player->stop();
            }
        }
    }
}

}  // namespace
