// jovarin-server: see docs/server.md.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/AchievementIds.h"
#include "game/jvFont.h"
#include "host/server/Db.h"
#include "host/server/Server.h"
#include "host/server/Store.h"

namespace {

const char* kUsage =
    "usage: jovarin-server [options]\n"
    "  --port P                 listen on P (8080)\n"
    "  --host ADDR              listen on ADDR (127.0.0.1)\n"
    "  --data DIR               keep the SQLite database in DIR (server-data)\n"
    "  --database URL           use PostgreSQL instead (postgresql://...)\n"
    "  --workers N              local verifiers (2)\n"
    "  --threads N              HTTP handler threads (64)\n"
    "  --web DIR                the browser build served at / (build/web)\n"
    "  --www DIR                the boards page served at /boards (server/www)\n"
    "  --verifier-command PATH  the game binary that verifies (jovarin beside this program)\n"
    "  --max-frames N           longest run verified (300000)\n"
    "  --verify-seconds S       processor time a verification may take (60)\n"
    "  --verify-memory-mb M     address space of a verification, 0 for no limit (2048)\n"
    "  --lease-seconds S        how long a claimed run waits for its verifier (180)\n"
    "  --max-attempts N         verifications started before a run is given up (3)\n"
    "  --rate-address N         requests a minute from one address (600; 0: no limit)\n"
    "  --rate-player N          runs a minute from one player (30; 0: no limit)\n"
    "  --max-body BYTES         largest request body (1048576)\n"
    "  --max-link BYTES         longest run link (524288)\n"
    "  --verifier-key-file F    the key remote verifiers present (enables them)\n"
    "  --sync-ms MS             how often the boards follow other nodes' writes (250)\n"
    "  --verifier --api URL     run as a remote verifier of the API at URL\n"
    "  --hide-run ID            hide a run from the boards, then exit\n"
    "  --ban PLAYER             take a player off the boards, then exit\n";

// Accepts only a complete decimal number within lo and hi, both included. On failure out keeps its
// old value.
bool number(const char* s, long long lo, long long hi, long long& out) {
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it, so an old error would otherwise reject
    // a good number.
    errno = 0;
    long long v = std::strtoll(s, &end, 10);
    // end == s catches text without digits, including an empty argument, and *end catches trailing
    // characters, so "80x" is refused instead of being read as 80.
    if (errno || !end || *end || end == s || v < lo || v > hi) return false;
    out = v;
    return true;
}

}  // namespace

// Runs in one of three ways, chosen after all options are read: as a remote verifier, as a
// one-time change to the database, or as the server. A repeated option overrides its earlier
// value. Wrong usage ends with 2, a failed database change with 1.
int main(int argc, char** argv) {
    server::Options o;
    // The game's side of the names and achievements the server checks and lists.
    o.game.achievementIds.assign(jvAchievementIds::kAll.begin(), jvAchievementIds::kAll.end());
    // Names are checked against the game's own glyph test, so the server and the font agree on
    // which characters can be drawn.
    o.game.drawable = [](char c) { return jvFont::hasGlyph(c); };
    // The two web directories default to places in the source tree fixed at build time, while the
    // verifier is looked for beside the running program. Each has an option that replaces it.
    o.web = JOVARIN_SOURCE_DIR "/build/web";
    o.www = JOVARIN_SOURCE_DIR "/server/www";
    o.verifier.command = server::selfDirectory() + "/jovarin";
    bool verifier = false;
    // Zero means not asked for. The options accept values from 1 up, so a given id cannot be
    // mistaken for it.
    long long hideRun = 0, ban = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the argument after the current option and moves i past it, so the loop does not
        // read the value as an option. Call it once per option. The next argument is taken even if
        // it begins with dashes.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "jovarin-server: %s needs a value\n%s", a.c_str(), kUsage);
                std::exit(2);
            }
            return argv[++i];
        };
        // Reads the value and ends the program if it is not a number in the range. The ranges also
        // keep the later casts to int from losing digits, so a wider range needs a look at the
        // field's type.
        auto num = [&](long long lo, long long hi) {
            const char* v = value();
            long long n = 0;
            if (!number(v, lo, hi, n)) {
                std::fprintf(stderr, "jovarin-server: %s takes a number from %lld to %lld, not \"%s\"\n", a.c_str(), lo,
                             hi, v);
                std::exit(2);
            }
            return n;
        };
        // Help is answered as soon as it is met, so options after it are not checked, but a
        // mistake before it still ends the program.
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--port") o.port = static_cast<int>(num(0, 65535));
        else if (a == "--host") o.host = value();
        else if (a == "--data") o.data = value();
        else if (a == "--database") o.database = value();
        else if (a == "--workers") o.workers = static_cast<int>(num(0, 256));
        else if (a == "--threads") o.threads = static_cast<int>(num(1, 1024));
        else if (a == "--web") o.web = value();
        else if (a == "--www") o.www = value();
        else if (a == "--verifier-command") o.verifier.command = value();
        else if (a == "--max-frames") o.verifier.maxFrames = num(1, 100000000);
        else if (a == "--verify-seconds") o.verifier.seconds = static_cast<int>(num(1, 86400));
        else if (a == "--verify-memory-mb") o.verifier.memoryMb = num(0, 1 << 20);
        else if (a == "--lease-seconds") o.leaseMs = num(1, 86400) * 1000;
        else if (a == "--max-attempts") o.maxAttempts = static_cast<int>(num(1, 100));
        else if (a == "--rate-address") o.ratePerAddress = static_cast<int>(num(0, 100000000));
        else if (a == "--rate-player") o.runsPerPlayer = static_cast<int>(num(0, 100000000));
        else if (a == "--max-body") o.maxBody = static_cast<size_t>(num(1024, 1ll << 30));
        else if (a == "--max-link") o.maxLink = static_cast<size_t>(num(16, 1ll << 30));
        else if (a == "--verifier-key-file") o.verifierKeyFile = value();
        else if (a == "--sync-ms") o.syncMs = static_cast<int>(num(10, 60000));
        else if (a == "--verifier") verifier = true;
        else if (a == "--api") o.api = value();
        else if (a == "--hide-run") hideRun = num(1, 1ll << 62);
        else if (a == "--ban") ban = num(1, 1ll << 62);
        else {
            std::fprintf(stderr, "jovarin-server: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    // Tested first, so with --verifier a --hide-run or --ban on the same command line has no
    // effect.
    if (verifier) {
        if (o.api.empty()) {
            std::fprintf(stderr, "jovarin-server: --verifier needs --api URL\n");
            return 2;
        }
        return server::verifierLoop(o);
    }
    // Both changes can be asked for in one call. The run comes first, and if it does not exist the
    // program ends before the ban is tried.
    if (hideRun || ban) {
        try {
            // The database is chosen from the same options as for serving, so --data or --database
            // must name the one the server uses.
            auto db = server::openDb(server::databaseOf(o));
            server::Store st(*db);
            if (hideRun && !st.hideRun(hideRun)) {
                std::fprintf(stderr, "jovarin-server: no run %lld\n", hideRun);
                return 1;
            }
            if (ban && !st.ban(ban)) {
                std::fprintf(stderr, "jovarin-server: no player %lld\n", ban);
                return 1;
            }
        } catch (const std::exception& e) {
            // Errors thrown while opening or changing the database end here as a message and
            // status 1.
            std::fprintf(stderr, "jovarin-server: %s\n", e.what());
            return 1;
        }
        // Reached only when each requested change has succeeded, so these lines confirm the whole
        // call.
        if (hideRun) std::printf("run %lld hidden\n", hideRun);
        if (ban) std::printf("player %lld banned\n", ban);
        return 0;
    }
    return server::serve(o);
}
