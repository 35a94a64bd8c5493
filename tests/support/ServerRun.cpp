/*
 * Runs the server and the bot as child processes, talks to the server over loopback HTTP and
 * builds the links that tests submit. A test picks a port with freePort, starts a ServerProcess
 * told to listen there, calls waitUntilServing and then sends requests through Http, whose methods
 * turn the client's result into a Reply in wrap. stop, kill and the destructor end in reap, the
 * one place that waits for the child and clears its pid. botRunLink gets a link from a real game
 * run; fakeLink writes one without running anything.
 */
#include "ServerRun.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace test_support {

// A failed fork leaves -1 in pid_, so running() is false and reap returns without signalling.
ChildProcess::ChildProcess(std::vector<std::string> argv, bool quiet) {
    pid_ = fork();
    if (pid_ == 0) {
        if (quiet) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
        }
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached only when execv failed. _exit skips the exit handlers and stdio buffers copied
        // from the parent, and stop() then returns 127.
        _exit(127);
    }
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) stop();
}

void ChildProcess::kill() { reap(SIGKILL); }

int ChildProcess::stop() { return reap(SIGTERM); }

int ChildProcess::reap(int sig) {
    // After a reap pid_ is -1, and kill(-1, sig) would signal every process the user may signal.
    if (pid_ <= 0) return -1;
    ::kill(pid_, sig);
    int st = 0;
    rusage ru{};
    // wait4 blocks until the child has ended and, unlike waitpid, hands back its processor time.
    wait4(pid_, &st, 0, &ru);
    pid_ = -1;
    cpuSeconds_ += static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                   static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    // Exit status 3 gives 3; an end by SIGTERM (15) gives 143, by SIGKILL (9) 137.
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

namespace {
std::vector<std::string> serverArgv(std::vector<std::string> args) {
    args.insert(args.begin(), JOVARIN_SERVER_BINARY);
    return args;
}
}  // namespace

ServerProcess::ServerProcess(std::vector<std::string> args, int port, bool quiet)
    : ChildProcess(serverArgv(std::move(args)), quiet), port_(port) {}

int freePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // Port 0 in the zeroed address let the kernel choose a free one; getsockname tells which.
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    int port = ntohs(a.sin_port);
    close(s);
    return port;
}

std::string verifierBinary() { return JOVARIN_FAKE_VERIFIER; }

bool eventually(const std::function<bool()>& pred, int tries, int ms) {
    // With the defaults, 300 tries 50 ms apart wait about 15 s, plus the time pred takes.
    for (int i = 0; i < tries; ++i) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    return false;
}

bool waitUntilServing(int port, int tries) {
    Http h(port);
    // A refused connection comes back as status 0, so a server still starting counts as not yet.
    return eventually([&] { return h.get("/api/v1/health").status == 200; }, tries, 50);
}

Reply Http::wrap(const httplib::Result& r) {
    Reply out;
    if (!r) return out;
    out.status = r->status;
    out.raw = r->body;
    // The false turns exceptions off: text that is no JSON gives a discarded value instead of a
    // throw.
    out.body = json::parse(r->body, nullptr, false);
    out.retryAfter = r->get_header_value("Retry-After");
    return out;
}

namespace {
httplib::Headers auth(const std::string& token) {
    if (token.empty()) return {};
    return {{"Authorization", "Bearer " + token}};
}
}  // namespace

Reply Http::get(const std::string& path, const std::string& token) { return wrap(cli_.Get(path, auth(token))); }
Reply Http::post(const std::string& path, const std::string& body, const std::string& token, httplib::Headers extra) {
    auto h = auth(token);
    h.insert(extra.begin(), extra.end());
    return wrap(cli_.Post(path, h, body, "application/json"));
}
Reply Http::patch(const std::string& path, const std::string& body, const std::string& token) {
    return wrap(cli_.Patch(path, auth(token), body, "application/json"));
}
Reply Http::del(const std::string& path, const std::string& token) { return wrap(cli_.Delete(path, auth(token))); }

std::string commandOutput(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

std::string botRunLink(const std::string& game, int64_t seed, int64_t frames, const std::filesystem::path& data,
                       const std::filesystem::path& record) {
    std::error_code ec;
    std::filesystem::create_directories(data, ec);
    const std::string cmd = game + " --headless --autoplay --frames " + std::to_string(frames) + " --seed " +
                            std::to_string(seed) + " --data '" + data.string() + "' --record '" + record.string() +
                            "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return {};
    return commandOutput(game + " --replay-link '" + record.string() + "' 2>/dev/null");
}

json someAchievements() {
    return json::array({{{"id", "AC_Novice_Rescue"}, {"percent", 100.0}}, {{"id", "AC_Biologist"}, {"percent", 12.5}}});
}

std::string fakeLink(int64_t seed, int64_t frames, const std::string& start, const std::string& end,
                     const std::vector<Play>& plays, const json& counters, const std::string& prefix,
                     const json& achievements) {
    json reports = json::array();
    // The step comes before the use: the first play is at frame 200, the second at 300, whatever
    // frames says.
    int frame = 100;
    for (const auto& p : plays)
        reports.push_back({{"frame", frame += 100}, {"kind", p.kind}, {"board", p.board}, {"value", p.value},
                           {"mode", p.mode}, {"difficulty", p.difficulty}});
    json j = {{"ok", true},        {"version", "1.0.0"},     {"assets", "ab"},  {"frames", frames},
              {"seed", seed},      {"start_hash", start},    {"end_hash", end}, {"reports", reports},
              {"achievements", achievements}, {"end", {{"scene", "TitleScene"}, {"counters", counters}}}};
    return prefix + j.dump();
}

}  // namespace test_support
