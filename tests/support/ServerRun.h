// jovarin-server processes on loopback and what is sent to them, for the
// server's tests and its load test: child processes reaped with their processor
// time, a free port, HTTP requests answered as status and JSON, the bot's runs
// as links, and links for the stand-in verifier, which answers what they say.
#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace test_support {

using nlohmann::json;

// A child process of argv (argv[0] a path), its error output dropped when quiet.
// Stopped and reaped when destroyed.
class ChildProcess {
public:
    explicit ChildProcess(std::vector<std::string> argv, bool quiet = false);
    virtual ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // SIGKILL and reap.
    void kill();
    // SIGTERM and reap; the exit status (128 + the signal when one ended it).
    int stop();
    bool running() const { return pid_ > 0; }
    // The processor time of the process and of the children it waited for, once reaped.
    double cpuSeconds() const { return cpuSeconds_; }

private:
    int reap(int sig);
    pid_t pid_ = -1;
    double cpuSeconds_ = 0;
};

// jovarin-server (this build's) with args; port is where they make it listen.
class ServerProcess : public ChildProcess {
public:
    ServerProcess(std::vector<std::string> args, int port, bool quiet = false);
    int port() const { return port_; }

private:
    int port_;
};

// A loopback port nothing listens on at the moment of asking.
int freePort();
// The stand-in verifier.
std::string verifierBinary();

// Waits (bounded) until pred holds; false when it never did.
bool eventually(const std::function<bool()>& pred, int tries = 300, int ms = 50);
// Waits (bounded) until the server on port answers its health check.
bool waitUntilServing(int port, int tries = 300);

// An answer: status 0 when none came.
struct Reply {
    int status = 0;
    json body;  // discarded (not an object) when the body is no JSON
    std::string raw;
    std::string retryAfter;
};

// Requests to 127.0.0.1:port, with a bearer token when one is given.
class Http {
public:
    explicit Http(int port, int readTimeoutSeconds = 20) : cli_("127.0.0.1", port) {
        cli_.set_read_timeout(readTimeoutSeconds, 0);
    }
    Reply get(const std::string& path, const std::string& token = "");
    Reply post(const std::string& path, const std::string& body, const std::string& token = "",
               httplib::Headers extra = {});
    Reply patch(const std::string& path, const std::string& body, const std::string& token = "");
    Reply del(const std::string& path, const std::string& token = "");

private:
    Reply wrap(const httplib::Result& r);
    httplib::Client cli_;
};

// What a shell command printed, without its final line breaks.
std::string commandOutput(const std::string& cmd);

// One bot run of the game binary for frames on a saved-data folder (made when
// missing), recorded to record; its replay link, empty when the run failed.
std::string botRunLink(const std::string& game, int64_t seed, int64_t frames, const std::filesystem::path& data,
                       const std::filesystem::path& record);

// One play a stand-in verifier's answer reports.
struct Play {
    std::string board = "LB_Scores";
    int64_t value = 0;
    std::string mode = "story", difficulty = "NORMAL";
    std::string kind = "report";
};
// Two achievements at 100 % and 12.5 %.
json someAchievements();
// A link whose verifier answer, in the verifier's contract, is a run of frames
// from the records hashed start to those hashed end with these plays.
std::string fakeLink(int64_t seed, int64_t frames, const std::string& start, const std::string& end,
                     const std::vector<Play>& plays, const json& counters = json::object(),
                     const std::string& prefix = "fake:", const json& achievements = someAchievements());

}  // namespace test_support
