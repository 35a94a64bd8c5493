// Real jovarin-server processes on loopback for the tests, over SQLite in a
// temporary folder or a throw-away PostgreSQL cluster, and HTTP helpers.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/server/Db.h"

namespace servertest {

using nlohmann::json;

// "sqlite" or "postgres".
struct Backend {
    std::string name;
};

// The PostgreSQL cluster of this test program, started on first use; empty with
// the reason in `why` when PostgreSQL cannot run here.
std::string postgresSocketDir(std::string& why);

// One database for one test: a SQLite folder, or a fresh PostgreSQL database.
struct Database {
    std::string folder;  // scratch folder of the test (also SQLite's home)
    std::string url;     // PostgreSQL URL, empty for SQLite
    std::string where() const;  // what Db opens
    std::vector<std::string> args() const;  // --data or --database
};

class ServerProcess {
public:
    ServerProcess(std::vector<std::string> args, int port);
    ~ServerProcess();
    // SIGKILL and reap.
    void kill();
    // SIGTERM and reap; the exit status.
    int stop();
    bool running() const { return pid_ > 0; }
    int port() const { return port_; }

private:
    int pid_ = -1;
    int port_;
};

int freePort();
std::string verifierBinary();  // the fake verifier

struct Reply {
    int status = 0;
    json body;
    std::string raw;
    std::string retryAfter;
};

class Http {
public:
    explicit Http(int port) : cli_("127.0.0.1", port) { cli_.set_read_timeout(20, 0); }
    Reply get(const std::string& path, const std::string& token = "");
    Reply post(const std::string& path, const std::string& body, const std::string& token = "",
               httplib::Headers extra = {});
    Reply patch(const std::string& path, const std::string& body, const std::string& token = "");
    Reply del(const std::string& path, const std::string& token = "");

private:
    Reply wrap(const httplib::Result& r);
    httplib::Client cli_;
};

// Waits (bounded) until pred holds; false when it never did.
bool eventually(const std::function<bool()>& pred, int tries = 300, int ms = 50);

// A verifier answer in the contract's shape.
struct Play {
    std::string board = "LB_Scores";
    int64_t value = 0;
    std::string mode = "story", difficulty = "NORMAL";
    std::string kind = "report";
};
std::string fakeLink(int64_t seed, int64_t frames, const std::string& start, const std::string& end,
                     const std::vector<Play>& plays, const json& counters = json::object(),
                     const std::string& prefix = "fake:");

}  // namespace servertest
