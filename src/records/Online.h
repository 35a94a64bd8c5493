// The game's side of the online boards: an anonymous account kept in the
// saved data, the uploads of the session's link (a persistent queue, retried
// with backoff), the verified result of the last upload, the boards and the
// verified achievements as the server last answered them.
//
// Nothing here is part of the game: reports are still answered at once by
// jvGameCenter, the requests go through host::Http off the frame, and the
// answers arrive in pump(), between frames. What screens draw from these
// answers is made under NS::SideObjects, so the game's random draws and its
// play are the same whether the server is up, down, slow or failing.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/Http.h"

namespace online {

// A value as it goes into an address's path, query or fragment: letters,
// digits and -_.~ as they are, every other byte %XX.
std::string urlPart(const std::string& s);

// Starts the client against server (an http(s) base address, no path) over
// http, which must outlive stop(). link gives the session's replay link so
// far ("" while the run is itself a replay). Loads the account and the queue
// from the store.
void start(const std::string& server, host::Http* http, std::function<std::string()> link);
void stop();
bool configured();
// Whether the screens offer the world boards: with a server, or while
// replaying a run that had one (so a replay's taps mean what they meant).
bool boardsOffered();
void setBoardsOffered(bool offered);

// Takes in the answers and sends what is due. Between frames, main thread.
void pump();
// A play ended (the totals): queues the session's link so far.
void playEnded();
// The process is quitting: queues the link once more and tries for at most
// seconds to deliver the queue; what is left waits for the next start.
void quitting(double seconds);
// The page is hidden or going away and may never run another frame: queues
// the link as quitting() does and sends the queue's first upload at once.
// Its answer may never come; the queue keeps the upload until one does (the
// server names the same run when it gets the same upload again).
void leaving();

// ---- the account ----------------------------------------------------------------
struct Account {
    std::string player, token, name;
};
const Account& account();
// Asks the server to show name (1 to 12 of the font's characters) on the boards.
void setName(const std::string& name);
// Whether the last answer came from the server at all (false: OFFLINE).
bool reachable();
// Whether anything was answered yet.
bool everAnswered();

// ---- uploads ---------------------------------------------------------------------
struct PendingUpload {
    std::string id;       // local, unique within the store
    std::string session;  // the launch it belongs to
    std::string link;
};
const std::vector<PendingUpload>& queue();

struct Rank {
    int64_t rank = 0;
    std::string mode, difficulty;
};
struct RunResult {
    enum class Status { None, Waiting, Queued, Verified, Rejected };
    Status status = Status::None;  // Waiting: not uploaded yet
    std::string run, reason;
    std::map<std::string, int64_t> values;  // board -> verified value
    std::map<std::string, Rank> ranks;
    int plays = 0;  // playEnded() calls it covers
};
// The upload of this session's latest play.
const RunResult& lastRun();
int playsEnded();

// ---- boards ------------------------------------------------------------------------
struct BoardQuery {
    std::string board = "LB_Scores";
    std::string mode = "story";
    std::string difficulty = "all";
    std::string period = "all";
    std::string key() const { return board + "|" + mode + "|" + difficulty + "|" + period; }
};
struct BoardEntry {
    int64_t rank = 0;
    std::string player, name, run, at;
    int64_t value = 0;
};
struct BoardView {
    enum class State { Loading, Ready, Offline, Failed };
    State state = State::Loading;
    std::vector<BoardEntry> top, around;
    int64_t total = 0;
    std::optional<BoardEntry> mine;  // the player's own line, when ranked
    uint64_t version = 0;            // grows with every answer taken in
};
// The board as last answered; asks again when the answer is older than a
// few seconds.
const BoardView& board(const BoardQuery& q);

// ---- achievements ------------------------------------------------------------------
// The verified progress (0..100) of every achievement, once the server said.
const std::map<std::string, double>& verifiedAchievements();
bool achievementsKnown();

// ---- for tests ---------------------------------------------------------------------
// The clock backoff and freshness use (seconds); null restores the steady clock.
void setClock(std::function<double()> seconds);
std::string baseUrl();

}  // namespace online
