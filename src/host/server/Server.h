// jovarin-server: the online boards. An HTTP API over the database, the boards
// kept in memory, local verifier workers, and the browser build and boards page
// served from the same origin.
#pragma once

#include <vector>

#include <functional>

#include <cstdint>
#include <string>

#include "host/server/Verifier.h"

namespace server {

// What the server must know of the game, given by the program that starts it
// (this layer sits below the game's code).
struct GameFacts {
    std::vector<std::string> achievementIds;  // in the achievements list's order
    std::function<bool(char)> drawable;       // a character the game's font draws
};

struct Options {
    std::string host = "127.0.0.1";
    int port = 8080;
    std::string data = "server-data";  // SQLite: DIR/boards.sqlite
    std::string database;              // postgresql://... instead
    int workers = 2;
    int threads = 64;                  // HTTP handler threads
    std::string web, www;              // static folders
    VerifierLimits verifier;
    int64_t leaseMs = 180000;
    int maxAttempts = 3;
    int ratePerAddress = 600;          // requests a minute
    int runsPerPlayer = 30;            // uploads a minute
    size_t maxBody = 1u << 20;
    size_t maxLink = 512u << 10;
    std::string verifierKeyFile;       // enables /api/v1/work for remote verifiers
    int syncMs = 250;
    std::string api;                   // --verifier: the API to claim work from
    GameFacts game;
};

// Where the database lives for these options.
std::string databaseOf(const Options& o);

// Serves until SIGINT or SIGTERM; the exit status.
int serve(const Options& o);
// A remote verifier: claims runs from o.api until stopped.
int verifierLoop(const Options& o);

// SHA-256 in hex, and a fresh random token (256 bits from the OS, hex).
std::string sha256Hex(const std::string& s);
std::string randomToken();

}  // namespace server
