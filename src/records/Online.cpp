/*
 * Keeps a player's account, runs, name, boards and achievements in step with a score server over
 * HTTP. All of it works on one State: calls from the game record what is wanted, pump sends what
 * is due, and the answers' callbacks change the State that the next pump looks at. Each kind of
 * request has its own in-flight mark and Retry, so it neither overlaps itself nor hammers a
 * failing server. Uploads, names and achievements wait for an account token, while boards can be
 * read without one. The account, the wanted name and the queue are also kept in the host's store
 * and survive a restart.
 */
#include "records/Online.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <random>
#include <sstream>
#include <thread>

#include "host/Host.h"
#include "records/MiniJson.h"

namespace online {

// Percent-encodes each byte other than letters, digits and "-_.~": a space becomes %20. The
// unsigned char keeps isalnum within its valid range and the code at two digits, which is what buf
// has room for.
std::string urlPart(const std::string& s) {
    std::string o;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            o += char(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            o += buf;
        }
    }
    return o;
}

namespace {

constexpr const char* kPlayerKey = "online.player";
constexpr const char* kTokenKey = "online.token";
constexpr const char* kNameKey = "online.name";
constexpr const char* kWantedNameKey = "online.wantedName";
constexpr const char* kQueueKey = "online.queue";
constexpr const char* kNextIdKey = "online.nextId";
constexpr double kBoardFresh = 10;     // seconds an answered board is shown before asking again
constexpr double kMaxBackoff = 60;

// A request's next try: doubles on every failure up to a minute, honours
// Retry-After, and starts again from the first delay after a success.
struct Retry {
    double due = 0;
    double delay = 1;
    double first = 1;
    void ok() { delay = first; }
    // Repeated failures wait 1, 2, 4, 8, 16, 32 and then 60 seconds. The cap applies to the
    // doubling only, so a server asking for 300 seconds gets them; a retryAfter of -1 leaves the
    // choice to delay.
    void fail(double now, double retryAfter) {
        due = now + std::max(delay, retryAfter);
        delay = std::min(delay * 2, kMaxBackoff);
    }
    void after(double now, double seconds) { due = now + seconds; }
};

struct ViewSlot {
    BoardQuery q;
    BoardView view;
    // Far enough in the past to be stale on any clock, so a new slot is fetched at the next pump.
    // The same value is written later to force a refresh.
    double fetchedAt = -1e18;
    bool inflight = false;
    Retry retry;
};

struct State {
    bool on = false;
    std::string server;
    host::Http* http = nullptr;
    std::function<std::string()> link;
    // Random mark of this start of the client; it tells which queued upload a later link may
    // replace.
    std::string session;
    Account account;
    std::string wantedName;
    std::vector<PendingUpload> queue;
    std::string inflightUpload;  // id of the upload on its way
    // The play count that the upload on its way covers, or -1 for a run left over from an earlier
    // session.
    int inflightPlays = 0;
    std::map<std::string, int> playsOf;  // pending id -> plays it covers (this session)
    int plays = 0;
    // The last link queued, compared on leaving so that an unchanged one is not queued twice.
    std::string lastLink;
    RunResult last;
    bool accountInflight = false, statusInflight = false, achInflight = false, nameInflight = false;
    Retry accountRetry, uploadRetry, statusRetry, achRetry, nameRetry;
    // True from the start, so the first pump that has a token reads the achievements.
    bool achDirty = true;
    bool achKnown = false;
    std::map<std::string, double> achievements;
    std::map<std::string, ViewSlot> views;
    bool reachable = true;
    bool answered = false;
    uint64_t answers = 0;
};

State& st() {
    // Allocated once and not freed, so it can still be used while other static objects are being
    // destroyed at exit.
    static auto* s = new State();
    return *s;
}

// Kept apart from State because setBoardsOffered can change it without a running client; start and
// stop both overwrite it.
bool offeredFlag = false;

std::function<double()>& clockOverride() {
    static auto* f = new std::function<double()>();
    return *f;
}

double now() {
    if (clockOverride()) return clockOverride()();
    // The steady clock does not jump when the system time is set, so due times stay right. Its
    // values mean something only relative to each other.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

host::KeyValueStore& store() { return *host::current().store; }

void logLine(const std::string& line) { host::current().system->log("online: " + line); }

std::string randomHex() {
    std::random_device rd;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%08x%08x", rd(), rd());
    return buf;
}

void saveAccount() {
    State& s = st();
    store().setString(kPlayerKey, s.account.player);
    store().setString(kTokenKey, s.account.token);
    store().setString(kNameKey, s.account.name);
    store().setString(kWantedNameKey, s.wantedName);
}

// Writes each run's link and session under its own id and the list of ids last, so the stored list
// does not name a run whose data is still to be written. Keys of removed runs are left alone here;
// forgetPending deletes them.
void saveQueue() {
    State& s = st();
    std::string ids;
    for (const auto& p : s.queue) {
        if (!ids.empty()) ids += ',';
        ids += p.id;
        store().setString(std::string(kQueueKey) + "." + p.id, p.link);
        store().setString(std::string(kQueueKey) + "." + p.id + ".session", p.session);
    }
    store().setString(kQueueKey, ids);
}

void forgetPending(const std::string& id) {
    store().deleteKey(std::string(kQueueKey) + "." + id);
    store().deleteKey(std::string(kQueueKey) + "." + id + ".session");
}

void loadState() {
    State& s = st();
    s.account.player = store().getString(kPlayerKey, "");
    s.account.token = store().getString(kTokenKey, "");
    s.account.name = store().getString(kNameKey, "");
    s.wantedName = store().getString(kWantedNameKey, "");
    s.queue.clear();
    std::stringstream ids(store().getString(kQueueKey, ""));
    std::string id;
    while (std::getline(ids, id, ',')) {
        if (id.empty()) continue;
        PendingUpload p;
        p.id = id;
        p.link = store().getString(std::string(kQueueKey) + "." + id, "");
        p.session = store().getString(std::string(kQueueKey) + "." + id + ".session", "");
        // An id whose link is no longer in the store has nothing to upload and is dropped. Runs
        // read here get no playsOf entry, which later marks them as not from this session.
        if (!p.link.empty()) s.queue.push_back(std::move(p));
    }
}

std::string api(const std::string& path) { return st().server + "/api/v1" + path; }

// Says what an answer means for a request to retry: true when it came.
bool answeredOk(const host::HttpResponse& r, Retry& retry) {
    State& s = st();
    s.answered = true;
    // Counts failed tries with status 0 too, so quitting can tell that a try has ended, whatever
    // its result.
    ++s.answers;
    s.reachable = r.status != 0;
    if (r.status >= 200 && r.status < 300) {
        retry.ok();
        return true;
    }
    // Retry-After is used for 429, server errors and no connection; for other refusals the -1
    // leaves just the doubling delay.
    retry.fail(now(), r.status == 429 || r.status >= 500 || r.status == 0 ? r.retryAfter : -1);
    return false;
}

void lostAccount() {
    State& s = st();
    logLine("the server does not know this player any more; making a new one");
    // Clearing the token makes pump create a new player. The queue is untouched, so waiting runs
    // are uploaded under the new one.
    s.account = {};
    saveAccount();
}

// Bumped by every start and stop: an answer to a request of an earlier
// client (the same Http may serve a client started again) is dropped.
uint64_t generation = 0;

void send(host::HttpRequest req, host::Http::Done done) {
    State& s = st();
    if (!s.http) return;
    // Captures the generation at sending time. An answer that comes after a stop or start finds a
    // different number and cannot touch the new State, whose in-flight marks begin clear.
    s.http->send(std::move(req), [gen = generation, done = std::move(done)](const host::HttpResponse& r) {
        if (gen == generation) done(r);
    });
}

void createAccount() {
    State& s = st();
    s.accountInflight = true;
    host::HttpRequest req{"POST", api("/players"), "{}", "", 20};
    send(req, [](const host::HttpResponse& r) {
        State& s = st();
        s.accountInflight = false;
        if (!s.on) return;
        if (!answeredOk(r, s.accountRetry)) return;
        auto j = records::JsonValue::parse(r.body);
        // answeredOk has already counted this as a success, so a body without a token has to be
        // marked as failed by hand; otherwise the next pump would ask again at once.
        if (!j || j->operator[]("token").text().empty()) {
            logLine("the server's new player could not be read");
            s.accountRetry.fail(now(), -1);
            return;
        }
        s.account.player = (*j)["player"].text();
        s.account.token = (*j)["token"].text();
        s.account.name = (*j)["name"].text();
        saveAccount();
        // The new player's achievements have not been read yet.
        s.achDirty = true;
    });
}

// Sends the front of the queue. Callers make sure that the queue is not empty, that no upload is
// on its way and that there is a token.
void upload() {
    State& s = st();
    const PendingUpload& p = s.queue.front();
    // From here until the answer, playEnded leaves this entry's link alone, so what is removed
    // afterwards is exactly what was sent.
    s.inflightUpload = p.id;
    auto it = s.playsOf.find(p.id);
    s.inflightPlays = it == s.playsOf.end() ? -1 : it->second;
    host::HttpRequest req{"POST", api("/runs"), "{\"link\":" + records::jsonQuote(p.link) + "}",
                          s.account.token, 60};
    // Copies the id because the reference p may dangle by the time the answer comes: a play ending
    // meanwhile can make the queue reallocate.
    send(req, [id = p.id](const host::HttpResponse& r) {
        State& s = st();
        const int plays = s.inflightPlays;
        s.inflightUpload.clear();
        if (!s.on) return;
        const bool ok = answeredOk(r, s.uploadRetry);
        if (!ok) {
            // The run stays queued and goes out again once a new player exists.
            if (r.status == 401 || r.status == 403) {
                lostAccount();
                return;
            }
            // Refused for good (malformed, too large, not this game's): kept
            // back it would hold up every later run, so it goes, with a line.
            if (r.status < 400 || r.status >= 500 || r.status == 429 || r.status == 408) return;
            logLine("the server refused a run (" + std::to_string(r.status) + "): " + r.body);
        }
        auto at = std::find_if(s.queue.begin(), s.queue.end(),
                               [&](const PendingUpload& q) { return q.id == id; });
        if (at != s.queue.end()) {
            forgetPending(id);
            s.queue.erase(at);
            saveQueue();
        }
        s.playsOf.erase(id);
        // Only the newest play's result is shown. If play 3 was sent and play 4 ended meanwhile,
        // s.plays is 4 and the answer for 3 leaves s.last alone; -1 never matches.
        if (plays >= 0 && plays == s.plays) {
            s.last = {};
            s.last.plays = plays;
            if (ok) {
                auto j = records::JsonValue::parse(r.body);
                s.last.run = j ? (*j)["run"].text() : "";
                s.last.status = s.last.run.empty() ? RunResult::Status::None : RunResult::Status::Queued;
                // The first status check comes half a second after the upload, with a fresh
                // backoff of one second behind it.
                s.statusRetry = Retry{now() + 0.5, 1, 1};
            } else {
                s.last.status = RunResult::Status::Rejected;
                auto j = records::JsonValue::parse(r.body);
                s.last.reason = j ? (*j)["error"].text() : "";
            }
        }
    });
}

void checkRun() {
    State& s = st();
    s.statusInflight = true;
    host::HttpRequest req{"GET", api("/runs/" + urlPart(s.last.run)), "", s.account.token, 20};
    send(req, [run = s.last.run](const host::HttpResponse& r) {
        State& s = st();
        s.statusInflight = false;
        // Another play may have replaced s.last since the request, and this answer would then
        // describe the wrong run.
        if (!s.on || s.last.run != run) return;
        if (!answeredOk(r, s.statusRetry)) {
            // Status None ends the checks, since pump only asks about queued runs. Other failures
            // leave the run queued and are tried again after the backoff.
            if (r.status == 404) s.last.status = RunResult::Status::None;
            return;
        }
        auto j = records::JsonValue::parse(r.body);
        if (!j) return;
        const std::string status = (*j)["status"].text();
        if (status == "verified") {
            s.last.status = RunResult::Status::Verified;
            for (const auto& [board, v] : (*j)["values"].members()) s.last.values[board] = v.integer();
            for (const auto& [board, v] : (*j)["ranks"].members())
                s.last.ranks[board] = Rank{v["rank"].integer(), v["mode"].text(), v["difficulty"].text()};
            // A verified run can earn achievements and move ranks, so both are read again; the
            // boards are marked stale instead of waiting out their ten seconds.
            s.achDirty = true;
            for (auto& [key, slot] : s.views) slot.fetchedAt = -1e18;
        } else if (status == "rejected") {
            s.last.status = RunResult::Status::Rejected;
            s.last.reason = (*j)["reason"].text();
            logLine("the server did not verify run " + run + ": " + s.last.reason);
        } else {
            // Still queued: ask again, less often the longer it takes.
            s.statusRetry.after(now(), s.statusRetry.delay);
            s.statusRetry.delay = std::min(s.statusRetry.delay * 1.5, 15.0);
        }
    });
}

void readAchievements() {
    State& s = st();
    s.achInflight = true;
    // Cleared before sending, not on the answer, so a run verified during the request still causes
    // another read after a success.
    s.achDirty = false;
    host::HttpRequest req{"GET", api("/players/" + urlPart(s.account.player) + "/achievements"), "",
                          s.account.token, 20};
    send(req, [](const host::HttpResponse& r) {
        State& s = st();
        s.achInflight = false;
        if (!s.on) return;
        if (!answeredOk(r, s.achRetry)) {
            // Only failures that may pass (no connection, 429, server errors) are tried again;
            // after others the list waits for a verified run or a new account.
            s.achDirty = r.status == 0 || r.status == 429 || r.status >= 500;
            return;
        }
        auto j = records::JsonValue::parse(r.body);
        if (!j) return;
        // If the member is missing this is the shared null, whose size is 0, so the loop does
        // nothing. Achievements absent from the list keep their earlier percent.
        const auto& list = (*j)["achievements"];
        for (size_t i = 0; i < list.size(); ++i)
            s.achievements[list.at(i)["id"].text()] = std::clamp(list.at(i)["percent"].number(), 0.0, 100.0);
        s.achKnown = true;
    });
}

void sendName() {
    State& s = st();
    s.nameInflight = true;
    // A copy, because setName may change the wanted name while this one is on its way.
    const std::string name = s.wantedName;
    host::HttpRequest req{"PATCH", api("/players/me"), "{\"name\":" + records::jsonQuote(name) + "}",
                          s.account.token, 20};
    send(req, [name](const host::HttpResponse& r) {
        State& s = st();
        s.nameInflight = false;
        if (!s.on) return;
        const bool ok = answeredOk(r, s.nameRetry);
        // The name stays wanted, and pump sends it again after the backoff.
        if (!ok && (r.status == 0 || r.status == 429 || r.status >= 500)) return;
        if (!ok && (r.status == 401 || r.status == 403)) {
            lostAccount();
            return;
        }
        if (ok) {
            s.account.name = name;
            // Fetched boards may still show the old name.
            for (auto& [key, slot] : s.views) slot.fetchedAt = -1e18;
        } else {
            logLine("the server refused the name " + name + ": " + r.body);
        }
        // Done with this name, accepted or refused; a refused one would otherwise be sent forever.
        // If "A" was sent and "B" was asked for meanwhile, "B" stays and goes out next.
        if (s.wantedName == name) s.wantedName.clear();
        saveAccount();
    });
}

std::vector<BoardEntry> readEntries(const records::JsonValue& list) {
    std::vector<BoardEntry> out;
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& e = list.at(i);
        out.push_back({e["rank"].integer(), e["player"].text(), e["name"].text(), e["run"].text(),
                       e["at"].text(), e["value"].integer()});
    }
    return out;
}

std::string boardQuery(const BoardQuery& q) {
    return "mode=" + urlPart(q.mode) + "&difficulty=" + urlPart(q.difficulty) + "&period=" + urlPart(q.period);
}

// Looks for the player's own line among her neighbours first, then in the top list, which still
// serves when the neighbours could not be read. Without an account there is no such line.
void findMine(BoardView& v) {
    v.mine.reset();
    const std::string& me = st().account.player;
    if (me.empty()) return;
    for (const auto* list : {&v.around, &v.top})
        for (const auto& e : *list)
            if (e.player == me) {
                v.mine = e;
                return;
            }
}

// Fills a board with two requests, one after the other: the top ten, then the lines around the
// player. The slot stays in flight across both, so pump does not start a second round in between.
void readBoard(const std::string& key) {
    State& s = st();
    ViewSlot& slot = s.views[key];
    slot.inflight = true;
    const BoardQuery q = slot.q;
    host::HttpRequest top{"GET", api("/boards/" + urlPart(q.board) + "?" + boardQuery(q) + "&limit=10"), "", "", 20};
    send(top, [key](const host::HttpResponse& r) {
        State& s = st();
        if (!s.on) return;
        // Finds the slot again by key, since a callback runs long after readBoard has returned.
        ViewSlot& slot = s.views[key];
        if (!answeredOk(r, slot.retry)) {
            slot.inflight = false;
            // Only the state changes here: lines read earlier stay in the view.
            slot.view.state = r.status == 0 ? BoardView::State::Offline : BoardView::State::Failed;
            ++slot.view.version;
            return;
        }
        auto j = records::JsonValue::parse(r.body);
        slot.view.top = j ? readEntries((*j)["entries"]) : std::vector<BoardEntry>{};
        slot.view.total = j ? (*j)["total"].integer() : 0;
        // With no player there are no neighbours to ask for, so the board is ready after the first
        // answer.
        if (s.account.player.empty()) {
            slot.inflight = false;
            slot.fetchedAt = now();
            slot.view.around.clear();
            slot.view.state = BoardView::State::Ready;
            findMine(slot.view);
            ++slot.view.version;
            return;
        }
        const BoardQuery q = slot.q;
        host::HttpRequest around{"GET",
                                 api("/boards/" + urlPart(q.board) + "/around/" + urlPart(s.account.player) +
                                     "?n=5&" + boardQuery(q)),
                                 "", "", 20};
        send(around, [key](const host::HttpResponse& r) {
            State& s = st();
            if (!s.on) return;
            ViewSlot& slot = s.views[key];
            slot.inflight = false;
            slot.fetchedAt = now();
            // A player without an entry on this board has no lines around her.
            slot.view.around.clear();
            if (r.status >= 200 && r.status < 300) {
                auto j = records::JsonValue::parse(r.body);
                if (j) slot.view.around = readEntries((*j)["entries"]);
            }
            // A failed second request does not fail the board, as the top list is already there;
            // it only updates reachability and skips the slot's backoff.
            st().reachable = r.status != 0;
            slot.view.state = BoardView::State::Ready;
            findMine(slot.view);
            ++slot.view.version;
        });
    });
}

}  // namespace

void start(const std::string& server, host::Http* http, std::function<std::string()> link) {
    State& s = st();
    // Begins from an empty State, so calling start again needs no stop first. An empty server or a
    // null http leaves the client off, and the store is then not read.
    s = State();
    ++generation;
    s.server = server;
    while (!s.server.empty() && s.server.back() == '/') s.server.pop_back();
    s.http = http;
    s.link = std::move(link);
    s.session = randomHex();
    s.on = !s.server.empty() && http;
    offeredFlag = s.on;
    if (s.on) loadState();
}

void stop() {
    // Drops the answers still to come. The stored account and queue remain for the next start.
    ++generation;
    st() = State();
    offeredFlag = false;
}

bool configured() { return st().on; }
bool boardsOffered() { return offeredFlag; }
void setBoardsOffered(bool offered) { offeredFlag = offered; }
std::string baseUrl() { return st().server; }

void pump() {
    State& s = st();
    if (!s.on) return;
    s.http->poll();
    // Looks again because the client may have been stopped while poll ran.
    if (!s.on) return;
    const double t = now();
    // An account is made only once there is a use for it: a run to send, a name to set or a board
    // that was asked for.
    const bool needAccount = !s.queue.empty() || !s.wantedName.empty() || !s.views.empty();
    if (s.account.token.empty()) {
        if (needAccount && !s.accountInflight && t >= s.accountRetry.due) createAccount();
    } else {
        if (!s.queue.empty() && s.inflightUpload.empty() && t >= s.uploadRetry.due) upload();
        if (!s.wantedName.empty() && !s.nameInflight && t >= s.nameRetry.due) sendName();
        if (s.achDirty && !s.achInflight && t >= s.achRetry.due) readAchievements();
    }
    if (s.last.status == RunResult::Status::Queued && !s.statusInflight && t >= s.statusRetry.due) checkRun();
    // Needs no token. readBoard finds its slot already in the map and inserts nothing, so the loop
    // over views is not disturbed.
    for (auto& [key, slot] : s.views)
        if (!slot.inflight && t >= slot.retry.due && t - slot.fetchedAt >= kBoardFresh) readBoard(key);
}

void playEnded() {
    State& s = st();
    if (!s.on || !s.link) return;
    std::string link = s.link();
    if (link.empty()) return;
    ++s.plays;
    s.lastLink = link;
    s.last = {};
    s.last.status = RunResult::Status::Waiting;
    s.last.plays = s.plays;
    // A later link of the same session contains the earlier one: it takes
    // the place of one not yet on its way.
    auto same = std::find_if(s.queue.begin(), s.queue.end(), [&](const PendingUpload& p) {
        return p.session == s.session && p.id != s.inflightUpload;
    });
    // If run 7 of this session is still waiting, it keeps its id but takes the new link and play
    // count. If 7 is already on its way, the new link gets a new id, say 8.
    if (same != s.queue.end()) {
        same->link = std::move(link);
        s.playsOf[same->id] = s.plays;
    } else {
        // The counter lives in the store, so ids do not repeat after a restart and stored runs are
        // not overwritten.
        int next = store().getInt(kNextIdKey, 0) + 1;
        store().setInt(kNextIdKey, next);
        PendingUpload p{std::to_string(next), s.session, std::move(link)};
        s.playsOf[p.id] = s.plays;
        s.queue.push_back(std::move(p));
    }
    saveQueue();
    // Cuts short a backoff left by earlier failures; min keeps an upload that is already due from
    // moving later.
    s.uploadRetry.due = std::min(s.uploadRetry.due, now());
}

namespace {

// Queues the session's link so far when it holds more than the last one queued.
void queueLatest() {
    State& s = st();
    if (!s.link) return;
    std::string link = s.link();
    if (link.empty() || link == s.lastLink) return;
    // playEnded counts a play and resets the shown result, so both are copied first and put back
    // after it.
    const int plays = s.plays;
    const RunResult last = s.last;
    playEnded();
    s.plays = plays;  // not a play: the totals keep what they show
    s.last = last;
}

}  // namespace

void leaving() {
    State& s = st();
    if (!s.on) return;
    // Writes the link to the store before trying to send. Nothing here waits for the answer, and a
    // run not confirmed in time goes out after the next start.
    queueLatest();
    // Past any backoff: this may be the last chance before the next start.
    if (!s.account.token.empty() && !s.queue.empty() && s.inflightUpload.empty()) upload();
}

void quitting(double seconds) {
    State& s = st();
    if (!s.on) return;
    queueLatest();
    // One try each: a server that does not answer is not waited for.
    const double until = now() + seconds;
    // Lifts the backoff of both requests a waiting run needs, the account and the upload. With
    // seconds at 0 the loop does not run, and the queue is only stored.
    s.uploadRetry.due = 0;
    s.accountRetry.due = 0;
    const uint64_t answersBefore = s.answers;
    while (now() < until) {
        pump();
        // Finished when the queue is empty and no request is still on its way.
        if (!s.on || (s.queue.empty() && s.http->outstanding() == 0)) break;
        // reachable alone could be left from an earlier failure, so an answer must have come since
        // quitting began before the server is given up.
        if (s.answers > answersBefore && !s.reachable && s.http->outstanding() == 0) break;
        // Waits for traffic at most 50 ms a turn, and never past the deadline, so pump can send
        // the next step, such as the upload after the account.
        if (s.http->outstanding() > 0)
            s.http->drain(std::min(0.05, std::max(0.0, until - now())));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

const Account& account() { return st().account; }

// Records the wish, in the store too, and lets pump send it without backoff. A later name replaces
// one not yet sent, and an empty one leaves nothing to send.
void setName(const std::string& name) {
    State& s = st();
    if (!s.on) return;
    s.wantedName = name;
    s.nameRetry.due = 0;
    store().setString(kWantedNameKey, name);
}

bool reachable() { return st().reachable; }
bool everAnswered() { return st().answered; }
const std::vector<PendingUpload>& queue() { return st().queue; }
const RunResult& lastRun() { return st().last; }
int playsEnded() { return st().plays; }

const BoardView& board(const BoardQuery& q) {
    State& s = st();
    // The first request for a board only makes its slot, and a later pump fetches it, so callers
    // ask again or watch the version. Map entries do not move, so the returned reference holds
    // until start or stop replaces the State.
    auto [it, made] = s.views.try_emplace(q.key());
    if (made) it->second.q = q;
    if (!s.on) it->second.view.state = BoardView::State::Offline;
    return it->second.view;
}

const std::map<std::string, double>& verifiedAchievements() { return st().achievements; }
bool achievementsKnown() { return st().achKnown; }

// An empty function brings back the steady clock.
void setClock(std::function<double()> seconds) { clockOverride() = std::move(seconds); }

}  // namespace online
