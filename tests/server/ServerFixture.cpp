/*
 * Starts one throw-away PostgreSQL 15 cluster on the first request for its socket folder, reuses
 * it for the rest of the process, and turns a Database into the location or server options a test
 * needs. postgresSocketDir goes through cluster(), which makes a folder, runs initdb by way of
 * runQuiet, forks the postgres process and waits until openDb connects. A step that fails leaves
 * its reason in why, and later calls return that same reason without a new attempt. The static
 * Cluster stops the process and deletes the folder when the program exits.
 */
#include "ServerFixture.h"

#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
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
// Returns the command's exit status, with 127 when it could not be executed and -1 when a signal
// ended it.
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
        // _exit skips the static destructors and stream buffers the child inherited from the test
        // program.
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
            // The server must be gone before its data folder is removed under it.
            waitpid(pid, &st, 0);
        }
        if (!dir.empty()) fs::remove_all(dir);
    }
};

Cluster& cluster() {
    static Cluster c;
    // Set before any work, so a failed start is not repeated for each PostgreSQL test.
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
    // mkdtemp fills in the X characters in place, so it needs a writable, null-terminated copy.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) {
        c.why = "cannot make a folder for PostgreSQL";
        return c;
    }
    // Stored at once, so the destructor also removes the folder when a later step fails.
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
    // setpriv and execvp replace the process image without a new fork, so this pid is the postgres
    // process that the destructor signals.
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
    // A successful connection is the sign of readiness; an exception only means another try.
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

// An empty url selects SQLite here and in args(), so both name the same database.
std::string Database::where() const { return url.empty() ? folder + "/boards.sqlite" : url; }

std::vector<std::string> Database::args() const {
    if (url.empty()) return {"--data", folder};
    return {"--database", url};
}

}  // namespace servertest
