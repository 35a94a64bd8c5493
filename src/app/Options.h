// The command line of the jovarin binary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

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
    std::string scale = "sharp";       // window scaling: sharp or integer
    int screenW = 360, screenH = 640;  // headless screen, pixels
    std::string assets;
    std::string data;
    std::string lang;
    std::string script;
    std::string record;
    std::string stateJson;
    int stateEvery = 0;
    bool autoplay = false;
    std::string autoplayMode = "story";
    int startStage = 0;    // 0: none
    int benchSprites = 0;  // 0: play the game
    std::string difficulty;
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
    std::string ads = "house";
    std::string layout = "auto";  // phone, tablet or auto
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

ParseResult parseCommandLine(const std::vector<std::string>& args);
std::string helpText();

}  // namespace app
