/*
 * Serves players, submitted runs and ranked boards over HTTP, and can also act as a remote
 * verifier for such a server. A posted link is stored as a queued run, a local worker thread or a
 * remote client claims it, runVerifier judges it, and Store records the outcome. Board requests
 * are answered from an index in memory, not from the database: rebuild() fills it at start and
 * sync() then follows the change log. Handlers, workers and a polling thread share that index
 * under a lock, and one atomic flag set by a signal brings the loops to an end.
 */
#include "host/server/Server.h"

#include <httplib.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <shared_mutex>
#include <sstream>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "host/server/Boards.h"
#include "host/server/Db.h"
#include "host/server/Store.h"

namespace server {

using nlohmann::json;

// With no database configured the SQLite file goes under the data folder, which is created here as
// a side effect. Calling this again for the log line in serve() is harmless, because creating an
// existing folder does nothing.
std::string databaseOf(const Options& o) {
    if (!o.database.empty()) return o.database;
    std::filesystem::create_directories(o.data);
    return (std::filesystem::path(o.data) / "boards.sqlite").string();
}

namespace {

// Set by the signal handler and by serve() once listening ends; the loops poll it, so each of them
// notices a stop at its next check and not at once.
std::atomic<bool> gStop{false};

// A signal handler may do very little, so this just stores the flag. Stopping the HTTP server and
// waking the workers is left to ordinary threads that see it.
void onSignal(int) { gStop = true; }

void installSignals() {
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // Writing to a connection the peer has closed raises SIGPIPE, whose default action ends the
    // process. Ignored, the write returns an error instead.
    signal(SIGPIPE, SIG_IGN);
}

void logLine(const std::string& s) {
    std::fprintf(stderr, "jovarin-server: %s\n", s.c_str());
    std::fflush(stderr);
}

// Drops the milliseconds and formats UTC: 1700000000123 becomes 2023-11-14T22:13:20Z. gmtime_r
// fills a local struct, so handler threads can call this at the same time.
std::string isoTime(int64_t ms) {
    std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// A client error: answered with its status and one reason.
struct Refusal {
    // This type does not derive from std::exception. Route handlers throw it and the wrapper made
    // by handle() turns it into a response, so it stays apart from internal errors, which end as a
    // 500.
    int status;
    std::string reason;
    // Seconds for the Retry-After header; 0 sends no such header.
    int retryAfter = 0;
};

// Nesting deeper than this is refused before parsing.
size_t jsonDepth(const std::string& s) {
    // Counts the deepest run of open brackets in one pass without recursion, so the check itself
    // needs no stack however deep the input is. Brackets inside strings are skipped, and an
    // escaped quote does not end a string: {"a":["[["]} gives 2. Malformed text still gets a
    // number; judging its syntax is the parser's job.
    size_t depth = 0, most = 0;
    bool str = false, esc = false;
    for (char c : s) {
        if (str) {
            if (esc) esc = false;
            else if (c == '\\') esc = true;
            else if (c == '"') str = false;
        } else if (c == '"') {
            str = true;
        } else if (c == '[' || c == '{') {
            most = std::max(most, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return most;
}

// The depth is measured before json::parse so that an over-nested body is turned away before a
// tree is built. The parser is told not to throw, and a discarded value becomes a 400. The result
// is an object, which onlyFields() relies on.
json parseBody(const std::string& body, size_t maxDepth) {
    if (body.empty()) throw Refusal{400, "the body must be a JSON object"};
    if (jsonDepth(body) > maxDepth) throw Refusal{400, "the JSON is nested too deeply"};
    json j = json::parse(body, nullptr, false);
    if (j.is_discarded()) throw Refusal{400, "the body is not valid JSON"};
    if (!j.is_object()) throw Refusal{400, "the body must be a JSON object"};
    return j;
}

// Only the named fields, each of them present.
void onlyFields(const json& j, std::initializer_list<const char*> fields) {
    // Two passes: the first refuses a key outside the list, the second a listed key that is
    // absent. With an empty list just {} passes. The echoed key is cut to 40 bytes so a client
    // cannot blow up the error text.
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* f : fields) known = known || it.key() == f;
        if (!known) throw Refusal{400, "unknown field \"" + it.key().substr(0, 40) + "\""};
    }
    for (const char* f : fields)
        if (!j.contains(f)) throw Refusal{400, std::string("missing field \"") + f + "\""};
}

// Unlike onlyFields(), the listed names are optional here; a misspelt parameter gets a 400 instead
// of being silently ignored.
void onlyParams(const httplib::Request& req, std::initializer_list<const char*> names) {
    for (const auto& [k, v] : req.params) {
        bool known = false;
        for (const char* n : names) known = known || k == n;
        if (!known) throw Refusal{400, "unknown parameter \"" + k.substr(0, 40) + "\""};
    }
}

// An absent parameter gives the default, which is not checked against the range. A present one
// must be used up to its last character: "10x" stops short of the end, an empty value fails to
// parse, and a number too big for 64 bits reports an error, so all three are refused like one
// outside lo to hi.
int64_t intParam(const httplib::Request& req, const char* name, int64_t dflt, int64_t lo, int64_t hi) {
    if (!req.has_param(name)) return dflt;
    std::string s = req.get_param_value(name);
    int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi)
        throw Refusal{400, std::string(name) + " must be a whole number from " + std::to_string(lo) + " to " +
                               std::to_string(hi)};
    return v;
}

// The routes match \d+, which allows more digits than an int64_t holds. Overflow and 0 answer 404,
// the same as an id that does not exist, so callers get a positive id or no return at all.
int64_t idOf(const std::string& s, const char* what) {
    int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v <= 0) throw Refusal{404, std::string("no such ") + what};
    return v;
}

// The length is counted in bytes. Spaces may stand inside but not at either end: "A B" passes, "
// AB" does not. If no drawable function is configured, every name is refused.
bool validName(const std::string& n, const std::function<bool(char)>& drawable) {
    if (n.empty() || n.size() > 12) return false;
    bool seen = false;
    for (char c : n) {
        if (c == ' ') continue;
        if (!drawable || !drawable(c)) return false;
        seen = true;
    }
    return seen && n.front() != ' ' && n.back() != ' ';
}

// A token bucket per key: `perMinute` requests, refilled evenly.
class RateLimiter {
public:
    // A rate of 0 or less turns the limit off in take().
    explicit RateLimiter(int perMinute) : rate_(perMinute) {}
    // 0 when allowed, else the seconds to wait.
    int take(const std::string& key) {
        if (rate_ <= 0) return 0;
        auto now = std::chrono::steady_clock::now();
        std::lock_guard lock(m_);
        if (buckets_.size() > 100000) buckets_.clear();  // memory stays bounded under a flood of addresses
        auto& b = buckets_[key];
        // A bucket just created by the lookup still has a zero time point. It starts full, so a
        // new key may spend a whole minute's allowance in one burst.
        if (b.last.time_since_epoch().count() == 0) {
            b.tokens = rate_;
            b.last = now;
        }
        // Tokens grow with the time since the last call and stop at rate_. At 30 per minute, 1.5
        // idle seconds add 0.75 of a token. The time moves on even when the request is refused,
        // which loses nothing because the fraction is kept in tokens.
        double secs = std::chrono::duration<double>(now - b.last).count();
        b.tokens = std::min<double>(rate_, b.tokens + secs * rate_ / 60.0);
        b.last = now;
        if (b.tokens >= 1) {
            b.tokens -= 1;
            return 0;
        }
        // The time until one whole token is there, rounded up: at 30 per minute with 0.25 left,
        // 0.75 * 60 / 30 = 1.5, so the caller is told 2. It is at least 1 here, which lets callers
        // read any non-zero value as a refusal.
        return static_cast<int>(std::ceil((1 - b.tokens) * 60.0 / rate_));
    }

private:
    struct Bucket {
        double tokens = 0;
        std::chrono::steady_clock::time_point last{};
    };
    int rate_;
    std::mutex m_;
    std::unordered_map<std::string, Bucket> buckets_;
};

// The lookup is by exact extension, dot and case included; an unknown one is sent as plain bytes.
// Browsers need application/wasm to compile a module while it streams in.
std::string contentType(const std::filesystem::path& p) {
    static const std::unordered_map<std::string, std::string> types = {
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript"}, {".css", "text/css"},
        {".wasm", "application/wasm"},         {".json", "application/json"}, {".png", "image/png"},
        {".svg", "image/svg+xml"},             {".data", "application/octet-stream"},
        {".ico", "image/x-icon"},              {".txt", "text/plain; charset=utf-8"},
        {".webmanifest", "application/manifest+json"}};
    auto it = types.find(p.extension().string());
    return it == types.end() ? "application/octet-stream" : it->second;
}

// Holds the state shared by the HTTP handlers, the verifier workers and the polling thread. The
// route and worker lambdas capture this object's address, so it must outlive the server and the
// threads; serve() declares it before both and joins the threads before returning.
class App {
public:
    // The pool has room for the workers plus three more, kept between 2 and 8: no workers give 3
    // connections, two give 5, eight give 8. Anything thrown here, by the database or the key
    // check, makes serve() return 1 before it listens.
    explicit App(const Options& o)
        : o_(o),
          pool_(databaseOf(o), std::max(2, std::min(8, o.workers + 3))),
          byAddress_(o.ratePerAddress),
          byPlayer_(o.runsPerPlayer) {
        if (!o.verifierKeyFile.empty()) {
            std::ifstream f(o.verifierKeyFile);
            std::string key;
            std::getline(f, key);
            // An unreadable file leaves the key empty and fails here too, so a configured key file
            // that cannot be used stops the start instead of quietly turning remote verifiers off.
            if (key.size() < 16) throw std::runtime_error("the verifier key in " + o.verifierKeyFile + " is too short");
            verifierKeyHash_ = sha256Hex(key);
        }
        rebuild();
    }

    // Builds the boards from the database.
    void rebuild() {
        auto db = pool_.get();
        Store st(*db);
        // The sequence number is read before the values. A change written in between is then
        // applied a second time by sync(), which does no harm since it sets a player's whole
        // current state; reading the number last could skip that change.
        int64_t seq = st.lastChange();
        BoardIndex fresh;
        auto all = st.allBoardValues();
        std::vector<RunValue> mine;
        // Relies on the rows of one player standing next to each other. A player is flushed when
        // the next row has another id or there is none: for ids 7, 7, 9 that happens at the second
        // and third row.
        for (size_t i = 0; i < all.size(); ++i) {
            mine.push_back(all[i].second);
            if (i + 1 == all.size() || all[i + 1].first != all[i].first) {
                fresh.setPlayer(all[i].first, entriesOf(all[i].first, mine));
                mine.clear();
            }
        }
        std::unordered_map<int64_t, std::string> names;
        for (auto& [id, n] : st.names()) names[id] = n;
        // Everything is built in locals first, so the exclusive lock covers just the swap.
        std::unique_lock lock(indexMutex_);
        index_ = std::move(fresh);
        names_ = std::move(names);
        seq_ = seq;
    }

    // Applies the players whose entries changed since the last look.
    void sync() {
        // Takes syncMutex_, then a pool connection, then indexMutex_. Callers must not hold
        // indexMutex_, and should have given back their own connection, or several requests could
        // each hold one while waiting for another. One thread at a time runs this; a later caller
        // waits, then finds the rest of the changes, so on return the log had been followed to its
        // end.
        std::lock_guard one(syncMutex_);
        auto db = pool_.get();
        Store st(*db);
        for (;;) {
            // Reads up to 1000 changes a round until none are left. If a query throws, seq_ has
            // not moved and the next call reads the same batch again.
            auto changes = st.changesSince(seq_, 1000);
            if (changes.empty()) return;
            // Several changes to one player collapse into one reload, as the state is read fresh
            // from the tables and not from the change itself.
            std::unordered_set<int64_t> players;
            for (auto& c : changes) players.insert(c.player);
            std::vector<std::tuple<int64_t, std::map<std::string, Entry>, std::optional<std::string>>> fresh;
            for (int64_t p : players) {
                auto pl = st.player(p);
                // A player no longer in the database gets an empty set of entries and no name,
                // which below clears both from memory.
                fresh.emplace_back(p, pl ? entriesOf(p, st.boardValues(p)) : std::map<std::string, Entry>{},
                                   pl ? std::optional<std::string>(pl->name) : std::nullopt);
            }
            // Taken after the database reads, so board requests wait for the update in memory and
            // not for queries. seq_ moves in the same step as the entries it stands for.
            std::unique_lock lock(indexMutex_);
            for (auto& [p, entries, name] : fresh) {
                index_.setPlayer(p, entries);
                if (name) names_[p] = *name;
                else names_.erase(p);
            }
            seq_ = changes.back().seq;
        }
    }

    std::map<std::string, std::vector<Entry>> dumpIndex() {
        std::shared_lock lock(indexMutex_);
        return index_.dump();
    }

    void routes(httplib::Server& s) {
        s.set_payload_max_length(o_.maxBody);
        // Runs before routing and outside the wrapper of handle(), so it calls refuse() itself
        // instead of throwing. Returning Handled ends the request there. The address limit comes
        // first, so requests refused for their headers count against it too.
        s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            if (int wait = byAddress_.take(req.remote_addr)) {
                refuse(res, {429, "too many requests from this address", wait});
                return httplib::Server::HandlerResponse::Handled;
            }
            auto enc = req.get_header_value("Content-Encoding");
            if (!enc.empty() && enc != "identity") {
                // Never inflate what a client sends: a small body can unpack to gigabytes.
                refuse(res, {415, "compressed bodies are not accepted"});
                return httplib::Server::HandlerResponse::Handled;
            }
            if (req.has_header("Content-Length")) {
                auto len = req.get_header_value("Content-Length");
                // More than 12 characters is refused on length alone, before the number is
                // converted. This turns a large upload away on its declared size, before the body
                // is read; the payload limit set above also covers bodies without this header.
                if (len.size() > 12 || std::strtoull(len.c_str(), nullptr, 10) > o_.maxBody) {
                    refuse(res, {413, "the body is larger than " + std::to_string(o_.maxBody) + " bytes"});
                    return httplib::Server::HandlerResponse::Handled;
                }
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
        // Reached by exceptions other than Refusal, which the wrapper has already caught. The
        // detail goes to the log and the client gets a fixed text.
        s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
            std::string what = "unknown";
            try {
                std::rethrow_exception(ep);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            logLine("internal error: " + what);
            res.status = 500;
            res.set_content(json{{"error", "internal error"}}.dump(), "application/json");
        });
        s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
            // A refusal already carries its JSON reason, and that must survive. An empty body
            // means the library itself produced the status, for instance for an unknown path.
            if (!res.body.empty()) return;
            std::string reason = res.status == 404 ? "not found"
                                 : res.status == 413 ? "the body is too large"
                                 : res.status == 405 ? "method not allowed"
                                                     : "bad request";
            res.set_content(json{{"error", reason}}.dump(), "application/json");
        });

        handle(s, "GET", R"(/api/v1/health)", [this](const httplib::Request&, httplib::Response& res) {
            send(res, 200, {{"ok", true}});
        });
        handle(s, "POST", R"(/api/v1/players)", [this](const httplib::Request& req, httplib::Response& res) {
            // The body may be left out; if there is one it has to be an empty object.
            if (!req.body.empty()) onlyFields(parseBody(req.body, 4), {});
            std::string token = randomToken();
            std::string name = "PLAYER-";
            // The visible name is drawn from a second token, so no part of the bearer token shows
            // up in it.
            std::string rnd = randomToken();
            static const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
            for (int i = 0; i < 4; ++i) name += digits[static_cast<unsigned char>(rnd[i * 2]) % 36];
            int64_t id;
            {
                auto db = pool_.get();
                Store st(*db);
                // The hash is stored, not the token, so this response is the one place where the
                // client can get it.
                id = inTransaction(*db, [&] { return st.createPlayer(sha256Hex(token), name, nowMs()); });
            }
            {
                std::unique_lock lock(indexMutex_);
                // A new player's name is put in directly, without going through sync().
                names_[id] = name;
            }
            send(res, 201, {{"player", id}, {"token", token}, {"name", name}});
        });
        handle(s, "PATCH", R"(/api/v1/players/me)", [this](const httplib::Request& req, httplib::Response& res) {
            Player p = authed(req);
            json j = parseBody(req.body, 4);
            onlyFields(j, {"name"});
            if (!j["name"].is_string() || !validName(j["name"].get<std::string>(), o_.game.drawable))
                throw Refusal{400,
                              "a name is 1 to 12 of A-Z, 0-9, space and ! ? . , ' (the characters the game draws)"};
            {
                // The block gives the connection back before sync() takes its own. The handlers
                // below that call sync() follow the same pattern.
                auto db = pool_.get();
                Store(*db).rename(p.id, j["name"].get<std::string>());
            }
            sync();
            send(res, 200, {{"player", p.id}, {"name", j["name"]}});
        });
        handle(s, "GET", R"(/api/v1/players/me/export)", [this](const httplib::Request& req, httplib::Response& res) {
            Player p = authed(req);
            auto db = pool_.get();
            send(res, 200, Store(*db).exportPlayer(p.id));
        });
        handle(s, "DELETE", R"(/api/v1/players/me)", [this](const httplib::Request& req, httplib::Response& res) {
            Player p = authed(req);
            {
                auto db = pool_.get();
                Store(*db).erasePlayer(p.id);
            }
            sync();
            send(res, 200, {{"deleted", p.id}});
        });
        handle(s, "GET", R"(/api/v1/players/(\d+)/achievements)",
               [this](const httplib::Request& req, httplib::Response& res) {
                   int64_t id = idOf(req.matches[1], "player");
                   auto db = pool_.get();
                   Store st(*db);
                   auto p = st.player(id);
                   // A banned player gets the same answer as one that does not exist.
                   if (!p || p->banned) throw Refusal{404, "no such player"};
                   send(res, 200, {{"player", id}, {"achievements", st.achievements(id, o_.game.achievementIds)}});
               });
        handle(s, "POST", R"(/api/v1/runs)", [this](const httplib::Request& req, httplib::Response& res) {
            Player p = authed(req);
            if (p.banned) throw Refusal{403, "this player is banned"};
            // Counted before the body is parsed, so a malformed submission uses up a token of the
            // player's limit as well.
            if (int wait = byPlayer_.take(std::to_string(p.id)))
                throw Refusal{429, "too many runs from this player", wait};
            json j = parseBody(req.body, 4);
            onlyFields(j, {"link"});
            if (!j["link"].is_string() || j["link"].get<std::string>().empty())
                throw Refusal{400, "link must be a non-empty string"};
            // A reference into j, which therefore has to stay alive and unchanged until the run is
            // stored.
            const std::string& link = j["link"].get_ref<const std::string&>();
            if (link.size() > o_.maxLink)
                throw Refusal{413, "the link is longer than " + std::to_string(o_.maxLink) + " bytes"};
            // Printable ASCII passes, 0x20 to 0x7e. The loop variable is unsigned because with a
            // signed char the bytes from 0x80 up would be negative.
            for (unsigned char c : link)
                if (c < 0x20 || c >= 0x7f) throw Refusal{400, "the link holds characters a link cannot"};
            int64_t id;
            {
                auto db = pool_.get();
                id = Store(*db).submitRun(p.id, link, sha256Hex(link), nowMs());
            }
            // Comes after the insert so that a woken worker can find the run. This reaches workers
            // of this process; others find the run by polling.
            wake_.notify_all();
            send(res, 202, {{"run", id}, {"status", "queued"}});
        });
        handle(s, "GET", R"(/api/v1/runs/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            int64_t id = idOf(req.matches[1], "run");
            std::optional<RunInfo> run;
            std::vector<RunValue> runValues;
            {
                auto db = pool_.get();
                Store st(*db);
                run = st.run(id);
                // Throwing inside the block also returns the connection, through the lease's
                // destructor.
                if (!run || run->hidden) throw Refusal{404, "no such run"};
                if (run->status == "verified") runValues = st.runValues(id);
            }
            // The verification is written before the boards take it in (on
            // another node, a moment later still): catch up first, so a run
            // that reads verified has its ranks.
            if (run->status == "verified") sync();
            json out = {{"run", id}, {"player", run->player}, {"status", run->status}, {"at", isoTime(run->received)}};
            if (run->status == "rejected") out["reason"] = run->reason;
            if (run->status == "verified") {
                json values = json::object(), ranks = json::object();
                // Keeps the highest value per board with the mode and difficulty it was reached
                // in: 120 and then 300 on one board leaves 300. On a tie the first stays.
                std::map<std::string, RunValue> best;
                for (auto& v : runValues) {
                    auto [it, fresh] = best.emplace(v.board, v);
                    if (!fresh && v.value > it->second.value) it->second = v;
                }
                std::shared_lock lock(indexMutex_);
                for (auto& [board, v] : best) {
                    values[board] = v.value;
                    // The rank is looked up by player, so it is the player's standing on that
                    // board and may rest on a different run. A board without a rank still appears
                    // under values.
                    auto r = index_.rank(boardKey(board, v.mode, v.difficulty, "all"), run->player);
                    if (r) ranks[board] = {{"rank", *r}, {"mode", v.mode}, {"difficulty", v.difficulty}};
                }
                out["values"] = values;
                out["ranks"] = ranks;
            }
            send(res, 200, out);
        });
        handle(s, "GET", R"(/api/v1/runs/(\d+)/link)", [this](const httplib::Request& req, httplib::Response& res) {
            int64_t id = idOf(req.matches[1], "run");
            auto db = pool_.get();
            auto link = Store(*db).runLink(id);
            if (!link) throw Refusal{404, "no such run"};
            send(res, 200, {{"run", id}, {"link", *link}});
        });
        handle(s, "GET", R"(/api/v1/boards/([A-Za-z_]+))", [this](const httplib::Request& req, httplib::Response& res) {
            onlyParams(req, {"mode", "difficulty", "period", "limit", "after"});
            std::string key = keyOf(req, req.matches[1]);
            int64_t limit = intParam(req, "limit", 10, 1, 100);
            int64_t after = intParam(req, "after", 0, 0, int64_t(1) << 40);
            // Held until the response is built, so the rows, the total and the names come from the
            // same state of the index.
            std::shared_lock lock(indexMutex_);
            send(res, 200, entriesJson(index_.page(key, after, limit), index_.total(key)));
        });
        handle(s, "GET", R"(/api/v1/boards/([A-Za-z_]+)/around/(\d+))",
               [this](const httplib::Request& req, httplib::Response& res) {
                   onlyParams(req, {"mode", "difficulty", "period", "n"});
                   std::string key = keyOf(req, req.matches[1]);
                   int64_t player = idOf(req.matches[2], "player");
                   int64_t n = intParam(req, "n", 5, 0, 50);
                   std::shared_lock lock(indexMutex_);
                   send(res, 200, entriesJson(index_.around(key, player, n), index_.total(key)));
               });

        // Remote verifiers.
        handle(s, "POST", R"(/api/v1/work/claim)", [this](const httplib::Request& req, httplib::Response& res) {
            verifierAuthed(req);
            // A fresh owner string per claim doubles as the lease the verifier must send back,
            // which tells this claim from any other, even one by the same verifier.
            std::string owner = "remote:" + randomToken().substr(0, 32);
            std::optional<Claim> c;
            {
                auto db = pool_.get();
                c = Store(*db).claim(owner, nowMs(), o_.leaseMs, o_.maxAttempts);
            }
            if (!c) {
                // 204 means there is no work; verifierLoop() pauses and asks again.
                res.status = 204;
                return;
            }
            send(res, 200, {{"run", c->run}, {"link", c->link}, {"lease", owner}, {"max_frames", o_.verifier.maxFrames}});
        });
        handle(s, "POST", R"(/api/v1/work/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            verifierAuthed(req);
            int64_t id = idOf(req.matches[1], "run");
            // Allows deeper nesting than the other routes, since a verifier's result object
            // travels inside. Extra fields are tolerated here, as onlyFields() is not called.
            json j = parseBody(req.body, 64);
            if (!j.contains("lease") || !j["lease"].is_string() || !j.contains("outcome") || !j["outcome"].is_string())
                throw Refusal{400, "lease and outcome are needed"};
            Outcome out;
            std::string kind = j["outcome"];
            out.reason = j.value("reason", "");
            if (kind == "verified") {
                out.kind = Outcome::Verified;
                if (!j.contains("result") || !j["result"].is_object()) throw Refusal{400, "result is needed"};
                out.result = j["result"];
            } else if (kind == "rejected") {
                out.kind = Outcome::Rejected;
            } else if (kind == "retry") {
                out.kind = Outcome::Retry;
            } else {
                throw Refusal{400, "outcome is verified, rejected or retry"};
            }
            bool accepted;
            {
                auto db = pool_.get();
                accepted = Store(*db).complete(id, j["lease"], out, nowMs());
            }
            sync();
            // The flag passes on whether complete() took the outcome. A refused one still answers
            // 200, so the verifier does not send it again.
            send(res, 200, {{"accepted", accepted}});
        });

        // Static files: the boards page and the browser build.
        handle(s, "GET", R"(/boards(/[^/]*)?)", [this](const httplib::Request& req, httplib::Response& res) {
            // /boards and /boards/ both give boards.html, and /boards/a.css gives a.css. This
            // route must be registered before the catch-all below, because the library takes the
            // first pattern that matches.
            std::string name = req.matches[1].length() > 1 ? req.matches[1].str().substr(1) : "boards.html";
            serveFile(res, o_.www, name);
        });
        handle(s, "GET", R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            std::string name = req.matches[1];
            // Keeps the name non-empty, which serveFile() needs.
            if (name.empty() || name.back() == '/') name += "index.html";
            serveFile(res, o_.web, name);
            // The game's page served here plays online with this origin: it
            // is told so in the page itself, since a static server would
            // answer a probe of the API with errors.
            if (name == "index.html") {
                const std::string mark = "<meta name=\"jovarin-online\" content=\"1\">";
                // 6 is the length of <head>, so the mark lands just inside it, or at the very
                // start if there is no such tag. An index.html in a subfolder is served unchanged.
                const size_t head = res.body.find("<head>");
                res.body.insert(head == std::string::npos ? 0 : head + 6, mark);
            }
        });
    }

    // Each worker claims a run, verifies it and writes the outcome, with a new owner name per
    // round. No connection is held while the verifier runs, so a long run does not tie up the
    // pool. The caller owns the threads and must join them.
    void workers(std::vector<std::thread>& out) {
        for (int i = 0; i < o_.workers; ++i) {
            out.emplace_back([this, i] {
                std::string prefix = "local:" + std::to_string(::getpid()) + ":" + std::to_string(i) + ":";
                while (!gStop) {
                    std::optional<Claim> c;
                    std::string owner = prefix + randomToken().substr(0, 16);
                    try {
                        auto db = pool_.get();
                        c = Store(*db).claim(owner, nowMs(), o_.leaseMs, o_.maxAttempts);
                    } catch (const std::exception& e) {
                        logLine(std::string("claiming work: ") + e.what());
                    }
                    // No work and a failed claim both end up here, so a database that is down is
                    // retried about twice a second and not in a tight loop. The wait has no
                    // condition to test: a notification missed between the claim and the wait
                    // costs at most these 500 ms.
                    if (!c) {
                        std::unique_lock lock(wakeMutex_);
                        wake_.wait_for(lock, std::chrono::milliseconds(500));
                        continue;
                    }
                    Outcome out = runVerifier(o_.verifier, c->link);
                    try {
                        auto db = pool_.get();
                        Store(*db).complete(c->run, owner, out, nowMs());
                    } catch (const std::exception& e) {
                        logLine(std::string("writing a verification: ") + e.what());
                    }
                    sync();
                }
            });
        }
    }

    void wakeAll() { wake_.notify_all(); }

private:
    void handle(httplib::Server& s, const char* method, const char* pattern,
                std::function<void(const httplib::Request&, httplib::Response&)> f) {
        // Catches Refusal alone and lets other exceptions go on to the exception handler. A method
        // besides the four below would register nothing, without an error.
        auto wrapped = [f = std::move(f)](const httplib::Request& req, httplib::Response& res) {
            try {
                f(req, res);
            } catch (const Refusal& r) {
                refuse(res, r);
            }
        };
        std::string m = method;
        if (m == "GET") s.Get(pattern, wrapped);
        else if (m == "POST") s.Post(pattern, wrapped);
        else if (m == "PATCH") s.Patch(pattern, wrapped);
        else if (m == "DELETE") s.Delete(pattern, wrapped);
    }

    static void refuse(httplib::Response& res, const Refusal& r) {
        res.status = r.status;
        if (r.retryAfter > 0) res.set_header("Retry-After", std::to_string(r.retryAfter));
        res.set_content(json{{"error", r.reason}}.dump(), "application/json");
    }

    static void send(httplib::Response& res, int status, const json& j) {
        res.status = status;
        res.set_content(j.dump(), "application/json");
    }

    // "Bearer " is 7 characters, so a header shorter than 8 holds no token. The lookup is by hash,
    // matching what createPlayer was given. The connection goes back on return, before the handler
    // asks for one. Bans are left for the caller to check.
    Player authed(const httplib::Request& req) {
        std::string h = req.get_header_value("Authorization");
        if (h.rfind("Bearer ", 0) != 0 || h.size() < 8) throw Refusal{401, "a bearer token is needed"};
        auto db = pool_.get();
        auto p = Store(*db).playerByToken(sha256Hex(h.substr(7)));
        if (!p) throw Refusal{401, "unknown token"};
        return *p;
    }

    void verifierAuthed(const httplib::Request& req) {
        // An empty hash means no key file was configured, and remote verifiers are refused with
        // 403. verifierLoop() gives up on a 403 or a 401.
        if (verifierKeyHash_.empty()) throw Refusal{403, "this server takes no remote verifiers"};
        std::string h = req.get_header_value("Authorization");
        if (h.rfind("Bearer ", 0) != 0 || sha256Hex(h.substr(7)) != verifierKeyHash_)
            throw Refusal{401, "not a verifier of this server"};
    }

    std::string keyOf(const httplib::Request& req, const std::string& board) {
        if (!isBoard(board)) throw Refusal{404, "no such board"};
        std::string mode = req.has_param("mode") ? req.get_param_value("mode") : "all";
        std::string diff = req.has_param("difficulty") ? req.get_param_value("difficulty") : "all";
        std::string period = req.has_param("period") ? req.get_param_value("period") : "all";
        if (mode != "all" && std::find(kModes.begin(), kModes.end(), mode) == kModes.end())
            throw Refusal{400, "mode is story, survival, story2p, survival2p, versus or all"};
        if (diff != "all" && std::find(kDifficulties.begin(), kDifficulties.end(), diff) == kDifficulties.end())
            throw Refusal{400, "difficulty is EASY, NORMAL, HARD, LUNATIC, PHANTASM or all"};
        if (period != "all" && period != "week") throw Refusal{400, "period is all or week"};
        // The week is the current one at the time of the request.
        if (period == "week") period = isoWeek(nowMs());
        // Lifetime counts belong to no one play's mode.
        if (isLifetimeBoard(board)) mode = diff = "all";
        return boardKey(board, mode, diff, period);
    }

    // Reads names_, so the caller must hold indexMutex_. A player without a known name is listed
    // with an empty one.
    json entriesJson(const std::vector<BoardIndex::Ranked>& rows, int64_t total) {
        json entries = json::array();
        for (const auto& r : rows) {
            auto n = names_.find(r.entry.player);
            entries.push_back({{"rank", r.rank},
                               {"player", r.entry.player},
                               {"name", n == names_.end() ? std::string() : n->second},
                               {"value", r.entry.value},
                               {"run", r.entry.run},
                               {"at", isoTime(r.entry.at)}});
        }
        return {{"entries", entries}, {"total", total}};
    }

    // The name must not be empty, because front() is called on it. The file is read whole into
    // memory before it is sent.
    void serveFile(httplib::Response& res, const std::string& root, const std::string& name) {
        if (root.empty()) throw Refusal{404, "not found"};
        if (name.find("..") != std::string::npos || name.find('\0') != std::string::npos || name.front() == '/')
            throw Refusal{404, "not found"};
        std::error_code ec;
        // Both paths have their symbolic links resolved before they are compared, so a link
        // leading out of the root is caught as well. With the root /srv/web and a target /etc/x
        // the relative path is ../../etc/x, which starts with ".." and gets a 404. A missing file
        // passes weakly_canonical and is refused by the regular-file test.
        auto base = std::filesystem::canonical(root, ec);
        if (ec) throw Refusal{404, "not found"};
        auto p = std::filesystem::weakly_canonical(base / name, ec);
        auto rel = p.lexically_relative(base);
        if (ec || rel.empty() || *rel.begin() == ".." || !std::filesystem::is_regular_file(p, ec))
            throw Refusal{404, "not found"};
        std::ifstream f(p, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        res.status = 200;
        res.set_content(ss.str(), contentType(p));
    }

    Options o_;
    DbPool pool_;
    RateLimiter byAddress_, byPlayer_;
    std::string verifierKeyHash_;
    // Guards index_ and names_: shared for reading, exclusive for changing.
    std::shared_mutex indexMutex_;
    BoardIndex index_;
    std::unordered_map<int64_t, std::string> names_;
    std::mutex syncMutex_;
    // The last change taken into the index. It is read under syncMutex_ and written under
    // indexMutex_; rebuild() sets it without syncMutex_, which holds because it runs in the
    // constructor, before other threads exist.
    int64_t seq_ = 0;
    std::mutex wakeMutex_;
    std::condition_variable wake_;
};

}  // namespace

// The order matters: the index is ready before the port is bound, and the port is bound before any
// thread starts, so both early returns leave no thread to join.
int serve(const Options& o) {
    installSignals();
    std::unique_ptr<App> app;
    try {
        app = std::make_unique<App>(o);
    } catch (const std::exception& e) {
        logLine(e.what());
        return 1;
    }
    httplib::Server http;
    // The library takes ownership of the pool returned here, hence the bare new.
    http.new_task_queue = [n = o.threads] { return new httplib::ThreadPool(static_cast<size_t>(n)); };
    // Each kept-alive connection holds a handler thread while it idles.
    http.set_keep_alive_max_count(100);
    http.set_keep_alive_timeout(1);
    app->routes(http);
    // The library listens with a backlog of 5: a burst of new connections beyond it
    // waits out a SYN retry (a second). Listening again on the socket raises it.
    int listenFd = -1;
    http.set_socket_options([&listenFd](socket_t sock) {
        // Setting a callback replaces the library's own, so its defaults are applied by hand
        // before the descriptor is noted for the second listen.
        httplib::default_socket_options(sock);
        listenFd = sock;
    });
    if (!http.bind_to_port(o.host, o.port)) {
        logLine("cannot listen on " + o.host + ":" + std::to_string(o.port));
        return 1;
    }
    if (listenFd >= 0) ::listen(listenFd, 1024);
    std::vector<std::thread> threads;
    app->workers(threads);
    // Picks up changes written by other processes on the same database, and turns the stop flag
    // into http.stop(), which lets listen_after_bind() return. A stop can take up to syncMs to be
    // noticed.
    threads.emplace_back([&] {
        while (!gStop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(o.syncMs));
            try {
                app->sync();
            } catch (const std::exception& e) {
                logLine(std::string("following changes: ") + e.what());
            }
        }
        http.stop();
        app->wakeAll();
    });
    logLine("serving http://" + o.host + ":" + std::to_string(o.port) + "/ on " +
            (o.database.empty() ? databaseOf(o) : std::string("PostgreSQL")) + " with " +
            std::to_string(o.workers) + " verifier(s)");
    http.listen_after_bind();
    // Listening may also end without a signal. Setting the flag makes the workers and the polling
    // thread finish, so the joins can return; the threads use http, app and o by reference, so
    // they must end first.
    gStop = true;
    app->wakeAll();
    for (auto& t : threads) t.join();
    return 0;
}

// Asks the API for work, verifies it here and posts the outcome, needing no database of its own.
// Returns 2 without a key, 1 when the API refuses the key, and 0 after a stop signal.
int verifierLoop(const Options& o) {
    installSignals();
    std::string key;
    {
        std::ifstream f(o.verifierKeyFile);
        std::getline(f, key);
    }
    if (key.empty()) {
        logLine("--verifier needs --verifier-key-file with the server's verifier key");
        return 2;
    }
    httplib::Client cli(o.api);
    cli.set_bearer_token_auth(key);
    cli.set_read_timeout(30, 0);
    while (!gStop) {
        auto r = cli.Post("/api/v1/work/claim", "", "application/json");
        if (!r || r->status != 200) {
            if (r && (r->status == 401 || r->status == 403)) {
                logLine("the API refuses this verifier: " + r->body);
                return 1;
            }
            // An empty queue and an unreachable API are both waited out for half a second, in
            // steps of 100 ms so that a stop is noticed quickly.
            for (int i = 0; i < 5 && !gStop; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        json c = json::parse(r->body, nullptr, false);
        if (!c.is_object() || !c.contains("run") || !c.contains("link") || !c.contains("lease")) continue;
        // A copy for each run, so a frame limit sent with one claim does not carry over to the
        // next.
        VerifierLimits limits = o.verifier;
        if (c.contains("max_frames") && c["max_frames"].is_number_integer())
            limits.maxFrames = c["max_frames"].get<int64_t>();
        Outcome out = runVerifier(limits, c["link"].get<std::string>());
        json body = {{"lease", c["lease"]},
                     {"outcome", out.kind == Outcome::Verified   ? "verified"
                                 : out.kind == Outcome::Rejected ? "rejected"
                                                                 : "retry"},
                     {"reason", out.reason}};
        if (out.kind == Outcome::Verified) body["result"] = out.result;
        std::string path = "/api/v1/work/" + std::to_string(c["run"].get<int64_t>());
        // The lease outlives a short outage of the API; keep the answer until it lands.
        for (int tries = 0; tries < 50 && !gStop; ++tries) {
            auto w = cli.Post(path, body.dump(), "application/json");
            // Any answer below 500 is final, a refusal included, since sending the same body again
            // would not change it. Server errors and lost connections are tried up to 50 times,
            // 200 ms apart, which is 10 seconds of pauses plus the time of the requests.
            if (w && w->status < 500) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    return 0;
}

}  // namespace server
