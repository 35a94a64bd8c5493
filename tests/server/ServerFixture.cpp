#include "ServerFixture.h"

#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace servertest {

namespace fs = std::filesystem;

namespace {
int runQuiet(const std::vector<std::string>& args) {
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

struct Cluster {
    std::string dir, why;
    pid_t pid = -1;
    ~Cluster() {
        if (pid > 0) {
            ::kill(pid, SIGINT);  // fast shutdown
            int st;
            waitpid(pid, &st, 0);
        }
        if (!dir.empty()) fs::remove_all(dir);
    }
};

Cluster& cluster() {
    static Cluster c;
    static bool tried = false;
    if (tried) return c;
    tried = true;
    const std::string bin = "/usr/lib/postgresql/15/bin/";
    if (!fs::exists(bin + "initdb") || !fs::exists(bin + "postgres")) {
        c.why = "PostgreSQL 15 is not installed";
        return c;
    }
    // initdb and postgres refuse root: run them as the postgres user then.
    std::vector<std::string> as;
    uid_t uid = 0;
    gid_t gid = 0;
    if (geteuid() == 0) {
        passwd* pw = getpwnam("postgres");
        if (!pw) {
            c.why = "no postgres user to run PostgreSQL as";
            return c;
        }
        uid = pw->pw_uid;
        gid = pw->pw_gid;
        as = {"setpriv", "--reuid=" + std::to_string(uid), "--regid=" + std::to_string(gid), "--clear-groups", "--"};
    }
    const char* tmp = std::getenv("TEST_TMPDIR");
    std::string base = (tmp && *tmp) ? tmp : fs::temp_directory_path().string();
    std::string tmpl = base + "/jovarin-pg-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) {
        c.why = "cannot make a folder for PostgreSQL";
        return c;
    }
    c.dir = buf.data();
    if (geteuid() == 0) {
        if (chown(c.dir.c_str(), uid, gid) != 0) {
            c.why = "cannot hand the folder to postgres";
            return c;
        }
        // The parents must be searchable by postgres.
        for (fs::path p = fs::path(c.dir).parent_path(); p != p.root_path(); p = p.parent_path())
            fs::permissions(p, fs::perms::others_exec, fs::perm_options::add);
    }
    auto cmd = as;
    for (std::string a : {bin + "initdb", std::string("-D"), c.dir + "/data", std::string("-U"),
                          std::string("postgres"), std::string("-A"), std::string("trust"), std::string("--no-sync")})
        cmd.push_back(a);
    if (runQuiet(cmd) != 0) {
        c.why = "initdb failed";
        return c;
    }
    c.pid = fork();
    if (c.pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        auto run = as;
        for (std::string a : {bin + "postgres", std::string("-D"), c.dir + "/data", std::string("-k"), c.dir,
                              std::string("-c"), std::string("listen_addresses="), std::string("-c"),
                              std::string("fsync=off"), std::string("-c"), std::string("max_connections=200")})
            run.push_back(a);
        std::vector<char*> argv;
        for (auto& a : run) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    bool up = eventually([&] {
        try {
            server::openDb("postgresql:///postgres?host=" + c.dir + "&user=postgres");
            return true;
        } catch (...) {
            return false;
        }
    }, 200, 50);
    if (!up) c.why = "PostgreSQL did not start";
    return c;
}
}  // namespace

std::string postgresSocketDir(std::string& why) {
    auto& c = cluster();
    why = c.why;
    return c.why.empty() ? c.dir : "";
}

std::string Database::where() const { return url.empty() ? folder + "/boards.sqlite" : url; }

std::vector<std::string> Database::args() const {
    if (url.empty()) return {"--data", folder};
    return {"--database", url};
}

int freePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    int port = ntohs(a.sin_port);
    close(s);
    return port;
}

std::string verifierBinary() { return JOVARIN_FAKE_VERIFIER; }

ServerProcess::ServerProcess(std::vector<std::string> args, int port) : port_(port) {
    pid_ = fork();
    if (pid_ == 0) {
        std::vector<std::string> all = {JOVARIN_SERVER_BINARY};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0) stop();
}

void ServerProcess::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int st;
    waitpid(pid_, &st, 0);
    pid_ = -1;
}

int ServerProcess::stop() {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    int st = 0;
    waitpid(pid_, &st, 0);
    pid_ = -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

Reply Http::wrap(const httplib::Result& r) {
    Reply out;
    if (!r) return out;
    out.status = r->status;
    out.raw = r->body;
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

bool eventually(const std::function<bool()>& pred, int tries, int ms) {
    for (int i = 0; i < tries; ++i) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    return false;
}

std::string fakeLink(int64_t seed, int64_t frames, const std::string& start, const std::string& end,
                     const std::vector<Play>& plays, const json& counters, const std::string& prefix) {
    json reports = json::array();
    int frame = 100;
    for (const auto& p : plays)
        reports.push_back({{"frame", frame += 100}, {"kind", p.kind}, {"board", p.board}, {"value", p.value},
                           {"mode", p.mode}, {"difficulty", p.difficulty}});
    json ach = json::array({{{"id", "AC_Novice_Rescue"}, {"percent", 100.0}}, {{"id", "AC_Biologist"}, {"percent", 12.5}}});
    json j = {{"ok", true},        {"version", "1.0.0"},     {"assets", "ab"},  {"frames", frames},
              {"seed", seed},      {"start_hash", start},    {"end_hash", end}, {"reports", reports},
              {"achievements", ach}, {"end", {{"scene", "TitleScene"}, {"counters", counters}}}};
    return prefix + j.dump();
}

}  // namespace servertest
