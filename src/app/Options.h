// The command line of the jovarin binary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/common/AdsMode.h"
#include "host/common/CanvasFit.h"

namespace app {

// The screen layout the game starts in; Auto picks by the screen's shape.
enum class Layout { Auto, Phone, Tablet };
const char* layoutName(Layout l);
std::optional<Layout> layoutFromName(const std::string& name);

// The names the command line and a run's description share.
constexpr const char* kLanguageCodes = "EJCTSFGI";
bool isDifficultyName(const std::string& name);
bool isBotMode(const std::string& name);

struct Screenshot {
    uint64_t frame = 0;
    std::string file;
};

struct Options {
    bool headless = false;
    std::optional<uint64_t> frames;
    std::optional<uint64_t> seed;
    int windowW = 540, windowH = 960;
    bool fullscreen = false;
    host::ScaleMode scale = host::ScaleMode::Sharp;
    int screenW = 360, screenH = 640;  // headless screen, pixels
    std::string assets;
    std::string data;
    std::string lang;  // one of kLanguageCodes; empty: the system's
    std::string script;
    std::string record;
    std::string stateJson;
    int stateEvery = 0;
    bool autoplay = false;
    std::string autoplayMode = "story";  // the bot's mode (isBotMode)
    int startStage = 0;    // 0: none
    int benchSprites = 0;  // 0: play the game
    std::string difficulty;  // a difficulty's name; empty: the saved one
    std::vector<Screenshot> screenshots;
    std::string checkMap;
    bool strict = false;         // --check-map: a warning fails too
    std::string maps;            // the player's maps folder; empty: the default one (windowed) or none
    std::string replayLinkOf;    // --replay-link FILE
    std::string scriptFromLink;  // --script-from-link URL
    std::string playLink;        // --play-link URL
    std::string verify;          // --verify LINK|FILE
    // Set by run() for a replay of a described run (a link or a recording):
    bool replaying = false;          // the run plays another run's input
    bool startRecordsGiven = false;  // the saved data comes from startRecords, in memory
    std::string startRecords;
    bool noCustomMaps = false;       // the run was played on the game's own maps
    int gameScreenW = 0, gameScreenH = 0;  // a window's game screen in pixels (0: its canvas)
    uint64_t runFrames = 0;          // the frames the described run lasted (0: unknown)
    uint64_t maxFrames = 300000; // --max-frames: the longest run --verify plays
    host::AdsMode ads = host::AdsMode::House;
    std::string server;  // the online boards' address; empty: offline as ever
    bool boardsOffered = false;  // a replayed run had the world boards (set by its link)
    Layout layout = Layout::Auto;
    bool relativePad = false;
    bool allWeapons = false;
    bool verbose = false;
    bool help = false;
};

struct ParseResult {
    Options options;
    int exitCode = -1;  // >= 0: exit now with this code (after printing message)
    std::string message;
};

// Reads the command line once, from the one table of flags, into typed values.
ParseResult parseCommandLine(const std::vector<std::string>& args);
// The table as --help prints it; the man page is made from this text.
std::string helpText();

}  // namespace app
