/*
 * Turns the command line into an Options through one table, in which a flag's row holds its name,
 * its help text and a setter that checks and stores its value. parseCommandLine() finds the row
 * for each argument and runs its setter, ending at the first error with exit code 2. helpText()
 * prints the same rows, so a new flag needs only a row and a field. Rules that span several flags
 * are checked after the last argument, so the order of the flags does not matter to them.
 */
#include "app/Options.h"

#include <charconv>
#include <climits>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <type_traits>

#include "host/Version.h"

namespace app {

// The inverse of layoutFromName(). Auto leaves the switch for the last return, which also covers a
// value outside the enum.
const char* layoutName(Layout l) {
    switch (l) {
        case Layout::Phone:
            return "phone";
        case Layout::Tablet:
            return "tablet";
        case Layout::Auto:
            break;
    }
    return "auto";
}

std::optional<Layout> layoutFromName(const std::string& name) {
    if (name == "phone") return Layout::Phone;
    if (name == "tablet") return Layout::Tablet;
    if (name == "auto") return Layout::Auto;
    return std::nullopt;
}

namespace {

bool oneOf(const std::string& v, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (v == n) return true;
    return false;
}

}  // namespace

bool isDifficultyName(const std::string& name) {
    return oneOf(name, {"EASY", "NORMAL", "HARD", "LUNATIC", "PHANTASM"});
}

bool isBotMode(const std::string& name) {
    return oneOf(name, {"story", "survival", "story2p", "survival2p", "versus"});
}

namespace {

// Accepts plain decimal digits only: from_chars takes no leading space, plus sign or, for an
// unsigned type, minus sign, and reports a number too large for 64 bits as an error. The pointer
// test demands that the whole string was used, so "12x" fails although out then already holds 12;
// callers must not use out after false.
bool parseUInt(const std::string& s, uint64_t& out) {
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Splits at the first x, so "540x960" gives 540 and 960, while "1x2x3" fails because "2x3" is not
// a number. The range test comes before the casts and makes them lossless; w and h are written
// only when both halves are good.
bool parseSize(const std::string& s, int& w, int& h) {
    auto x = s.find('x');
    if (x == std::string::npos) return false;
    uint64_t a, b;
    if (!parseUInt(s.substr(0, x), a) || !parseUInt(s.substr(x + 1), b)) return false;
    if (a < 16 || b < 16 || a > 16384 || b > 16384) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

// Stores a flag's value in the options; false when the value is not one the
// flag takes.
using Setter = std::function<bool(Options&, const std::string&)>;

// What a flag does when it ends the command line at once.
enum class Action { Store, Version, Help };

// A row of the table. arg is more than help text: whether it is null decides if parseCommandLine()
// takes a value for the flag or refuses one. action has a default so that ordinary rows can leave
// it out.
struct Flag {
    const char* name;
    const char* arg;    // null: a switch, takes no value
    const char* help;   // the --help line (and the man page's)
    const char* takes;  // for a bad value: "FLAG takes <takes>"
    Setter set;
    Action action = Action::Store;
};

// The assignment yields true, which is also the setter's success result.
Setter on(bool Options::*field) {
    return [field](Options& o, const std::string&) { return (o.*field = true); };
}

// A whole number from lo to hi into an int, uint64_t or optional<uint64_t>.
template <class T>
Setter count(T Options::*field, uint64_t lo = 0, uint64_t hi = UINT64_MAX) {
    // An int field needs a hi of at most INT_MAX, as --state-every passes, because the cast below
    // does not check. The range is tested before the field is touched, so a refused number leaves
    // it as it was.
    return [=](Options& o, const std::string& v) {
        uint64_t n = 0;
        if (!parseUInt(v, n) || n < lo || n > hi) return false;
        // Plain assignment serves both uint64_t and optional; for an optional it also marks the
        // field as given, so an explicit 0 differs from no flag.
        if constexpr (std::is_same_v<T, int>)
            o.*field = static_cast<int>(n);
        else
            o.*field = n;
        return true;
    };
}

Setter size(int Options::*w, int Options::*h) {
    return [=](Options& o, const std::string& v) { return parseSize(v, o.*w, o.*h); };
}

Setter text(std::string Options::*field) {
    return [=](Options& o, const std::string& v) {
        // Refusing an empty value, as in "--state-json=", lets conflict() read an empty string as
        // "flag not given".
        if (v.empty()) return false;
        o.*field = v;
        return true;
    };
}

// A name the test accepts, kept as it is.
Setter name(std::string Options::*field, bool (*accepts)(const std::string&)) {
    return [=](Options& o, const std::string& v) {
        if (!accepts(v)) return false;
        o.*field = v;
        return true;
    };
}

// A name read into a typed value.
template <class T, class Read>
Setter choice(T Options::*field, Read read) {
    // read returns an optional, and an empty one becomes the bad-value error.
    return [=](Options& o, const std::string& v) {
        auto value = read(v);
        if (!value) return false;
        o.*field = *value;
        return true;
    };
}

bool languageCode(const std::string& v) {
    // The size test comes first, so v[0] is only read from a string of exactly one character.
    return v.size() == 1 && std::string(kLanguageCodes).find(v[0]) != std::string::npos;
}

bool serverAddress(const std::string& v) {
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    const bool http = v.rfind("http://", 0) == 0 || v.rfind("https://", 0) == 0;
    return http && v.find_first_of(" \t\r\n?#") == std::string::npos;
}

std::optional<host::ScaleMode> scaleFromName(const std::string& v) {
    if (v == "sharp") return host::ScaleMode::Sharp;
    if (v == "integer") return host::ScaleMode::Integer;
    return std::nullopt;
}

bool screenshot(Options& o, const std::string& v) {
    auto c = v.find(':');
    Screenshot s;
    // The first colon ends the frame number and later ones stay in the file name: "120:a:b.png" is
    // frame 120 and file "a:b.png". An empty file name is refused. The result is appended, so
    // repeated flags add up, where the other setters overwrite and the last one wins.
    if (c == std::string::npos || !parseUInt(v.substr(0, c), s.frame) || c + 1 >= v.size()) return false;
    s.file = v.substr(c + 1);
    o.screenshots.push_back(s);
    return true;
}

// For a flag with nothing to store. parseCommandLine() calls every row's setter, and calling an
// empty std::function would throw.
bool none(Options&, const std::string&) { return true; }

// Built on the first call and kept until the program ends, so the pointers findFlag() hands out
// stay valid. The order of the rows is the order of the --help lines. Switches leave takes empty
// because their setters cannot fail.
const std::vector<Flag>& flags() {
    using O = Options;
    static const std::vector<Flag> table = {
        {"--headless", nullptr, "run without a window, sound device or GPU, with a fixed 1/30 s clock", "",
         on(&O::headless)},
        {"--frames", "N", "stop after N frames (windowed or headless)", "a frame count N", count(&O::frames)},
        {"--seed", "N", "seed the random source (default: from the clock; headless: 1)", "a number N",
         count(&O::seed)},
        {"--window", "WxH", "window size in pixels (default 540x960)", "a size WxH such as 540x960",
         size(&O::windowW, &O::windowH)},
        {"--fullscreen", nullptr, "start in full screen (F11 toggles)", "", on(&O::fullscreen)},
        {"--scale", "MODE", "sharp (default: fills the window) or integer (whole multiples only)",
         "sharp or integer", choice(&O::scale, scaleFromName)},
        {"--screen", "WxH", "headless screen size in pixels (default 360x640)", "a size WxH such as 360x640",
         size(&O::screenW, &O::screenH)},
        {"--assets", "DIR", "asset folder (default: the build's, or ../share/jovarin beside the binary)",
         "a folder", text(&O::assets)},
        {"--data", "DIR", "folder of the saved data (default: $XDG_DATA_HOME/jovarin; headless: memory)",
         "a folder", text(&O::data)},
        {"--lang", "CODE", "language of the texts: E, J, C, T, S, F, G or I", "one of E, J, C, T, S, F, G, I",
         name(&O::lang, languageCode)},
        {"--script", "FILE", "feed input from a script of touch events", "a file", text(&O::script)},
        {"--record", "FILE", "write the run's input as a script", "a file", text(&O::record)},
        {"--play-link", "URL|FILE", "play the run a replay link (or a file holding one) carries",
         "a replay link", text(&O::playLink)},
        {"--replay-link", "FILE", "print the replay link of a recorded script and exit", "a script file",
         text(&O::replayLinkOf)},
        {"--script-from-link", "URL|FILE", "print the input script a replay link carries and exit",
         "a replay link", text(&O::scriptFromLink)},
        {"--verify", "URL|FILE", "replay a link or recording headless, print its reports as JSON and exit",
         "a replay link or a file holding one", text(&O::verify)},
        {"--max-frames", "N", "with --verify: refuse runs longer than N frames (default 300000)",
         "a frame count N > 0", count(&O::maxFrames, 1)},
        {"--state-json", "FILE|-", "write the game state as JSON when the run ends", "a file or -",
         text(&O::stateJson)},
        {"--state-every", "N", "with --state-json: also write the state every N frames", "a frame count N > 0",
         count(&O::stateEvery, 1, INT_MAX)},
        {"--autoplay", nullptr, "let the bot play through touch input", "", on(&O::autoplay)},
        {"--autoplay-mode", "MODE", "mode the bot plays: story, survival, story2p, survival2p or versus",
         "story, survival, story2p, survival2p or versus", name(&O::autoplayMode, isBotMode)},
        {"--start-stage", "N", "start story stage N (from 1) directly", "a stage number from 1 to 49",
         count(&O::startStage, 1, 49)},
        {"--difficulty", "NAME", "EASY, NORMAL, HARD, LUNATIC or PHANTASM",
         "EASY, NORMAL, HARD, LUNATIC or PHANTASM", name(&O::difficulty, isDifficultyName)},
        {"--screenshot", "FRAME:FILE.png", "save what the window shows at FRAME (repeatable)", "FRAME:FILE.png",
         screenshot},
        {"--check-map", "FILE", "check a map file, print what it holds and its warnings, and exit", "a map file",
         text(&O::checkMap)},
        {"--strict", nullptr, "with --check-map: exit 1 on a warning too", "", on(&O::strict)},
        {"--maps", "DIR",
         "the player's maps, used before the game's own (default: $XDG_DATA_HOME/jovarin/maps; headless: none)",
         "a folder of maps", text(&O::maps)},
        {"--bench-sprites", "N", "draw N moving sprites from one sheet instead of the game; print ms per frame",
         "a sprite count N from 1 to 1000000", count(&O::benchSprites, 1, 1000000)},
        {"--ads", "MODE", "rewarded video: off, house or fail", "off, house or fail",
         choice(&O::ads, host::adsModeFromName)},
        {"--server", "URL", "online boards: upload runs to, and read the world boards from, this server",
         "a server address such as http://127.0.0.1:8080", name(&O::server, serverAddress)},
        {"--layout", "NAME", "phone, tablet or auto (tablet on screens squarer than 0.725)",
         "phone, tablet or auto", choice(&O::layout, layoutFromName)},
        {"--relative-pad", nullptr, "steer with the relative touch pad", "", on(&O::relativePad)},
        {"--all-weapons", nullptr, "own every weapon from the start", "", on(&O::allWeapons)},
        {"--verbose", nullptr, "print the debug log to standard error", "", on(&O::verbose)},
        {"--version", nullptr, "print the version and exit", "", none, Action::Version},
        {"--help", nullptr, "show this help and exit (also -h)", "", on(&O::help), Action::Help},
    };
    return table;
}

const Flag* findFlag(const std::string& name) {
    // Only the full name matches, compared by content; there are no abbreviations.
    for (const auto& f : flags())
        if (name == f.name) return &f;
    return nullptr;
}

// The combinations that make no sense, once every flag is read.
std::string conflict(const Options& o) {
    if (o.stateEvery > 0 && o.stateJson.empty()) return "jovarin: --state-every needs --state-json";
    if (o.strict && o.checkMap.empty()) return "jovarin: --strict needs --check-map";
    if (o.startStage > 0 && o.autoplayMode != "story" && o.autoplayMode != "story2p")
        return "jovarin: --start-stage starts a story stage, which --autoplay-mode " + o.autoplayMode +
               " does not play";
    return "";
}

}  // namespace

std::string helpText() {
    std::ostringstream o;
    o << "Usage: jovarin [options]\n\n";
    for (const auto& f : flags()) {
        std::string left = f.name;
        if (f.arg) left += std::string(" ") + f.arg;
        o << "  " << left;
        // Pads the left part to 28 characters: "--frames N" has 10 and gets 18 spaces. A longer
        // one would get no padding, just the single space written next.
        for (size_t i = left.size(); i < 28; ++i) o << ' ';
        o << ' ' << f.help << '\n';
    }
    return o.str();
}

ParseResult parseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    // Sets the outcome and returns a copy of r, which includes the options stored so far.
    auto stop = [&r](int code, std::string message) {
        r.exitCode = code;
        r.message = std::move(message);
        return r;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        // The game takes no operands: "--" ends the options, and nothing may follow.
        if (a == "--") {
            if (i + 1 < args.size()) return stop(2, "jovarin: unexpected argument " + args[i + 1] + " (see --help)");
            break;
        }
        if (a == "-h") a = "--help";
        std::string value;
        bool hasInline = false;
        auto eq = a.find('=');
        // Splits "--flag=value" at the first equals sign, so the value may hold more of them.
        // hasInline is kept apart from value because "--assets=" has an empty value, which must
        // reach the setter and not be replaced by the next argument.
        if (a.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = a.substr(eq + 1);
            a = a.substr(0, eq);
            hasInline = true;
        }
        const Flag* flag = findFlag(a);
        if (!flag) return stop(2, "jovarin: unknown option " + a + " (see --help)");
        if (flag->arg) {
            if (!hasInline) {
                if (i + 1 >= args.size()) return stop(2, "jovarin: " + a + " takes " + flag->arg + " (see --help)");
                // The next argument is taken whatever it looks like, which is how "--state-json -"
                // gets its dash. Advancing i keeps the loop from reading it again as a flag.
                value = args[++i];
            }
        } else if (hasInline) {
            return stop(2, "jovarin: " + a + " takes no value");
        }
        if (!flag->set(r.options, value)) return stop(2, "jovarin: " + a + " takes " + flag->takes + " (see --help)");
        // These end the parse on the spot: later arguments are not looked at and conflict() is not
        // run, so "--strict --help" prints the help with exit code 0. An error earlier on the line
        // still wins.
        if (flag->action == Action::Version) return stop(0, std::string("jovarin ") + JOVARIN_VERSION);
        if (flag->action == Action::Help) return stop(0, helpText());
    }
    if (std::string c = conflict(r.options); !c.empty()) return stop(2, c);
    return r;
}

}  // namespace app
