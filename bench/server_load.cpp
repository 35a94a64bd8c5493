// Load test of jovarin-server (a benchmark, not a test): clients submit chained
// runs and read boards over loopback while the server and one remote verifier
// are killed and restarted; then every accepted run must be verified exactly
// once and the boards must equal a recomputation from the runs.
//   server_load [--runs N] [--clients N] [--database postgresql://...] [--verifier PATH]
// Without --verifier the test's stand-in verifier answers at once, so the
// figures measure the server itself, not replays.
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

#include "server/Db.h"

using nlohmann::json;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

pid_t spawn(std::vector<std::string> args) {
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void reap(pid_t pid, int sig) {
    kill(pid, sig);
    int st;
    waitpid(pid, &st, 0);
}

std::string fakeLink(int64_t seed, int64_t frames, const std::string& start, const std::string& end, int64_t score) {
    json j = {{"ok", true}, {"version", "1.0.0"}, {"assets", "ab"}, {"frames", frames}, {"seed", seed},
              {"start_hash", start}, {"end_hash", end},
              {"reports", json::array({{{"frame", 10}, {"kind", "report"}, {"board", "LB_Scores"}, {"value", score},
                                        {"mode", "story"}, {"difficulty", "NORMAL"}}})},
              {"achievements", json::array()},
              {"end", {{"counters", {{"beat_enemies", frames / 100}}}}}};
    return "fake:" + j.dump();
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 1000, clients = 50;
    std::string database, verifier = JOVARIN_FAKE_VERIFIER;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--runs") runs = std::atoi(argv[i + 1]);
        else if (a == "--clients") clients = std::atoi(argv[i + 1]);
        else if (a == "--database") database = argv[i + 1];
        else if (a == "--verifier") verifier = argv[i + 1];
    }
    signal(SIGPIPE, SIG_IGN);
    fs::path dir = fs::temp_directory_path() / ("jovarin-load-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path key = dir / "verifier.key";
    std::ofstream(key) << "load-test-verifier-key-0123456789\n";
    int port = 18000 + getpid() % 2000;
    std::string api = "http://127.0.0.1:" + std::to_string(port);
    std::vector<std::string> serverArgs = {JOVARIN_SERVER_BINARY, "--port", std::to_string(port), "--workers", "2",
                                           "--rate-address", "0", "--rate-player", "0", "--lease-seconds", "5",
                                           "--verifier-key-file", key.string(), "--verifier-command", verifier,
                                           "--verify-memory-mb", "0"};
    if (database.empty()) serverArgs.insert(serverArgs.end(), {"--data", dir.string()});
    else serverArgs.insert(serverArgs.end(), {"--database", database});
    std::vector<std::string> verifierArgs = {JOVARIN_SERVER_BINARY, "--verifier", "--api", api,
                                             "--verifier-key-file", key.string(), "--verifier-command", verifier,
                                             "--verify-memory-mb", "0"};
    auto waitUp = [&] {
        httplib::Client c("127.0.0.1", port);
        for (int i = 0; i < 200; ++i) {
            if (auto r = c.Get("/api/v1/health"); r && r->status == 200) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    };
    pid_t srv = spawn(serverArgs);
    if (!waitUp()) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    pid_t ver = spawn(verifierArgs);

    std::atomic<int> next{0}, submitted{0}, reads{0}, retries{0};
    std::mutex m;
    std::vector<int64_t> accepted;
    std::vector<double> readLatency, writeLatency;
    auto t0 = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            httplib::Client cli("127.0.0.1", port);
            cli.set_read_timeout(30, 0);
            std::mt19937 rng(static_cast<unsigned>(c));
            // Retries across the server's restart; latency counts answered requests only.
            auto call = [&](auto f, std::vector<double>& lat) -> httplib::Result {
                for (int tries = 0; tries < 400; ++tries) {
                    auto s = Clock::now();
                    auto r = f();
                    if (r && r->status < 500) {
                        std::lock_guard lock(m);
                        lat.push_back(std::chrono::duration<double, std::milli>(Clock::now() - s).count());
                        return r;
                    }
                    ++retries;
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
                return httplib::Result(std::unique_ptr<httplib::Response>(), httplib::Error::Unknown);
            };
            std::vector<double> dummy;
            auto p = call([&] { return cli.Post("/api/v1/players", "", "application/json"); }, dummy);
            if (!p) return;
            json pj = json::parse(p->body);
            httplib::Headers auth = {{"Authorization", "Bearer " + pj["token"].get<std::string>()}};
            int64_t me = pj["player"];
            std::string end = "fresh";
            for (int k; (k = next++) < runs;) {
                int64_t frames = 3000 + static_cast<int64_t>(rng() % 27001);
                std::string newEnd = "p" + std::to_string(me) + "r" + std::to_string(k);
                std::string body = json{{"link", fakeLink(k, frames, end, newEnd, static_cast<int64_t>(rng() % 100000))}}.dump();
                auto r = call([&] { return cli.Post("/api/v1/runs", auth, body, "application/json"); }, writeLatency);
                if (r && r->status == 202) {
                    end = newEnd;
                    ++submitted;
                    std::lock_guard lock(m);
                    accepted.push_back(json::parse(r->body)["run"].get<int64_t>());
                }
                for (int i = 0; i < 4; ++i) {
                    auto path = i % 2 ? "/api/v1/boards/LB_Scores/around/" + std::to_string(me) + "?n=5"
                                      : std::string("/api/v1/boards/LB_Scores?limit=10");
                    if (call([&] { return cli.Get(path); }, readLatency)) ++reads;
                }
            }
        });
    }
    // Kill the server a third of the way in and a verifier at two thirds.
    while (submitted < runs / 3) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    reap(srv, SIGKILL);
    srv = spawn(serverArgs);
    waitUp();
    while (submitted < 2 * runs / 3) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    reap(ver, SIGKILL);
    ver = spawn(verifierArgs);
    for (auto& t : threads) t.join();
    double loadSeconds = std::chrono::duration<double>(Clock::now() - t0).count();

    std::string where = database.empty() ? (dir / "boards.sqlite").string() : database;
    auto db = server::openDb(where);
    for (int i = 0; i < 6000; ++i) {
        if (db->query("SELECT COUNT(*) FROM runs WHERE status = 'queued'").at(0).num(0) == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    double allSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the boards follow the last writes

    // Every accepted run verified exactly once.
    int bad = 0;
    for (int64_t id : accepted) {
        auto rows = db->query("SELECT status, verifications FROM runs WHERE id = ?", {id});
        if (rows.empty() || rows[0].text(0) != "verified" || rows[0].num(1) != 1) {
            if (bad++ < 5)
                std::fprintf(stderr, "run %lld: %s\n", static_cast<long long>(id),
                             rows.empty() ? "lost" : (rows[0].text(0) + " x" + rows[0].text(1)).c_str());
        }
    }
    // The board as served against the best of each player's runs.
    std::vector<std::pair<int64_t, int64_t>> served, recomputed;
    httplib::Client cli("127.0.0.1", port);
    for (int64_t after = 0;; after += 100) {
        auto r = cli.Get("/api/v1/boards/LB_Scores?mode=story&difficulty=NORMAL&limit=100&after=" + std::to_string(after));
        if (!r) break;
        auto j = json::parse(r->body);
        for (auto& e : j["entries"]) served.emplace_back(e["player"], e["value"]);
        if (j["entries"].size() < 100) break;
    }
    auto rows = db->query(
        "SELECT v.player, MAX(v.value) AS best, MIN(r.received) FROM run_values v JOIN runs r ON r.id = v.run "
        "WHERE r.status = 'verified' AND v.board = 'LB_Scores' AND v.value = (SELECT MAX(w.value) FROM run_values w "
        "WHERE w.player = v.player AND w.board = 'LB_Scores') GROUP BY v.player ORDER BY best DESC, 3, v.player");
    for (auto& r : rows) recomputed.emplace_back(r.num(0), r.num(1));

    reap(ver, SIGTERM);
    reap(srv, SIGTERM);
    rusage ru{};
    getrusage(RUSAGE_CHILDREN, &ru);
    double cpu = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                 static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    fs::remove_all(dir);

    std::printf("database:                 %s\n", database.empty() ? "SQLite" : "PostgreSQL");
    std::printf("runs accepted/verified:   %zu / %zu exactly once (%d not)\n", accepted.size(),
                accepted.size() - static_cast<size_t>(bad), bad);
    std::printf("boards equal recomputed:  %s (%zu entries)\n", served == recomputed ? "yes" : "NO", served.size());
    std::printf("wall time:                %.1f s (load %.1f s), retries over restarts %d\n", allSeconds, loadSeconds,
                retries.load());
    std::printf("runs verified/core-s:     %.1f (%.1f core-s in server, verifiers and replays)\n",
                static_cast<double>(accepted.size()) / cpu, cpu);
    std::printf("board reads/s:            %.0f\n", reads / loadSeconds);
    std::printf("p99 latency:              reads %.1f ms, uploads %.1f ms\n", percentile(readLatency, 0.99),
                percentile(writeLatency, 0.99));
    return (bad == 0 && served == recomputed) ? 0 : 1;
}
