// What the server keeps: players, submitted runs and the queue of their
// verification, the values verified runs report, and a log of which players'
// entries changed (every API node follows it to keep its boards current).
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/server/Boards.h"
#include "host/server/Db.h"

namespace server {

int64_t nowMs();

struct Player {
    int64_t id = 0;
    std::string name;
    bool banned = false;
};

struct RunInfo {
    int64_t id = 0, player = 0, received = 0;
    std::string status, reason;
    bool hidden = false;
};

// How a verification ended.
struct Outcome {
    enum Kind { Verified, Rejected, Retry } kind = Retry;
    std::string reason;     // Rejected, Retry
    nlohmann::json result;  // Verified: the verifier's JSON
};

struct Claim {
    int64_t run = 0;
    std::string link;
};

class Store {
public:
    explicit Store(Db& db) : db_(db) {}

    int64_t createPlayer(const std::string& tokenHash, const std::string& name, int64_t now);
    std::optional<Player> playerByToken(const std::string& tokenHash);
    std::optional<Player> player(int64_t id);
    void rename(int64_t player, const std::string& name);
    nlohmann::json exportPlayer(int64_t player);
    void erasePlayer(int64_t player);
    // False when there is no such player.
    bool ban(int64_t player);

    // The run's id; an identical upload of the player's returns the run it already made.
    int64_t submitRun(int64_t player, const std::string& link, const std::string& linkHash, int64_t now);
    std::optional<RunInfo> run(int64_t id);
    std::optional<std::string> runLink(int64_t id);
    // The values a verified run counts for: board → (mode, difficulty, value).
    std::vector<RunValue> runValues(int64_t run);
    bool hideRun(int64_t run);

    // Leases the oldest claimable run: queued, not leased (or its lease ran out),
    // and no earlier run of its player still waiting, so a player's chain is
    // verified in order. Runs whose leases ran out too often are rejected here.
    std::optional<Claim> claim(const std::string& owner, int64_t now, int64_t leaseMs, int maxAttempts);
    // Writes a verification's end in one transaction, only while `owner` still
    // holds the lease; false when it did not (the run went to another verifier).
    bool complete(int64_t run, const std::string& owner, const Outcome& outcome, int64_t now);
    int64_t queued();

    struct Change {
        int64_t seq, player;
    };
    std::vector<Change> changesSince(int64_t seq, int limit);
    int64_t lastChange();
    // A player's values on the boards: her visible verified runs (none when banned).
    std::vector<RunValue> boardValues(int64_t player);
    // Everyone's, for building the boards at start.
    std::vector<std::pair<int64_t, RunValue>> allBoardValues();
    std::vector<std::pair<int64_t, std::string>> names();

    // Achievements as the player's latest verified session left them (26 ids).
    nlohmann::json achievements(int64_t player, const std::vector<std::string>& ids);

private:
    void noteChange(int64_t player);
    Db& db_;
};

}  // namespace server
