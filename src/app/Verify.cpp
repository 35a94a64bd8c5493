/*
 * Turns a link or a recording into settings and touch events, replays them through the headless
 * runner and prints the outcome as JSON. Hooks gather the results during the run: ReportLog takes
 * leaderboard reports and table entries, beforeQuit reads the game's globals, and atEnd hashes the
 * saved records. The JSON is put together after the run has succeeded, so a refused or failed one
 * leaves standard output empty. Exit code 2 means the run was refused, 1 that replaying or writing
 * failed.
 */
#include "app/Verify.h"

#include <cinttypes>
#include <cstdio>
#include <exception>
#include <sstream>

#include "app/Driver.h"
#include "app/Json.h"
#include "app/ReplayLink.h"
#include "app/Run.h"
#include "app/Sha256.h"
#include "app/SessionLink.h"
#include "game/JV.h"
#include "host/Version.h"
#include "records/jvGameCenter.h"
#include "screens/DifficultyScene.h"
#include "screens/TotalResultScene.h"

namespace app {

// Versus is tested first, so it wins whatever the survival and two-player flags say.
std::string playMode() {
    if (JV::isVersusMode) return "versus";
    if (JV::isSurvivalMode) return JV::is2P ? "survival2p" : "survival";
    return JV::is2P ? "story2p" : "story";
}

// An index outside 0 to 4 reads as NORMAL rather than reaching past the names.
std::string playDifficulty() {
    int d = JV::selectedDifficulty;
    return d >= 0 && d < 5 ? DifficultyScene::kNames[d] : "NORMAL";
}

// Frame, mode and difficulty are taken at the moment of the call, since the globals may belong to
// another play later. Without a frame counter the frame is 0.
void ReportLog::reportScore(const std::string& board, int64_t value) {
    reports.push_back({frame_ ? *frame_ : 0, "report", board, value, playMode(), playDifficulty()});
}

void ReportLog::tableEntry(bool survival, int64_t value) {
    reports.push_back({frame_ ? *frame_ : 0, "totals", survival ? JV::L_SURVIVALED_SCENES : JV::L_SCORES, value,
                       playMode(), playDifficulty()});
}

namespace {

// Returns the refusal's exit code, so a caller can print and leave in one statement.
int refuse(const std::string& why) {
    std::fprintf(stderr, "jovarin: --verify: %s\n", why.c_str());
    return 2;
}

template <class A>
void numbers(std::ostringstream& o, const A& a) {
    o << '[';
    for (size_t i = 0; i < a.size(); ++i) o << (i ? "," : "") << a[i];
    o << ']';
}

// Four decimals with the trailing zeros cut, keeping one digit after the point: 33.3300 becomes
// 33.33 and 50.0000 becomes 50.0.
std::string percentText(double p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", p);
    std::string s = buf;
    while (s.size() > 1 && s.back() == '0' && s[s.size() - 2] != '.') s.pop_back();
    return s;
}

int verifyOrThrow(const Options& given) {
    std::string error;
    auto text = linkArgument(given.verify, error);
    if (!text) return refuse(error);
    RunSettings settings;
    std::vector<InputEvent> events;
    // A recording starts with a digit or with '#' and a space; anything else, a '#' directly
    // followed by text included, goes to the link reader.
    if (text->rfind("# ", 0) == 0 || (!text->empty() && std::isdigit(static_cast<unsigned char>((*text)[0])))) {
        // A recording: its comments describe the run.
        if (text->find('\0') != std::string::npos) return refuse("not a recording: it holds NUL bytes");
        ScriptError err;
        auto parsed = parseScript(*text, err);
        if (!parsed) return refuse("line " + std::to_string(err.line) + ": " + err.message);
        std::string fields;
        uint64_t frames = 0;
        std::istringstream lines(*text);
        // The script parser yields just the events, so the comment lines are read in a second pass
        // for the settings and the frame count.
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && line[0] == '#') readRunComment(line, fields, frames);
        if (fields.empty()) return refuse("the recording does not describe its run (no \"# run:\" line)");
        if (!readSettingsFields(fields, settings, error)) return refuse(error);
        // A count found in the comments replaces the one in the settings; 0 means none was found.
        if (frames > 0) settings.frames = frames;
        events = std::move(*parsed);
    } else {
        auto link = readReplayLink(*text, error);
        if (!link) return refuse(error);
        if (!link->described)
            return refuse("the link is of the earlier form: it does not describe its run (assets, screen, records)");
        settings = std::move(link->settings);
        events = std::move(link->events);
    }
    uint64_t frames = settings.frames;
    // With no count given, the run ends just after its last touch: a last event at frame 99 makes
    // 100 frames, and no events make 1. This relies on the events being in frame order, and must
    // come before they are moved into the player.
    if (frames == 0) frames = events.empty() ? 1 : events.back().frame + 1;
    if (frames > given.maxFrames)
        return refuse("the run is " + std::to_string(frames) + " frames long and --max-frames allows " +
                      std::to_string(given.maxFrames));

    // Starts from fresh options and copies just the folders and verbosity, so other command-line
    // choices cannot alter the replay; the run's description supplies the rest.
    Options o;
    o.headless = true;
    o.assets = given.assets;
    o.maps = given.maps;
    o.verbose = given.verbose;
    std::string assets = o.assets.empty() ? defaultAssetDir() : o.assets;
    if (!assetsComplete(assets)) return 2;
    if (!applyDescription(o, settings, assets, error)) return refuse(error);
    // Set after the description is applied, so the count checked against the limit is the one that
    // runs.
    o.frames = frames;

    // Shared with the runner through extra.frame; the log reads it through its pointer to stamp
    // each entry.
    uint64_t frame = 0;
    ReportLog log(&frame);
    // This hook is static but captures the local log by reference, so it is cleared once the run
    // returns.
    TotalResultScene::onTableEntry = [&log](bool survival, int64_t value) { log.tableEntry(survival, value); };
    std::ostringstream end;
    std::ostringstream achievements;
    std::string endHash;
    HeadlessRun extra;
    extra.achievements = &log;
    extra.frame = &frame;
    // Writes the final state out as text at this point, so the report built later does not depend
    // on the game's globals.
    extra.beforeQuit = [&] {
        end << "{\"scene\":";
        jsonString(end, Driver::shownScene());
        end << ",\"stage\":" << JV::stageNumber << ",\"score\":" << JV::score;
        int64_t beaten = 0, fruits = 0;
        for (int v : JV::beatEnemies) beaten += v;
        for (int v : JV::fruitsCount) fruits += v;
        // The best of the survival table's entries; 0 when none is above it.
        int bestSurvival = 0;
        for (int v : JV::survivaledScenes) bestSurvival = std::max(bestSurvival, v);
        end << ",\"counters\":{\"beat_enemies\":" << beaten << ",\"fruits\":" << fruits
            << ",\"rescues\":" << JV::rescuedCount << ",\"max_combo\":" << JV::maxCombo
            << ",\"game_overs\":" << JV::gameOverCount << ",\"best_survival\":" << bestSurvival << "}";
        end << ",\"hiscores\":{\"story\":";
        numbers(end, JV::hiscore);
        end << ",\"survival\":";
        numbers(end, JV::survivaledScenes);
        end << ",\"story2p\":";
        numbers(end, JV::hiscore2P);
        end << ",\"survival2p\":";
        numbers(end, JV::survivaledScenes2P);
        end << "}}";
        achievements << '[';
        bool first = true;
        for (const std::string& id : jvGameCenter::getAchievementsKeys()) {
            achievements << (first ? "" : ",") << "{\"id\":";
            first = false;
            jsonString(achievements, id);
            achievements << ",\"percent\":"
                         << percentText(jvGameCenter::getAchivementForIdentifer(id)->percentComplete) << '}';
        }
        achievements << ']';
    };
    // Hashes the records in their text form, as start_hash does, so the two values can be
    // compared.
    extra.atEnd = [&](host::KeyValueStore& store) { endHash = sha256Hex(recordsText(store)); };
    extra.unseen = true;
    int rc = runHeadless(o, assets, ScriptPlayer(std::move(events)), nullptr, {}, extra);
    TotalResultScene::onTableEntry = nullptr;
    if (rc != 0) {
        std::fprintf(stderr, "jovarin: --verify: the run could not be replayed\n");
        return 1;
    }

    std::ostringstream out;
    out << "{\"ok\":true,\"version\":";
    jsonString(out, JOVARIN_VERSION);
    out << ",\"assets\":";
    jsonString(out, settings.assets);
    out << ",\"frames\":" << frames << ",\"seed\":" << settings.seed << ",\"start_hash\":";
    jsonString(out, sha256Hex(settings.records));
    out << ",\"end_hash\":";
    jsonString(out, endHash);
    out << ",\"reports\":[";
    for (size_t i = 0; i < log.reports.size(); ++i) {
        const RunReport& r = log.reports[i];
        out << (i ? "," : "") << "{\"frame\":" << r.frame << ",\"kind\":";
        jsonString(out, r.kind);
        out << ",\"board\":";
        jsonString(out, r.board);
        out << ",\"value\":" << r.value << ",\"mode\":";
        jsonString(out, r.mode);
        out << ",\"difficulty\":";
        jsonString(out, r.difficulty);
        out << '}';
    }
    // Both pieces are already JSON, so they go in as they are, without string quoting.
    out << "],\"achievements\":" << achievements.str() << ",\"end\":" << end.str() << "}\n";
    std::string s = out.str();
    std::fwrite(s.data(), 1, s.size(), stdout);
    // Output is buffered, so a failure such as a full disk may show up only at the flush.
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "jovarin: --verify: standard output could not be written\n");
        return 1;
    }
    return 0;
}

}  // namespace

// Turns exceptions derived from std::exception into a message and exit code 1, so they are not
// mistaken for a refusal.
int verifyRun(const Options& o) {
    try {
        return verifyOrThrow(o);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "jovarin: --verify: internal failure: %s\n", e.what());
        return 1;
    }
}

}  // namespace app
