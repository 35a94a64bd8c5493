// Load test of jovarin-server (a benchmark, not a test): clients submit chained
// runs and read boards over loopback while the server and one remote verifier
// are killed and restarted; then every accepted run must be verified exactly
// once and the boards must equal a recomputation from the runs.
//   server_load [--game] [--links FILE] [--runs N] [--clients N] [--jobs N] [--verifiers N]
//               [--database postgresql://...]
// With --game the runs are real bot runs of 3,000-30,000 frames (made first, each
// client a chain of sessions on its own saved data) verified by the real
// `jovarin --verify`; without it the tests' stand-in verifier answers at once, so
// the figures measure the server itself, not replays. --runs scales it down;
// --links keeps the bot runs' links in FILE for the next run (made once for both
// databases). Verification runs in --verifiers (3) remote verifier processes.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include "ServerRun.h"
#include "host/server/Db.h"

using nlohmann::json;
using test_support::Http;
using test_support::Reply;
using test_support::ServerProcess;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// One stand-in run of a client's chain: frames long, from the records start to end.
std::string fakeRun(int64_t seed, int64_t frames, const std::string& start, const std::string& end, int64_t score) {
    // The enemy count follows the length: 3,000 frames give 30, 30,000 give 300.
    return test_support::fakeLink(seed, frames, start, end, {{"LB_Scores", score}}, {{"beat_enemies", frames / 100}},
                                  "fake:", json::array());
}

// Takes its own copy because it sorts. The index is p times the size, cut to a whole number: 200
// values at 0.99 give index 198, and 50 give 49. The min keeps p = 1 inside the vector; no values
// give 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

}  // namespace

// Works in phases: plan and make the links, start the server and verifiers, let the client threads
// submit and read while this thread kills and restarts processes, then check the database and the
// served board. Returns 2 for bad arguments and 1 when the server does not start or a check fails.
int main(int argc, char** argv) {
    int runs = 1000, clients = 50, jobs = 4, verifiers = 3;
    std::string linksFile;
    bool game = false;
    std::string database, verifier = test_support::verifierBinary();
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        std::string v = i + 1 < argc ? argv[i + 1] : "";
        if (a == "--game") {
            game = true;
            // This option takes no value, so it must skip the extra step at the loop's end, which
            // would swallow the next argument.
            verifier = JOVARIN_GAME_BINARY;
            continue;
        }
        if (a == "--runs") runs = std::atoi(v.c_str());
        else if (a == "--clients") clients = std::atoi(v.c_str());
        else if (a == "--jobs") jobs = std::atoi(v.c_str());
        else if (a == "--verifiers") verifiers = std::max(1, std::atoi(v.c_str()));
        else if (a == "--links") linksFile = v;
        else if (a == "--database") database = v;
        else {
            std::fprintf(stderr, "usage: server_load [--game] [--links FILE] [--runs N] [--clients N] [--jobs N] [--verifiers N] "
                         "[--database URL]\n");
            return 2;
        }
        ++i;
    }
    // No more clients than runs, so each has a run to submit, and at least one, since the plan
    // takes k % clients.
    clients = std::max(1, std::min(clients, runs));
    // Writing to a connection whose server was just killed must come back as a failed request to
    // retry, not end this process.
    signal(SIGPIPE, SIG_IGN);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    fs::path dir = fs::temp_directory_path() / ("jovarin-load-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path key = dir / "verifier.key";
    // The temporary stream closes at the end of this statement, so the key is on disk before the
    // server and the verifiers, which are given the same file, start.
    std::ofstream(key) << "load-test-verifier-key-0123456789\n";
    int port = test_support::freePort();
    std::string api = "http://127.0.0.1:" + std::to_string(port);
    std::vector<std::string> serverArgs = {"--port", std::to_string(port), "--workers", "0",
                                           "--rate-address", "0", "--rate-player", "0", "--lease-seconds", "5",
                                           "--verifier-key-file", key.string(), "--verifier-command", verifier,
                                           "--verify-memory-mb", "0"};
    // With SQLite the data lives in the temporary folder: it outlasts the killed server, whose
    // successor gets the same arguments, and goes when the folder is removed at the end.
    if (database.empty()) serverArgs.insert(serverArgs.end(), {"--data", dir.string()});
    else serverArgs.insert(serverArgs.end(), {"--database", database});
    std::vector<std::string> verifierArgs = {"--verifier", "--api", api,
                                             "--verifier-key-file", key.string(), "--verifier-command", verifier,
                                             "--verify-memory-mb", "0"};
    // Both reuse the same arguments, port included, so a replacement answers where the clients and
    // verifiers already look and finds the same data.
    auto startServer = [&] { return std::make_unique<ServerProcess>(serverArgs, port, true); };
    auto startVerifier = [&] { return std::make_unique<ServerProcess>(verifierArgs, port, true); };
    // Each client's chain of sessions: client c plays runs c, c + clients, ...
    std::vector<std::vector<std::string>> chains(static_cast<size_t>(clients));
    int64_t framesTotal = 0;
    {
        std::mt19937 rng(7);
        std::vector<std::pair<int, int64_t>> plan;  // client, frames
        // Lengths run from 3,000 to 30,000, both included. Runs are dealt out in turn: with 50
        // clients, client 3 gets runs 3, 53, 103 and so on, which is the stride the bot runs below
        // rely on. The fixed seed makes the plan the same for the same options.
        for (int k = 0; k < runs; ++k) plan.emplace_back(k % clients, 3000 + static_cast<int64_t>(rng() % 27001));
        for (auto& [c, f] : plan) framesTotal += f;
        json cached;
        if (game && !linksFile.empty() && fs::exists(linksFile)) {
            std::ifstream f(linksFile);
            // Parsing without exceptions turns a damaged file into a value that is not an object,
            // so the links are simply made again.
            cached = json::parse(f, nullptr, false);
        }
        // Links name the build's version and assets: made by another build, they are made again.
        std::error_code ec;
        auto built = fs::last_write_time(JOVARIN_GAME_BINARY, ec).time_since_epoch().count();
        // The chains' shape depends on both the runs and the clients, so either one differing
        // makes the file useless; the number of jobs only decides how many threads make the links.
        if (game && cached.is_object() && cached.value("runs", 0) == runs && cached.value("clients", 0) == clients &&
            cached.value("game", int64_t(0)) == static_cast<int64_t>(built)) {
            chains = cached["chains"].get<std::vector<std::vector<std::string>>>();
            std::printf("%d bot runs (%lld frames) from %s\n", runs, static_cast<long long>(framesTotal),
                        linksFile.c_str());
        } else if (game) {
            auto g0 = Clock::now();
            std::atomic<int> nextClient{0};
            std::vector<std::thread> makers;
            for (int j = 0; j < jobs; ++j) {
                makers.emplace_back([&] {
                    // A thread takes a whole client at a time, because each session continues on
                    // the data the one before it saved and must be made in order. It also means a
                    // chain is filled by a single thread and needs no lock.
                    for (int c; (c = nextClient++) < clients;) {
                        fs::path data = dir / ("client" + std::to_string(c));
                        int n = 0;
                        for (size_t k = static_cast<size_t>(c); k < plan.size(); k += static_cast<size_t>(clients)) {
                            fs::path rec = data / ("run" + std::to_string(n++) + ".txt");
                            std::string link = test_support::botRunLink(JOVARIN_GAME_BINARY, static_cast<int64_t>(k + 1),
                                                                        plan[k].second, data, rec);
                            if (link.empty()) std::fprintf(stderr, "bot run %zu failed\n", k);
                            chains[static_cast<size_t>(c)].push_back(link);
                        }
                    }
                });
            }
            for (auto& t : makers) t.join();
            std::printf("made %d bot runs (%lld frames) in %.1f s\n", runs, static_cast<long long>(framesTotal),
                        std::chrono::duration<double>(Clock::now() - g0).count());
            if (!linksFile.empty())
                std::ofstream(linksFile) << json{{"runs", runs}, {"clients", clients}, {"game", static_cast<int64_t>(built)},
                                                 {"chains", chains}}.dump();
        } else {
            // Holds where each client's chain stands, so a run starts from the records its
            // predecessor ended with. With 2 clients, client 0 goes from fresh to c0r0 (run 0),
            // then from c0r0 to c0r2 (run 2).
            std::vector<std::string> ends(static_cast<size_t>(clients), "fresh");
            for (size_t k = 0; k < plan.size(); ++k) {
                auto c = static_cast<size_t>(plan[k].first);
                std::string end = "c" + std::to_string(c) + "r" + std::to_string(k);
                chains[c].push_back(fakeRun(static_cast<int64_t>(k), plan[k].second, ends[c], end,
                                             static_cast<int64_t>(rng() % 100000)));
                ends[c] = end;
            }
        }
    }
    std::fflush(stdout);

    auto srv = startServer();
    if (!test_support::waitUntilServing(port, 200)) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    std::vector<std::unique_ptr<ServerProcess>> vers;
    // Started only once the server answers, since they fetch their work through its address.
    for (int i = 0; i < verifiers; ++i) vers.push_back(startVerifier());
    double serverCpu = 0, verifierCpu = 0;

    std::atomic<int> submitted{0}, reads{0}, retries{0};
    std::atomic<bool> finished{false};
    // Guards the accepted ids and the latency lists, which all client threads append to; the
    // counters are atomic instead.
    std::mutex m;
    std::vector<int64_t> accepted;
    std::vector<double> readLatency, writeLatency;
    auto t0 = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            Http http(port, 30);
            std::mt19937 rng(static_cast<unsigned>(c));
            // Retries across the server's restart; latency counts answered requests only.
            auto call = [&](auto f, std::vector<double>& lat) -> Reply {
                // No answer or a 5xx status is tried again, while a 4xx counts as an answer and is
                // returned. The pauses alone allow 400 x 50 ms = 20 s for the server to come back;
                // after that the empty reply's zero status tells the caller that it gave up.
                for (int tries = 0; tries < 400; ++tries) {
                    // Set anew for each try, so the pauses and failed tries before an answer are
                    // not part of its latency.
                    auto s = Clock::now();
                    Reply r = f();
                    if (r.status > 0 && r.status < 500) {
                        std::lock_guard lock(m);
                        lat.push_back(std::chrono::duration<double, std::milli>(Clock::now() - s).count());
                        return r;
                    }
                    ++retries;
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
                return {};
            };
            // Takes the latency of creating the player, which is kept out of both the read and the
            // upload figures.
            std::vector<double> dummy;
            Reply p = call([&] { return http.post("/api/v1/players", ""); }, dummy);
            if (!p.status) return;
            const std::string token = p.body["token"];
            int64_t me = p.body["player"];
            auto readBoards = [&](int times) {
                // Alternates the two kinds of read: even turns ask for the top 10, odd ones for
                // the entries around this client's own player.
                for (int i = 0; i < times; ++i) {
                    auto path = i % 2 ? "/api/v1/boards/LB_Scores/around/" + std::to_string(me) + "?n=5"
                                      : std::string("/api/v1/boards/LB_Scores?limit=10");
                    if (call([&] { return http.get(path); }, readLatency).status) ++reads;
                }
            };
            // Links go up in chain order, the next only after the last was answered, because each
            // run starts from the records the previous one left.
            for (const auto& link : chains[static_cast<size_t>(c)]) {
                std::string body = json{{"link", link}}.dump();
                Reply r = call([&] { return http.post("/api/v1/runs", body, token); }, writeLatency);
                if (r.status == 202) {
                    ++submitted;
                    std::lock_guard lock(m);
                    accepted.push_back(r.body["run"].get<int64_t>());
                }
                readBoards(4);
            }
            // Keep reading while the runs are verified (and the server restarts).
            while (!finished) readBoards(2);
        });
    }
    // Kill the server when a third of the runs are settled, one verifier at two thirds.
    std::string where = database.empty() ? (dir / "boards.sqlite").string() : database;
    // A connection of its own to the server's database, so progress can be followed while the
    // server itself is down.
    auto db = server::openDb(where);
    auto settledRuns = [&] { return db->query("SELECT COUNT(*) FROM runs WHERE status <> 'queued'").at(0).num(0); };
    while (settledRuns() < runs / 3) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // With 1,000 runs this comes at 333 settled and the verifier's kill at 666. With fewer than 3
    // runs the first threshold is 0, so the server is killed at once.
    srv->kill();
    // Read before the assignment below destroys this object, or the killed process's share would
    // be missing from the totals.
    serverCpu += srv->cpuSeconds();
    srv = startServer();
    test_support::waitUntilServing(port, 200);
    while (settledRuns() < 2 * runs / 3) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    vers[0]->kill();
    verifierCpu += vers[0]->cpuSeconds();
    vers[0] = startVerifier();
    // Waits for at most about an hour (72,000 x 50 ms). An empty queue alone is not the end, as
    // clients may still have runs to send. When time runs out the checks still follow, and
    // accepted runs left in the queue count as bad.
    for (int i = 0; i < 72000; ++i) {
        if (submitted == runs && db->query("SELECT COUNT(*) FROM runs WHERE status = 'queued'").at(0).num(0) == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The clients go on reading until this is set, so it must come before the joins. Once they are
    // joined, the lists can be read without the lock.
    finished = true;
    for (auto& t : threads) t.join();
    double allSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the boards follow the last writes

    // Every accepted run verified exactly once.
    int bad = 0;
    for (int64_t id : accepted) {
        auto rows = db->query("SELECT status, verifications, reason FROM runs WHERE id = ?", {id});
        if (rows.empty() || rows[0].text(0) != "verified" || rows[0].num(1) != 1) {
            // Every bad run is counted, but only the first five are printed.
            if (bad++ < 5)
                std::fprintf(stderr, "run %lld: %s\n", static_cast<long long>(id),
                             rows.empty() ? "lost"
                                          : (rows[0].text(0) + " x" + rows[0].text(1) + ": " + rows[0].text(2)).c_str());
        }
    }
    // The board as served against the best of each player's runs.
    std::vector<std::pair<int64_t, int64_t>> served, recomputed;
    Http http(port);
    // Pages of 100 until a shorter one: 50 entries take one request, exactly 100 take a second,
    // empty one.
    for (int64_t after = 0;; after += 100) {
        Reply r = http.get("/api/v1/boards/LB_Scores?mode=story&difficulty=NORMAL&limit=100&after=" + std::to_string(after));
        if (!r.status) break;
        json j = r.body;
        for (auto& e : j["entries"]) served.emplace_back(e["player"], e["value"]);
        if (j["entries"].size() < 100) break;
    }
    // MIN(received) over the rows holding a player's best is when it was first reached, and the 3
    // in ORDER BY means that column. Of two players with 5,000 points, the earlier comes first,
    // then the lower id. The comparison below is of ordered lists, so ties must fall as the server
    // places them.
    auto rows = db->query(
        "SELECT v.player, MAX(v.value) AS best, MIN(r.received) FROM run_values v JOIN runs r ON r.id = v.run "
        "WHERE r.status = 'verified' AND v.board = 'LB_Scores' AND v.value = (SELECT MAX(w.value) FROM run_values w "
        "WHERE w.player = v.player AND w.board = 'LB_Scores') GROUP BY v.player ORDER BY best DESC, 3, v.player");
    for (auto& r : rows) recomputed.emplace_back(r.num(0), r.num(1));

    // The first one here is the replacement; its killed predecessor's time was added when it died.
    for (auto& v : vers) {
        v->stop();
        verifierCpu += v->cpuSeconds();
    }
    srv->stop();
    serverCpu += srv->cpuSeconds();
    // With an error code, a folder that cannot be removed does not throw and lose the report
    // below.
    std::error_code ec;
    fs::remove_all(dir, ec);

    std::printf("database:                 %s; verifier: %s\n", database.empty() ? "SQLite" : "PostgreSQL",
                game ? "jovarin --verify" : "stand-in");
    std::printf("runs accepted/verified:   %zu / %zu exactly once (%d not)\n", accepted.size(),
                accepted.size() - static_cast<size_t>(bad), bad);
    std::printf("boards equal recomputed:  %s (%zu entries)\n", served == recomputed ? "yes" : "NO", served.size());
    std::printf("wall time:                %.1f s, requests retried over the restart %d\n", allSeconds, retries.load());
    // Only the verifiers' CPU time divides the rate; the server's is shown beside it.
    std::printf("runs verified/core-s:     %.2f (%.1f core-s in verifiers and their replays; %.1f in the server)\n",
                static_cast<double>(accepted.size()) / verifierCpu, verifierCpu, serverCpu);
    // Divided by the whole wall time, the server's restart included.
    std::printf("board reads/s:            %.0f (%d reads)\n", reads / allSeconds, reads.load());
    std::printf("p99 latency:              reads %.1f ms, uploads %.1f ms\n", percentile(readLatency, 0.99),
                percentile(writeLatency, 0.99));
    return (bad == 0 && served == recomputed) ? 0 : 1;
}
