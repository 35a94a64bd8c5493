// Replay links: everything a run's outcome depends on, in the fragment of the
// page's address, so one link plays the same run in every browser, window and
// headless run:
//   <page>#v=VERSION&a=ASSETS&seed=N&scr=WxH&lay=..&lang=..&pad=0|1&ads=..
//          &aw=0|1&st=N&dif=NAME&bot=MODE&maps=HASH&rec=RECORDS&in=INPUT
// RECORDS is the saved data the run started from and INPUT its touch events
// (a compact binary form), both deflated and base64url. A recording (--record)
// carries the same fields in its "# run: " comment line.
//
// The earlier form, #v=VERSION&seed=N&input=SCRIPT (the script text deflated),
// still plays: it carries no settings, so the command line's apply.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "app/InputScript.h"

namespace app {

// What a run's outcome depends on besides its input.
struct RunSettings {
    std::string version;
    std::string assets;          // hash of the assets the game reads (hex)
    uint64_t seed = 1;
    int screenW = 0, screenH = 0;  // the screen in pixels as the game used it
    std::string layout = "auto";
    std::string lang = "E";      // the language the texts were in
    bool relativePad = false;
    std::string ads = "house";
    bool allWeapons = false;
    int startStage = 0;          // 0: the title
    std::string difficulty;      // empty: the saved one
    std::string bot;             // the bot's mode when the bot played
    std::string maps;            // hash of the player's maps; empty: the game's own
    std::string records;         // the saved records it started from (recordsText form)
    bool online = false;         // the world boards were offered (a server was set)
    uint64_t frames = 0;         // the frames it ran (0: unknown)
};

struct ReplayLink {
    std::string version;
    uint64_t seed = 1;
    bool described = false;  // carries RunSettings (not the earlier form)
    RunSettings settings;
    std::vector<InputEvent> events;
    std::string script;  // the input as script text
};

// The page a link opens; any other host reads only its fragment.
constexpr const char* kLinkPage = "http://127.0.0.1:8000/";

// The largest link (or file holding one) read, and what its parts may inflate to.
constexpr size_t kMaxLinkBytes = 16u << 20;
constexpr size_t kMaxInflated = 32u << 20;

// The fragment (from '#') of a described run.
std::string replayFragment(const RunSettings& s, const std::vector<InputEvent>& events);
// The settings alone, as the fields the fragment and "# run: " lines carry.
std::string settingsFields(const RunSettings& s);
// The earlier form: seed and script text only.
std::string replayFragment(uint64_t seed, const std::string& script);

// Reads a link (a whole address or its fragment). Null with a one-line reason
// when it is malformed, too large or was made by another version of the game.
std::optional<ReplayLink> readReplayLink(const std::string& link, std::string& error);
// Reads the "# run: " fields of a recording; false with the reason.
bool readSettingsFields(const std::string& fields, RunSettings& s, std::string& error);

// Appends what is left of in to text, up to limit bytes in all; false, with
// text cut short, when there is more (a huge file or /dev/zero must not fill
// the memory).
bool readUpTo(std::istream& in, size_t limit, std::string& text);

// A link given on the command line: the link itself, or a file holding one.
std::optional<std::string> linkArgument(const std::string& arg, std::string& error);

// The seed a recording notes ("--seed N" in a comment), if any.
std::optional<uint64_t> notedSeed(const std::string& script);

// Input events in the links' binary form, and back (null when damaged).
std::string encodeEvents(const std::vector<InputEvent>& events);
std::optional<std::vector<InputEvent>> decodeEvents(const std::string& bytes);
// Events as script lines, exactly (parseScript reads them back unchanged).
std::string scriptText(const std::vector<InputEvent>& events);

// The events a touch frame adds to a recording, in logical units.
void appendTouchEvents(uint64_t frame, const std::vector<host::Touch>& touches, float sx, float sy,
                       std::vector<InputEvent>& out);
// The logical coordinate a replay scales back to exactly v pixels, when one is near.
float logicalUnits(float v, float scale);

// base64url and back (null on a character outside the alphabet).
std::string base64url(const std::string& in);
std::optional<std::string> unbase64url(const std::string& in);

}  // namespace app
