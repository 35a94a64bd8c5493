// The server's tests' databases: SQLite in a temporary folder or a throw-away
// PostgreSQL cluster; the servers and requests come from ServerRun.h.
#pragma once

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "ServerRun.h"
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

using test_support::ChildProcess;
using test_support::commandOutput;
using test_support::eventually;
using test_support::fakeLink;
using test_support::freePort;
using test_support::Http;
using test_support::Play;
using test_support::Reply;
using test_support::ServerProcess;
using test_support::verifierBinary;
using test_support::waitUntilServing;

}  // namespace servertest
