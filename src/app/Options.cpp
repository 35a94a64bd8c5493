#include "app/Options.h"

#include <charconv>
#include <functional>
#include <sstream>

#include "host/Version.h"

namespace app {

namespace {

struct Flag {
    const char* name;
    const char* arg;  // null: takes no value
    const char* help;
};

const Flag kFlags[] = {
    {"--headless", nullptr, "run without a window, sound device or GPU, with a fixed 1/30 s clock"},
    {"--frames", "N", "stop after N frames (windowed or headless)"},
    {"--seed", "N", "seed the random source (default: from the clock; headless: 1)"},
    {"--window", "WxH", "window size in pixels (default 540x960)"},
    {"--fullscreen", nullptr, "start in full screen (F11 toggles)"},
    {"--scale", "MODE", "sharp (default: fills the window) or integer (whole multiples only)"},
    {"--screen", "WxH", "headless screen size in pixels (default 360x640)"},
    {"--assets", "DIR", "asset folder (default: the build's, or ../share/jovarin beside the binary)"},
    {"--data", "DIR", "folder of the saved data (default: $XDG_DATA_HOME/jovarin; headless: memory)"},
    {"--lang", "CODE", "language of the texts: E, J, C, T, S, F, G or I"},
    {"--script", "FILE", "feed input from a script of touch events"},
    {"--record", "FILE", "write the run's input as a script"},
    {"--play-link", "URL|FILE", "play the run a replay link (or a file holding one) carries"},
    {"--replay-link", "FILE", "print the replay link of a recorded script and exit"},
    {"--script-from-link", "URL|FILE", "print the input script a replay link carries and exit"},
    {"--verify", "URL|FILE", "replay a link or recording headless, print its reports as JSON and exit"},
    {"--max-frames", "N", "with --verify: refuse runs longer than N frames (default 300000)"},
    {"--state-json", "FILE|-", "write the game state as JSON when the run ends"},
    {"--state-every", "N", "with --state-json: also write the state every N frames"},
    {"--autoplay", nullptr, "let the bot play through touch input"},
    {"--autoplay-mode", "MODE", "mode the bot plays: story, survival, story2p, survival2p or versus"},
    {"--start-stage", "N", "start story stage N (from 1) directly"},
    {"--difficulty", "NAME", "EASY, NORMAL, HARD, LUNATIC or PHANTASM"},
    {"--screenshot", "FRAME:FILE.png", "save what the window shows at FRAME (repeatable)"},
    {"--check-map", "FILE", "check a map file, print what it holds and its warnings, and exit"},
    {"--strict", nullptr, "with --check-map: exit 1 on a warning too"},
    {"--maps", "DIR",
     "the player's maps, used before the game's own (default: $XDG_DATA_HOME/jovarin/maps; headless: none)"},
    {"--bench-sprites", "N", "draw N moving sprites from one sheet instead of the game; print ms per frame"},
    {"--ads", "MODE", "rewarded video: off, house or fail"},
    {"--server", "URL", "online boards: upload runs to, and read the world boards from, this server"},
    {"--layout", "NAME", "phone, tablet or auto (tablet on screens squarer than 0.725)"},
    {"--relative-pad", nullptr, "steer with the relative touch pad"},
    {"--all-weapons", nullptr, "own every weapon from the start"},
    {"--verbose", nullptr, "print the debug log to standard error"},
    {"--version", nullptr, "print the version and exit"},
    {"--help", nullptr, "show this help and exit (also -h)"},
};

bool parseUInt(const std::string& s, uint64_t& out) {
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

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

}  // namespace

std::string helpText() {
    std::ostringstream o;
    o << "Usage: jovarin [options]\n\n";
    for (const auto& f : kFlags) {
        std::string left = f.name;
        if (f.arg) left += std::string(" ") + f.arg;
        o << "  " << left;
        for (size_t i = left.size(); i < 28; ++i) o << ' ';
        o << ' ' << f.help << '\n';
    }
    return o.str();
}

ParseResult parseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    auto fail = [&](const std::string& flag, const char* what) {
        r.exitCode = 2;
        r.message = "jovarin: " + flag + " takes " + what + " (see --help)";
        return r;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        // The game takes no operands: "--" ends the options, and nothing may follow.
        if (a == "--") {
            if (i + 1 < args.size()) {
                r.exitCode = 2;
                r.message = "jovarin: unexpected argument " + args[i + 1] + " (see --help)";
                return r;
            }
            break;
        }
        if (a == "-h") a = "--help";
        std::string value;
        bool hasInline = false;
        auto eq = a.find('=');
        if (a.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = a.substr(eq + 1);
            a = a.substr(0, eq);
            hasInline = true;
        }
        const Flag* flag = nullptr;
        for (const auto& f : kFlags)
            if (a == f.name) flag = &f;
        if (!flag) {
            r.exitCode = 2;
            r.message = "jovarin: unknown option " + a + " (see --help)";
            return r;
        }
        if (flag->arg) {
            if (!hasInline) {
                if (i + 1 >= args.size()) return fail(a, flag->arg);
                value = args[++i];
            }
        } else if (hasInline) {
            r.exitCode = 2;
            r.message = "jovarin: " + a + " takes no value";
            return r;
        }
        uint64_t n = 0;
        if (a == "--headless")
            o.headless = true;
        else if (a == "--frames") {
            if (!parseUInt(value, n)) return fail(a, "a frame count N");
            o.frames = n;
        } else if (a == "--bench-sprites") {
            if (!parseUInt(value, n) || n < 1 || n > 1000000)
                return fail(a, "a sprite count N from 1 to 1000000");
            o.benchSprites = int(n);
        } else if (a == "--seed") {
            if (!parseUInt(value, n)) return fail(a, "a number N");
            o.seed = n;
        } else if (a == "--window") {
            if (!parseSize(value, o.windowW, o.windowH)) return fail(a, "a size WxH such as 540x960");
        } else if (a == "--fullscreen")
            o.fullscreen = true;
        else if (a == "--screen") {
            if (!parseSize(value, o.screenW, o.screenH)) return fail(a, "a size WxH such as 360x640");
        } else if (a == "--assets") {
            if (value.empty()) return fail(a, "a folder");
            o.assets = value;
        } else if (a == "--data") {
            if (value.empty()) return fail(a, "a folder");
            o.data = value;
        } else if (a == "--lang") {
            static const std::string codes = "EJCTSFGI";
            if (value.size() != 1 || codes.find(value[0]) == std::string::npos)
                return fail(a, "one of E, J, C, T, S, F, G, I");
            o.lang = value;
        } else if (a == "--script") {
            if (value.empty()) return fail(a, "a file");
            o.script = value;
        } else if (a == "--record") {
            if (value.empty()) return fail(a, "a file");
            o.record = value;
        } else if (a == "--play-link") {
            if (value.empty()) return fail(a, "a replay link");
            o.playLink = value;
        } else if (a == "--verify") {
            if (value.empty()) return fail(a, "a replay link or a file holding one");
            o.verify = value;
        } else if (a == "--max-frames") {
            if (!parseUInt(value, n) || n == 0) return fail(a, "a frame count N > 0");
            o.maxFrames = n;
        } else if (a == "--replay-link") {
            if (value.empty()) return fail(a, "a script file");
            o.replayLinkOf = value;
        } else if (a == "--script-from-link") {
            if (value.empty()) return fail(a, "a replay link");
            o.scriptFromLink = value;
        } else if (a == "--state-json") {
            if (value.empty()) return fail(a, "a file or -");
            o.stateJson = value;
        } else if (a == "--state-every") {
            if (!parseUInt(value, n) || n == 0) return fail(a, "a frame count N > 0");
            o.stateEvery = int(n);
        } else if (a == "--autoplay")
            o.autoplay = true;
        else if (a == "--autoplay-mode") {
            if (value != "story" && value != "survival" && value != "story2p" && value != "survival2p" &&
                value != "versus")
                return fail(a, "story, survival, story2p, survival2p or versus");
            o.autoplayMode = value;
        } else if (a == "--start-stage") {
            if (!parseUInt(value, n) || n < 1 || n > 49) return fail(a, "a stage number from 1 to 49");
            o.startStage = int(n);
        } else if (a == "--difficulty") {
            if (value != "EASY" && value != "NORMAL" && value != "HARD" && value != "LUNATIC" &&
                value != "PHANTASM")
                return fail(a, "EASY, NORMAL, HARD, LUNATIC or PHANTASM");
            o.difficulty = value;
        } else if (a == "--screenshot") {
            auto c = value.find(':');
            Screenshot s;
            if (c == std::string::npos || !parseUInt(value.substr(0, c), s.frame) || c + 1 >= value.size())
                return fail(a, "FRAME:FILE.png");
            s.file = value.substr(c + 1);
            o.screenshots.push_back(s);
        } else if (a == "--check-map") {
            if (value.empty()) return fail(a, "a map file");
            o.checkMap = value;
        } else if (a == "--strict") {
            o.strict = true;
        } else if (a == "--maps") {
            if (value.empty()) return fail(a, "a folder of maps");
            o.maps = value;
        } else if (a == "--scale") {
            if (value != "sharp" && value != "integer") return fail(a, "sharp or integer");
            o.scale = value;
        } else if (a == "--ads") {
            if (value != "off" && value != "house" && value != "fail") return fail(a, "off, house or fail");
            o.ads = value;
        } else if (a == "--server") {
            const bool http = value.rfind("http://", 0) == 0 || value.rfind("https://", 0) == 0;
            if (!http || value.find_first_of(" \t\r\n?#") != std::string::npos)
                return fail(a, "a server address such as http://127.0.0.1:8080");
            o.server = value;
        } else if (a == "--layout") {
            if (value != "phone" && value != "tablet" && value != "auto")
                return fail(a, "phone, tablet or auto");
            o.layout = value;
        } else if (a == "--relative-pad")
            o.relativePad = true;
        else if (a == "--all-weapons")
            o.allWeapons = true;
        else if (a == "--verbose")
            o.verbose = true;
        else if (a == "--version") {
            r.exitCode = 0;
            r.message = std::string("jovarin ") + JOVARIN_VERSION;
            return r;
        } else if (a == "--help") {
            o.help = true;
            r.exitCode = 0;
            r.message = helpText();
            return r;
        }
    }
    if (o.stateEvery > 0 && o.stateJson.empty()) {
        r.exitCode = 2;
        r.message = "jovarin: --state-every needs --state-json";
    } else if (o.strict && o.checkMap.empty()) {
        r.exitCode = 2;
        r.message = "jovarin: --strict needs --check-map";
    } else if (o.startStage > 0 && o.autoplayMode != "story" && o.autoplayMode != "story2p") {
        r.exitCode = 2;
        r.message = "jovarin: --start-stage starts a story stage, which --autoplay-mode " + o.autoplayMode +
                    " does not play";
    }
    return r;
}

}  // namespace app
