/*
 * Holds the queries and transactions behind players, the verification queue and the board values.
 * An upload enters runs as 'queued', claim leases it to a verifier, and complete ends it as
 * 'verified' or 'rejected' or gives the lease back for another try. Only a verified run gets rows
 * in run_values, and the hashes and counters stored with it are what the player's next run is
 * checked against. Writes that alter what the boards show also add a row to changes in the same
 * transaction, so a follower can read changesSince and fetch just those players again with
 * boardValues.
 */
#include "host/server/Store.h"

#include <algorithm>
#include <chrono>
#include <set>


namespace server {

using nlohmann::json;

int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

namespace {
// Session counters that feed the lifetime boards.
const std::vector<std::pair<std::string, std::string>> kLifetime = {
    {"beat_enemies", "LB_Beat_Enemies_Count"},
    {"fruits", "LB_Fruits_Count"},
    {"rescues", "LB_Rescue_Count"},
};

int64_t counter(const json& counters, const std::string& name) {
    if (!counters.is_object()) return 0;
    auto it = counters.find(name);
    return (it != counters.end() && it->is_number_integer()) ? it->get<int64_t>() : 0;
}

// The records' hash of a first launch: SHA-256 of no records at all.
const std::string kFreshRecords = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

bool validMode(const std::string& m) { return std::find(kModes.begin(), kModes.end(), m) != kModes.end(); }
bool validDifficulty(const std::string& d) {
    return std::find(kDifficulties.begin(), kDifficulties.end(), d) != kDifficulties.end();
}
}  // namespace

int64_t Store::createPlayer(const std::string& tokenHash, const std::string& name, int64_t now) {
    auto rows = db_.query("INSERT INTO players (token_hash, name, created) VALUES (?, ?, ?) RETURNING id",
                          {tokenHash, name, now});
    return rows.at(0).num(0);
}

std::optional<Player> Store::playerByToken(const std::string& tokenHash) {
    auto rows = db_.query("SELECT id, name, banned FROM players WHERE token_hash = ?", {tokenHash});
    if (rows.empty()) return std::nullopt;
    return Player{rows[0].num(0), rows[0].text(1), rows[0].num(2) != 0};
}

std::optional<Player> Store::player(int64_t id) {
    auto rows = db_.query("SELECT id, name, banned FROM players WHERE id = ?", {id});
    if (rows.empty()) return std::nullopt;
    return Player{rows[0].num(0), rows[0].text(1), rows[0].num(2) != 0};
}

// Called inside the caller's transaction, so the note and the change it tells of are committed
// together. The lock comes before the insert takes its seq: changesSince asks only for numbers
// above the last one seen, so a smaller seq that became visible later would be missed.
void Store::noteChange(int64_t player) {
    db_.lockChanges();
    db_.query("INSERT INTO changes (player) VALUES (?)", {player});
}

void Store::rename(int64_t player, const std::string& name) {
    inTransaction(db_, [&] {
        db_.query("UPDATE players SET name = ? WHERE id = ?", {name, player});
        noteChange(player);
    });
}

bool Store::ban(int64_t player) {
    return inTransaction(db_, [&] {
        db_.query("UPDATE players SET banned = 1 WHERE id = ?", {player});
        // Asked right after the UPDATE, before noteChange runs statements of its own; no row
        // touched means no such player, and nothing is logged.
        if (db_.changed() == 0) return false;
        noteChange(player);
        return true;
    });
}

// Gives a null JSON value for an unknown player. Runs of every status are listed, hidden ones with
// their links too, which runLink would hold back.
json Store::exportPlayer(int64_t player) {
    json out;
    auto p = this->player(player);
    if (!p) return out;
    auto created = db_.query("SELECT created FROM players WHERE id = ?", {player});
    out["player"] = p->id;
    out["name"] = p->name;
    out["created"] = created.empty() ? 0 : created[0].num(0);
    out["banned"] = p->banned;
    json runs = json::array();
    for (const auto& r : db_.query("SELECT id, received, status, reason, hidden, link FROM runs WHERE player = ? "
                                   "ORDER BY id",
                                   {player})) {
        json run = {{"run", r.num(0)}, {"received", r.num(1)}, {"status", r.text(2)}, {"hidden", r.num(4) != 0},
                    {"link", r.text(5)}};
        if (!r.null(3)) run["reason"] = r.text(3);
        json values = json::array();
        for (const auto& v : runValues(r.num(0)))
            values.push_back({{"board", v.board}, {"mode", v.mode}, {"difficulty", v.difficulty}, {"value", v.value}});
        run["values"] = values;
        runs.push_back(run);
    }
    out["runs"] = runs;
    return out;
}

// The change is logged although the player is gone: a follower that asks boardValues for the id
// then gets nothing and can drop the entries.
void Store::erasePlayer(int64_t player) {
    inTransaction(db_, [&] {
        db_.query("DELETE FROM run_values WHERE player = ?", {player});
        db_.query("DELETE FROM runs WHERE player = ?", {player});
        db_.query("DELETE FROM players WHERE id = ?", {player});
        noteChange(player);
    });
}

int64_t Store::submitRun(int64_t player, const std::string& link, const std::string& linkHash, int64_t now) {
    return inTransaction(db_, [&] {
        // The same upload again (a client retrying an answer it lost) is the same run.
        auto same = db_.query("SELECT id FROM runs WHERE player = ? AND link_hash = ? AND link = ? ORDER BY id LIMIT 1",
                              {player, linkHash, link});
        // The existing run is returned whatever its status, so sending a rejected link again does
        // not queue it again.
        if (!same.empty()) return same[0].num(0);
        auto rows = db_.query("INSERT INTO runs (player, received, week, link, link_hash, status) "
                              "VALUES (?, ?, ?, ?, ?, 'queued') RETURNING id",
                              {player, now, isoWeek(now), link, linkHash});
        return rows.at(0).num(0);
    });
}

std::optional<RunInfo> Store::run(int64_t id) {
    auto rows = db_.query("SELECT id, player, received, status, reason, hidden FROM runs WHERE id = ?", {id});
    if (rows.empty()) return std::nullopt;
    const auto& r = rows[0];
    return RunInfo{r.num(0), r.num(1), r.num(2), r.text(3), r.text(4), r.num(5) != 0};
}

std::optional<std::string> Store::runLink(int64_t id) {
    auto rows = db_.query("SELECT link FROM runs WHERE id = ? AND hidden = 0", {id});
    if (rows.empty()) return std::nullopt;
    return rows[0].text(0);
}

std::vector<RunValue> Store::runValues(int64_t run) {
    std::vector<RunValue> out;
    for (const auto& r : db_.query("SELECT board, mode, difficulty, value FROM run_values WHERE run = ? "
                                   "ORDER BY board, mode, difficulty",
                                   {run})) {
        RunValue v;
        v.run = run;
        v.board = r.text(0);
        v.mode = r.text(1);
        v.difficulty = r.text(2);
        v.value = r.num(3);
        out.push_back(v);
    }
    return out;
}

bool Store::hideRun(int64_t run) {
    return inTransaction(db_, [&] {
        // RETURNING tells in one statement whether the run exists and whose boards must be read
        // again. The status stays, so a hidden verified run is still the one the player's next
        // session must continue from.
        auto rows = db_.query("UPDATE runs SET hidden = 1 WHERE id = ? RETURNING player", {run});
        if (rows.empty()) return false;
        noteChange(rows[0].num(0));
        return true;
    });
}

std::optional<Claim> Store::claim(const std::string& owner, int64_t now, int64_t leaseMs, int maxAttempts) {
    return inTransaction(db_, [&]() -> std::optional<Claim> {
        // Runs that used up their attempts are closed before one is picked; left queued, they
        // would hold back their players' later runs. With maxAttempts 3, the leases take attempts
        // to 1, 2 and 3, and the first claim after the third lease has run out rejects the run.
        db_.query("UPDATE runs SET status = 'rejected', verifications = verifications + 1, verified_at = ?, "
                  "reason = CASE WHEN reason IS NULL THEN 'the verification did not finish' "
                  "ELSE 'the verification did not finish: ' || reason END "
                  "WHERE status = 'queued' AND lease_until <> 0 AND lease_until < ? AND attempts >= ?",
                  {now, now, static_cast<int64_t>(maxAttempts)});
        // A leased run keeps the status 'queued', so it too holds back its player's later runs:
        // with runs 5 and 8 of one player waiting, 8 is not picked until 5 is verified or
        // rejected.
        std::string pick =
            "SELECT r.id, r.link FROM runs r WHERE r.status = 'queued' AND r.lease_until < ? "
            "AND NOT EXISTS (SELECT 1 FROM runs e WHERE e.player = r.player AND e.status = 'queued' "
            "AND e.id < r.id) ORDER BY r.id LIMIT 1";
        // On PostgreSQL several claims can run at once: the row lock keeps two from taking the
        // same run, and SKIP LOCKED passes to another row instead of waiting.
        if (db_.postgres()) pick += " FOR UPDATE OF r SKIP LOCKED";
        auto rows = db_.query(pick, {now});
        if (rows.empty()) return std::nullopt;
        int64_t id = rows[0].num(0);
        db_.query("UPDATE runs SET lease_owner = ?, lease_until = ?, attempts = attempts + 1 WHERE id = ?",
                  {owner, now + leaseMs, id});
        return Claim{id, rows[0].text(1)};
    });
}

int64_t Store::queued() {
    return db_.query("SELECT COUNT(*) FROM runs WHERE status = 'queued'").at(0).num(0);
}

bool Store::complete(int64_t run, const std::string& owner, const Outcome& outcome, int64_t now) {
    return inTransaction(db_, [&] {
        // The lease is tested by owner and status, not by time: a late answer is still taken if
        // the run is queued under this owner. The row lock keeps a claim from changing the owner
        // before the writes below.
        std::string lock = "SELECT player, lease_owner FROM runs WHERE id = ? AND status = 'queued'";
        if (db_.postgres()) lock += " FOR UPDATE";
        auto rows = db_.query(lock, {run});
        if (rows.empty() || rows[0].text(1) != owner) return false;
        int64_t player = rows[0].num(0);

        // The lease_until of 1 is below any present time, so claim may take the run at once, and
        // it is not 0, so the attempts limit in claim still applies.
        if (outcome.kind == Outcome::Retry) {
            // Back to the queue at once (a lease that has run out); the attempts count stays.
            db_.query("UPDATE runs SET lease_owner = NULL, lease_until = 1, reason = ? WHERE id = ?",
                      {outcome.reason, run});
            return true;
        }
        // Returns true because the result was stored; false is kept for an owner who no longer
        // holds the run.
        auto reject = [&](const std::string& reason) {
            db_.query("UPDATE runs SET status = 'rejected', reason = ?, verifications = verifications + 1, "
                      "verified_at = ?, lease_until = 0 WHERE id = ?",
                      {reason, now, run});
            return true;
        };
        if (outcome.kind == Outcome::Rejected) return reject(outcome.reason);

        const json& r = outcome.result;
        auto str = [&](const char* k) {
            auto it = r.find(k);
            return (it != r.end() && it->is_string()) ? it->get<std::string>() : std::string();
        };
        std::string startHash = str("start_hash"), endHash = str("end_hash");
        std::string seed = r.contains("seed") ? r["seed"].dump() : "";
        int64_t frames = r.value("frames", int64_t(0));
        json counters = r.contains("end") && r["end"].is_object() ? r["end"].value("counters", json::object())
                                                                  : json::object();
        if (startHash.empty() || endHash.empty() || !r.contains("reports") || !r["reports"].is_array())
            return reject("the verifier's answer lacks the run's records or reports");

        // The chain: a session starts from the end of the player's last verified one,
        // or is a later upload of that same session.
        auto last = db_.query("SELECT id, seed, frames, start_hash, end_hash, base_counters, end_counters "
                              "FROM runs WHERE player = ? AND status = 'verified' ORDER BY id DESC LIMIT 1",
                              {player});
        // The counters the lifetime boards are measured from. Say a session is verified with 100
        // fruits at its base and 140 at its end: it adds 40. A later upload of that session ending
        // at 155 takes over the base of 100 and adds 55, and the earlier run is marked superseded.
        // The next session has 155 as its base, so ending at 170 it adds 15.
        json base;
        if (last.empty()) {
            // A new player's first session: from fresh records (the hash of none)
            // everything it counts was played; from records the server has not seen,
            // its lifetime counts begin where that session ends.
            base = startHash == kFreshRecords ? json::object() : counters;
        } else if (last[0].text(3) == startHash && last[0].text(1) == seed) {
            // Equal frames are refused too: after a verified upload of 5000 frames, a later one
            // needs at least 5001. The seed is compared beside the hash because a session that
            // left the records unchanged ends on the hash it started from.
            if (frames <= last[0].num(2)) return reject("an older upload of a session already verified");
            base = json::parse(last[0].text(5), nullptr, false);
            db_.query("UPDATE runs SET superseded = 1 WHERE player = ? AND status = 'verified' AND start_hash = ? "
                      "AND seed = ?",
                      {player, startHash, seed});
        } else if (last[0].text(4) == startHash) {
            base = json::parse(last[0].text(6), nullptr, false);
        } else {
            return reject("the run does not start from the records of your last verified run");
        }

        // Best per board, mode and difficulty of what the replay reported.
        std::map<std::tuple<std::string, std::string, std::string>, int64_t> best;
        // Several reports for one board, mode and difficulty become one row with the highest
        // value: 1200 and 1500 store 1500. A report that fails the checks is dropped without
        // rejecting the run; lifetime boards are dropped too, as their values come from the
        // counters below.
        for (const auto& rep : r["reports"]) {
            if (!rep.is_object()) continue;
            std::string board = rep.value("board", ""), mode = rep.value("mode", ""),
                        diff = rep.value("difficulty", "");
            auto v = rep.find("value");
            if (!isBoard(board) || isLifetimeBoard(board) || !validMode(mode) || !validDifficulty(diff) ||
                v == rep.end() || !v->is_number_integer())
                continue;
            auto key = std::make_tuple(board, mode, diff);
            auto [it, fresh] = best.emplace(key, v->get<int64_t>());
            if (!fresh) it->second = std::max(it->second, v->get<int64_t>());
        }
        for (const auto& [k, v] : best)
            db_.query("INSERT INTO run_values (run, player, board, mode, difficulty, value) VALUES (?, ?, ?, ?, ?, ?)",
                      {run, player, std::get<0>(k), std::get<1>(k), std::get<2>(k), v});
        for (const auto& [name, board] : kLifetime) {
            // A count below the base adds 0 rather than taking away, and the row is written even
            // then.
            int64_t add = std::max<int64_t>(0, counter(counters, name) - counter(base, name));
            db_.query("INSERT INTO run_values (run, player, board, mode, difficulty, value) "
                      "VALUES (?, ?, ?, 'all', 'all', ?)",
                      {run, player, board, add});
        }
        json achievements = r.contains("achievements") ? r["achievements"] : json::array();
        // The hashes, seed, frames and both counter sets are stored because the player's next
        // complete reads them back. Clearing reason removes what an earlier retry left.
        db_.query("UPDATE runs SET status = 'verified', reason = NULL, verifications = verifications + 1, "
                  "verified_at = ?, lease_until = 0, seed = ?, frames = ?, start_hash = ?, end_hash = ?, "
                  "base_counters = ?, end_counters = ?, achievements = ? WHERE id = ?",
                  {now, seed, frames, startHash, endHash, base.dump(), counters.dump(), achievements.dump(), run});
        noteChange(player);
        return true;
    });
}

std::vector<Store::Change> Store::changesSince(int64_t seq, int limit) {
    std::vector<Change> out;
    for (const auto& r : db_.query("SELECT seq, player FROM changes WHERE seq > ? ORDER BY seq LIMIT ?",
                                   {seq, static_cast<int64_t>(limit)}))
        out.push_back({r.num(0), r.num(1)});
    return out;
}

// A follower that loads allBoardValues should read this first: a change made in between is then
// fetched again, whereas reading it afterwards would skip that change.
int64_t Store::lastChange() {
    auto rows = db_.query("SELECT MAX(seq) FROM changes");
    return rows.empty() ? 0 : rows[0].num(0);
}

namespace {
// valueOf reads these columns by index, so their order must match it; the player at 0 is for
// allBoardValues. The text ends inside its WHERE clause, so callers can add a condition or an
// order. Superseded runs are included and carry their flag.
const char* kValuesSql =
    "SELECT v.player, v.run, r.received, r.week, r.superseded, v.board, v.mode, v.difficulty, v.value "
    "FROM run_values v JOIN runs r ON r.id = v.run JOIN players p ON p.id = v.player "
    "WHERE r.status = 'verified' AND r.hidden = 0 AND p.banned = 0";

RunValue valueOf(const Row& r) {
    RunValue v;
    v.run = r.num(1);
    v.received = r.num(2);
    v.week = r.text(3);
    v.superseded = r.num(4) != 0;
    v.board = r.text(5);
    v.mode = r.text(6);
    v.difficulty = r.text(7);
    v.value = r.num(8);
    return v;
}
}  // namespace

std::vector<RunValue> Store::boardValues(int64_t player) {
    std::vector<RunValue> out;
    for (const auto& r : db_.query(std::string(kValuesSql) + " AND v.player = ?", {player})) out.push_back(valueOf(r));
    return out;
}

std::vector<std::pair<int64_t, RunValue>> Store::allBoardValues() {
    std::vector<std::pair<int64_t, RunValue>> out;
    for (const auto& r : db_.query(std::string(kValuesSql) + " ORDER BY v.player"))
        out.emplace_back(r.num(0), valueOf(r));
    return out;
}

std::vector<std::pair<int64_t, std::string>> Store::names() {
    std::vector<std::pair<int64_t, std::string>> out;
    for (const auto& r : db_.query("SELECT id, name FROM players")) out.emplace_back(r.num(0), r.text(1));
    return out;
}

// Gives one entry for each id asked for, in that order: 0 when the latest verified run lacks it or
// there is no such run. Percentages are held between 0 and 100, so a stored 130 gives 100.
json Store::achievements(int64_t player, const std::vector<std::string>& ids) {
    auto rows = db_.query("SELECT achievements FROM runs WHERE player = ? AND status = 'verified' "
                          "ORDER BY id DESC LIMIT 1",
                          {player});
    std::map<std::string, double> percent;
    if (!rows.empty()) {
        json a = json::parse(rows[0].text(0), nullptr, false);
        if (a.is_array())
            for (const auto& e : a)
                if (e.is_object() && e.contains("id") && e["id"].is_string() && e.contains("percent") &&
                    e["percent"].is_number())
                    percent[e["id"].get<std::string>()] = std::clamp(e["percent"].get<double>(), 0.0, 100.0);
    }
    json out = json::array();
    for (const std::string& id : ids) {
        auto it = percent.find(id);
        out.push_back({{"id", id}, {"percent", it == percent.end() ? 0.0 : it->second}});
    }
    return out;
}

}  // namespace server
