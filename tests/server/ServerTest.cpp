// The server driven over HTTP on loopback, on SQLite and on PostgreSQL, with a
// stand-in verifier whose answers the test writes into the links.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <thread>

#include "ServerFixture.h"
#include "TempDir.h"

using namespace servertest;
namespace fs = std::filesystem;

namespace {

// Long enough for the bot to finish plays and report them.
constexpr int kBotFrames = 3000;

// Each test runs once per backend name. A test's local server handles are destroyed before the
// fixture's members, so the scratch folder still exists while they go away.
class ServerTest : public ::testing::TestWithParam<std::string> {
protected:
    // For SQLite the folder is enough: db_.url stays empty, and that makes Database choose the
    // file. For PostgreSQL an empty socket folder means the cluster is unavailable, and the test
    // is skipped with the reason.
    void SetUp() override {
        db_.folder = tmp_.path().string();
        if (GetParam() == "postgres") {
            std::string why;
            std::string sock = postgresSocketDir(why);
            if (sock.empty()) GTEST_SKIP() << why;
            // The counter gives each test of this process its own database: in process 4242 the
            // first is t4242_1 and the second t4242_2.
            static std::atomic<int> n{0};
            std::string name = "t" + std::to_string(getpid()) + "_" + std::to_string(++n);
            // CREATE DATABASE needs a connection to some existing database, so this one goes to
            // the default postgres database.
            auto admin = server::openDb("postgresql:///postgres?host=" + sock + "&user=postgres");
            admin->query("DROP DATABASE IF EXISTS " + name);
            admin->query("CREATE DATABASE " + name);
            db_.url = "postgresql:///" + name + "?host=" + sock + "&user=postgres";
        }
    }

    // A server on this test's database; extra options after the defaults.
    std::unique_ptr<ServerProcess> start(std::vector<std::string> extra = {}, int port = 0) {
        // Port 0 means any free one. Tests that restart the server pass a fixed port, so clients
        // made earlier still reach it.
        if (!port) port = freePort();
        // Both rate options are 0 here so that the many requests of ordinary tests are not
        // refused; the rate-limit test sets its own values.
        std::vector<std::string> args = {"--port", std::to_string(port), "--verifier-command", verifierBinary(),
                                         "--workers", "2", "--sync-ms", "50", "--rate-address", "0",
                                         "--rate-player", "0", "--www", www(), "--web", web()};
        auto d = db_.args();
        args.insert(args.end(), d.begin(), d.end());
        // Tests repeat options already given above, such as --workers 1 after --workers 2, and
        // count on the later value, so these must stay last.
        args.insert(args.end(), extra.begin(), extra.end());
        auto s = std::make_unique<ServerProcess>(args, port);
        // EXPECT rather than ASSERT, because a fatal gtest assertion can only be used in a
        // function that returns void.
        EXPECT_TRUE(waitUntilServing(port)) << "the server did not start";
        return s;
    }

    // Writes the boards page and its script anew and returns their folder; the one-origin test
    // looks for exactly these contents.
    std::string www() {
        fs::create_directories(tmp_.path() / "www");
        std::ofstream(tmp_.path() / "www/boards.html") << "<title>boards</title>";
        std::ofstream(tmp_.path() / "www/boards.js") << "// js";
        return (tmp_.path() / "www").string();
    }
    std::string web() {
        fs::create_directories(tmp_.path() / "web");
        // The text begins with <head> and has no meta tag, so the one-origin test can tell that
        // the server put its own tag right after it.
        std::ofstream(tmp_.path() / "web/index.html") << "<head><title>game</title>";
        return (tmp_.path() / "web").string();
    }

    // The id is what boards and queries show, while the token goes with requests made in the
    // player's name.
    struct Account {
        int64_t id;
        std::string token;
    };
    // Missing fields become 0 and an empty string, so a failed sign-up shows first as the 201
    // expectation and then as refused requests.
    Account newPlayer(Http& h) {
        auto r = h.post("/api/v1/players", "");
        EXPECT_EQ(r.status, 201) << r.raw;
        return {r.body.value("player", int64_t(0)), r.body.value("token", std::string())};
    }

    // 202 only says that the run was queued. Links that will be rejected get it too, so the
    // outcome has to come from settled().
    int64_t submit(Http& h, const Account& a, const std::string& link) {
        auto r = h.post("/api/v1/runs", json{{"link", link}}.dump(), a.token);
        EXPECT_EQ(r.status, 202) << r.raw;
        return r.body.value("run", int64_t(0));
    }

    // The run's final state, waiting for its verification.
    json settled(Http& h, int64_t run) {
        // Kept outside the polling lambda so that a timeout still returns the last reply; its
        // status is then not the one the caller expects, and the caller's check fails with it.
        json out;
        eventually([&] {
            auto r = h.get("/api/v1/runs/" + std::to_string(run));
            out = r.body;
            // Any status other than queued ends the wait, so rejected runs come back as well as
            // verified ones.
            return r.status == 200 && out.value("status", "") != "queued";
        });
        return out;
    }

    // Returns (player, value) pairs in the order served, so comparing vectors checks ranking and
    // values together. The query may carry a path suffix as well as parameters, as in
    // "LB_Scores/around/3?n=1".
    std::vector<std::pair<int64_t, int64_t>> board(Http& h, const std::string& query) {
        auto r = h.get("/api/v1/boards/" + query);
        EXPECT_EQ(r.status, 200) << query << " " << r.raw;
        std::vector<std::pair<int64_t, int64_t>> out;
        for (auto& e : r.body["entries"]) out.emplace_back(e["player"].get<int64_t>(), e["value"].get<int64_t>());
        return out;
    }

    struct Scratch {
        fs::path dir = test_support::makeTempDir("jovarin-server");
        ~Scratch() {
            // The error_code overload keeps a failed removal from throwing out of a destructor.
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
        const fs::path& path() const { return dir; }
    } tmp_;
    Database db_;
};

// Creates one account, tries names on it through PATCH, and then reads the players table directly
// to see what was stored for the token.
TEST_P(ServerTest, PlayersGetAnonymousAccountsWithNamesTheGameDraws) {
    auto s = start();
    Http h(s->port());
    auto r = h.post("/api/v1/players", "");
    ASSERT_EQ(r.status, 201);
    std::string token = r.body["token"];
    EXPECT_EQ(token.size(), 64u);
    EXPECT_TRUE(std::regex_match(r.body["name"].get<std::string>(), std::regex("PLAYER-[0-9A-Z]{4}")));

    // The length limit is tested on both sides: "TWELVE CHARS" has 12 characters and passes,
    // "THIRTEEN CHAR" has 13 and fails. Lower case, a hyphen, a leading space, a non-string, an
    // extra field and a body without a name are refused too.
    struct Case {
        json body;
        int status;
    } cases[] = {
        {{{"name", "ACE"}}, 200},        {{{"name", "A.B, C'D!?"}}, 200}, {{{"name", "TWELVE CHARS"}}, 200},
        {{{"name", ""}}, 400},           {{{"name", "THIRTEEN CHAR"}}, 400}, {{{"name", "ace"}}, 400},
        {{{"name", "A-B"}}, 400},        {{{"name", " A"}}, 400},          {{{"name", "   "}}, 400},
        {{{"name", 7}}, 400},            {{{"name", "OK"}, {"x", 1}}, 400}, {json::object(), 400},
    };
    for (const auto& c : cases) {
        auto p = h.patch("/api/v1/players/me", c.body.dump(), token);
        EXPECT_EQ(p.status, c.status) << c.body.dump() << " " << p.raw;
        if (c.status != 200) {
            EXPECT_TRUE(p.body.contains("error")) << p.raw;
        }
    }
    EXPECT_EQ(h.patch("/api/v1/players/me", R"({"name":"ACE"})").status, 401);
    EXPECT_EQ(h.patch("/api/v1/players/me", R"({"name":"ACE"})", "00" + token.substr(2)).status, 401);

    // The token is kept only as its hash.
    auto db = server::openDb(db_.where());
    auto rows = db->query("SELECT token_hash FROM players");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].text(0), token);
    // The token and the stored text both have 64 characters, so the inequality above is not merely
    // a difference in length.
    EXPECT_EQ(rows[0].text(0).size(), 64u);
}

// Three players share one board: a leads with an EASY score, while b and c tie at 500. The filters
// then show which entries each mode, difficulty and period lets through.
TEST_P(ServerTest, VerifiedValuesRankWithTiesByTimeThenPlayer) {
    auto s = start({"--workers", "1"});
    Http h(s->port());
    auto a = newPlayer(h), b = newPlayer(h), c = newPlayer(h);
    // b reaches 500 before c does; a has the best story score but on EASY.
    int64_t rb = submit(h, b, fakeLink(1, 3000, "s0", "b1", {{"LB_Scores", 500}, {"LB_Max_Combo", 9}}));
    // Waiting here before c submits gives b's 500 the earlier time, which decides the tie in b's
    // favour.
    EXPECT_EQ(settled(h, rb)["status"], "verified");
    int64_t rc = submit(h, c, fakeLink(2, 3000, "s0", "c1", {{"LB_Scores", 500}}));
    // One run reports LB_Scores twice, 200 and then 900; only the better value may count, so 900
    // is expected below.
    int64_t ra = submit(h, a, fakeLink(3, 3000, "s0", "a1",
                                       {{"LB_Scores", 200, "story", "EASY"},
                                        {"LB_Scores", 900, "story", "EASY"},
                                        {"LB_Survivaled_Scenes", 4, "survival", "HARD", "totals"}}));
    auto va = settled(h, ra);
    settled(h, rc);
    EXPECT_EQ(va["status"], "verified") << va.dump();
    EXPECT_EQ(va["values"]["LB_Scores"], 900);
    EXPECT_EQ(va["values"]["LB_Survivaled_Scenes"], 4);
    EXPECT_EQ(va["ranks"]["LB_Scores"]["rank"], 1);
    EXPECT_EQ(va["ranks"]["LB_Scores"]["difficulty"], "EASY");

    using V = std::vector<std::pair<int64_t, int64_t>>;
    // Without filters the difficulties compete together, so a's EASY 900 stands above both 500s.
    EXPECT_EQ(board(h, "LB_Scores"), (V{{a.id, 900}, {b.id, 500}, {c.id, 500}}));
    // The values of b and c were given without mode or difficulty and are expected under story
    // NORMAL, where a has none.
    EXPECT_EQ(board(h, "LB_Scores?mode=story&difficulty=NORMAL"), (V{{b.id, 500}, {c.id, 500}}));
    EXPECT_EQ(board(h, "LB_Scores?mode=story&difficulty=EASY&period=week"), (V{{a.id, 900}}));
    EXPECT_EQ(board(h, "LB_Scores?mode=survival"), V{});
    EXPECT_EQ(board(h, "LB_Survivaled_Scenes?mode=survival&difficulty=HARD"), (V{{a.id, 4}}));
    // after=1 skips the first rank, so a limit of 1 leaves rank 2, which is b.
    EXPECT_EQ(board(h, "LB_Scores?limit=1&after=1"), (V{{b.id, 500}}));
    EXPECT_EQ(board(h, "LB_Max_Combo"), (V{{b.id, 9}}));
    // n=1 asks for one neighbour on each side; c is last, so only b above it and c itself come
    // back.
    EXPECT_EQ(board(h, "LB_Scores/around/" + std::to_string(c.id) + "?n=1"), (V{{b.id, 500}, {c.id, 500}}));
    auto full = h.get("/api/v1/boards/LB_Scores");
    EXPECT_EQ(full.body["total"], 3);
    // Entries count from zero while ranks count from one, so index 1 must hold rank 2.
    auto e = full.body["entries"][1];
    EXPECT_EQ(e["rank"], 2);
    EXPECT_EQ(e["run"], rb);
    // b never chose a name, so the entry must still carry the drawn one.
    EXPECT_TRUE(e["name"].get<std::string>().rfind("PLAYER-", 0) == 0);
    EXPECT_TRUE(std::regex_match(e["at"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));

    auto ach = h.get("/api/v1/players/" + std::to_string(a.id) + "/achievements");
    ASSERT_EQ(ach.status, 200);
    ASSERT_EQ(ach.body["achievements"].size(), 26u);
    EXPECT_EQ(ach.body["achievements"][0]["id"], "AC_Novice_Rescue");
    EXPECT_EQ(ach.body["achievements"][0]["percent"], 100.0);
    EXPECT_EQ(ach.body["achievements"][1]["percent"], 0.0);

    auto link = h.get("/api/v1/runs/" + std::to_string(rb) + "/link");
    EXPECT_EQ(link.body["link"].get<std::string>().rfind("fake:", 0), 0u);
}

// Follows one player's chain of sessions. Each link names the records it starts from and those it
// ends with, and lifetime boards count the growth of the counters along the accepted chain.
TEST_P(ServerTest, RunsChainOnTheirRecordsAndLifetimeBoardsCountOnlyVerifiedPlay) {
    auto s = start();
    Http h(s->port());
    auto a = newPlayer(h);
    // Builds the running totals held in the records at a session's end, not the amounts earned
    // within that session.
    auto counters = [](int enemies, int fruits) { return json{{"beat_enemies", enemies}, {"fruits", fruits}}; };
    // First session: its own records are the baseline (50 enemies claimed before it).
    std::string first = fakeLink(7, 1000, "x", "e1", {}, counters(50, 3));
    int64_t firstRun = submit(h, a, first);
    // The first run must be accepted before the following uploads, since they are judged against
    // the chain it begins.
    EXPECT_EQ(settled(h, firstRun)["status"], "verified");
    // Uploading it again (an answer lost on the way) names the same run.
    EXPECT_EQ(submit(h, a, first), firstRun);
    // The same session uploaded again with more frames supersedes it.
    EXPECT_EQ(settled(h, submit(h, a, fakeLink(7, 2000, "x", "e2", {}, counters(60, 3))))["status"], "verified");
    // An older upload of it, a run from other records, a run from the superseded end.
    struct Case {
        // Session 7 already stands at 2000 frames, so 1500 is an older upload. The end e1 was
        // valid until e2 replaced it, so a run starting there no longer joins the chain.
        std::string link, reason;
    } refused[] = {
        {fakeLink(7, 1500, "x", "e9", {}, counters(99, 9)), "older upload"},
        {fakeLink(8, 1000, "forged", "f", {}, counters(9999, 9)), "does not start from the records"},
        {fakeLink(8, 1000, "e1", "f", {}, counters(9999, 9)), "does not start from the records"},
        {"refuse:other assets", "other assets"},
        {"garbage", "does not read"},
    };
    for (const auto& c : refused) {
        // Each link is settled before the next goes in, and none of them may move the chain's end
        // away from e2.
        auto r = settled(h, submit(h, a, c.link));
        EXPECT_EQ(r["status"], "rejected") << c.link;
        EXPECT_NE(r.value("reason", "").find(c.reason), std::string::npos) << r.dump();
    }
    using V = std::vector<std::pair<int64_t, int64_t>>;
    // The first upload ended at 50, which is the baseline, and its replacement at 60, so 60 - 50 =
    // 10 counts. The 99 and 9999 of the refused links leave no trace.
    EXPECT_EQ(board(h, "LB_Beat_Enemies_Count"), (V{{a.id, 10}}));
    // The next session chains from the latest upload's end.
    EXPECT_EQ(settled(h, submit(h, a, fakeLink(9, 500, "e2", "e3", {}, counters(75, 5))))["status"], "verified");
    // The chain now ends at 75 enemies, so the count is 75 - 50 = 25.
    EXPECT_EQ(board(h, "LB_Beat_Enemies_Count?mode=story&difficulty=HARD"), (V{{a.id, 25}}));
    // Fruits began at 3 and end at 5, so the board shows 5 - 3 = 2.
    EXPECT_EQ(board(h, "LB_Fruits_Count?period=week"), (V{{a.id, 2}}));

    // Export holds the runs; erasing removes the player from every board.
    auto ex = h.get("/api/v1/players/me/export", a.token);
    ASSERT_EQ(ex.status, 200);
    // Eight runs: the first upload, its replacement, the five refused links and the last session.
    // The repeated upload returned the existing run and added none.
    EXPECT_EQ(ex.body["runs"].size(), 8u);
    EXPECT_EQ(h.del("/api/v1/players/me", a.token).status, 200);
    EXPECT_EQ(board(h, "LB_Beat_Enemies_Count"), V{});
    // Erasing the account also ends its token, hence 401 and not an empty export.
    EXPECT_EQ(h.get("/api/v1/players/me/export", a.token).status, 401);
}

TEST_P(ServerTest, BadRequestsGetOneReasonAndNeverAServerError) {
    // The limits are set so that cases reach different checks: a link of 2000 characters passes
    // the 4096-byte body limit but not the link limit of 1000, while one of 5000 already exceeds
    // the body limit.
    auto s = start({"--max-body", "4096", "--max-link", "1000"});
    Http h(s->port());
    auto a = newPlayer(h);
    // At 3000 bytes this fits within the body limit, so it is the nesting that is refused with 400
    // and not the size with 413.
    std::string deep(3000, '[');
    // A gzip stream of a megabyte of zeros: small on the wire, large unpacked.
    std::string bomb = "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xed\xc1\x01\x01\x00\x00\x00\x80\x90\xfe\xaf\xee\x08"
                       "\x0a";
    // By default a case is sent with a valid token, so its expected status comes from the named
    // problem and not from missing authorization. The gzip case expects 415, a refusal of the
    // encoding, not the 413 used for size.
    struct Case {
        std::string what, method, path, body;
        int status;
        httplib::Headers headers = {};
        bool authed = true;
    } cases[] = {
        {"malformed JSON", "POST", "/api/v1/runs", "{\"link\":", 400},
        {"not an object", "POST", "/api/v1/runs", "[1]", 400},
        {"unknown field", "POST", "/api/v1/runs", R"({"link":"fake:{}","score":1})", 400},
        {"missing field", "POST", "/api/v1/runs", "{}", 400},
        {"link not a string", "POST", "/api/v1/runs", R"({"link":5})", 400},
        {"control characters", "POST", "/api/v1/runs", R"({"link":"a\nb"})", 400},
        {"deep nesting", "POST", "/api/v1/runs", deep, 400},
        {"link too long", "POST", "/api/v1/runs", json{{"link", std::string(2000, 'a')}}.dump(), 413},
        {"body too large", "POST", "/api/v1/runs", json{{"link", std::string(5000, 'a')}}.dump(), 413},
        {"deflate bomb", "POST", "/api/v1/runs", bomb, 415, {{"Content-Encoding", "gzip"}}},
        {"no token", "POST", "/api/v1/runs", R"({"link":"x"})", 401, {}, false},
        {"unknown board", "GET", "/api/v1/boards/LB_Nothing", "", 404},
        {"unknown parameter", "GET", "/api/v1/boards/LB_Scores?sort=asc", "", 400},
        {"bad mode", "GET", "/api/v1/boards/LB_Scores?mode=arcade", "", 400},
        {"bad difficulty", "GET", "/api/v1/boards/LB_Scores?difficulty=easy", "", 400},
        {"bad period", "GET", "/api/v1/boards/LB_Scores?period=day", "", 400},
        {"limit out of range", "GET", "/api/v1/boards/LB_Scores?limit=100000", "", 400},
        {"limit not a number", "GET", "/api/v1/boards/LB_Scores?limit=1e3", "", 400},
        {"run id too large", "GET", "/api/v1/runs/99999999999999999999999", "", 404},
        {"no such run", "GET", "/api/v1/runs/12345", "", 404},
        {"no such player", "GET", "/api/v1/players/999/achievements", "", 404},
        {"path traversal", "GET", "/boards/..%2f..%2fetc%2fpasswd", "", 404},
        {"remote verifiers off", "POST", "/api/v1/work/claim", "", 403},
    };
    for (const auto& c : cases) {
        // Each case has its own client, so a connection closed after one refusal cannot affect the
        // next case.
        httplib::Client cli("127.0.0.1", s->port());
        httplib::Headers hs = c.headers;
        if (c.authed) hs.insert({"Authorization", "Bearer " + a.token});
        auto r = c.method == "GET" ? cli.Get(c.path, hs) : cli.Post(c.path, hs, c.body, "application/json");
        // A false result means there was no HTTP response at all, such as a dropped connection,
        // and r could not be dereferenced below.
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->status, c.status) << c.what << ": " << r->body;
        // With exceptions off, an unreadable body gives a discarded value that is not an object,
        // so the check below reports it with the case's name.
        auto j = json::parse(r->body, nullptr, false);
        EXPECT_TRUE(j.is_object() && j.contains("error") && j["error"].is_string()) << c.what << ": " << r->body;
    }
    // After all the bad input the same server process must still answer.
    EXPECT_EQ(h.get("/api/v1/health").status, 200);
}

// Reaches the two limits in turn: first the player's with three uploads, then the address's with
// plain health requests that carry no token.
TEST_P(ServerTest, RateLimitsAnswer429WithRetryAfter) {
    auto s = start({"--rate-address", "20", "--rate-player", "2"});
    Http h(s->port());
    auto a = newPlayer(h);
    // The link does not have to verify: the upload is accepted into the queue and counts against
    // the player's limit of 2 either way.
    EXPECT_EQ(h.post("/api/v1/runs", R"({"link":"x"})", a.token).status, 202);
    EXPECT_EQ(h.post("/api/v1/runs", R"({"link":"x"})", a.token).status, 202);
    auto third = h.post("/api/v1/runs", R"({"link":"x"})", a.token);
    EXPECT_EQ(third.status, 429);
    // atoi gives 0 for a missing or non-numeric header, so this also checks that Retry-After is
    // there.
    EXPECT_GE(std::atoi(third.retryAfter.c_str()), 1);
    Reply last;
    // Up to 25 requests are more than the address limit of 20 even without those already sent; the
    // loop stops at the first 429.
    for (int i = 0; i < 25 && last.status != 429; ++i) last = h.get("/api/v1/health");
    EXPECT_EQ(last.status, 429);
    EXPECT_FALSE(last.retryAfter.empty());
    EXPECT_TRUE(last.body.contains("error"));
}

TEST_P(ServerTest, VerifierLimitsRejectRunsThatRunTooLong) {
    // One second is far below the 30 that the link below asks for, so the time limit ends that
    // replay.
    auto s = start({"--verify-seconds", "1"});
    Http h(s->port());
    auto a = newPlayer(h);
    auto r = settled(h, submit(h, a, "sleep:30"));
    EXPECT_EQ(r["status"], "rejected");
    EXPECT_EQ(r["reason"], "the replay ran out of time");
    // A verifier that dies is tried again, then the run is given up with a reason.
    auto c = settled(h, submit(h, a, "crash"));
    EXPECT_EQ(c["status"], "rejected");
    EXPECT_FALSE(c.value("reason", "").empty());
}

// Builds a board of three players and then changes it through separate runs of the server binary
// on the same database, while the first server keeps serving.
TEST_P(ServerTest, ModerationFromTheCommandLineMovesTheNextEntriesUp) {
    auto s = start();
    Http h(s->port());
    auto a = newPlayer(h), b = newPlayer(h), c = newPlayer(h);
    int64_t ra1 = submit(h, a, fakeLink(1, 100, "z", "a1", {{"LB_Scores", 900}}));
    // Starts from a1, the end of the run above, so both of a's runs are accepted and 300 remains
    // as a's second-best value.
    int64_t ra2 = submit(h, a, fakeLink(2, 100, "a1", "a2", {{"LB_Scores", 300}}));
    settled(h, ra1);
    settled(h, ra2);
    settled(h, submit(h, b, fakeLink(1, 100, "z", "b1", {{"LB_Scores", 600}})));
    settled(h, submit(h, c, fakeLink(1, 100, "z", "c1", {{"LB_Scores", 100}})));
    using V = std::vector<std::pair<int64_t, int64_t>>;
    EXPECT_EQ(board(h, "LB_Scores"), (V{{a.id, 900}, {b.id, 600}, {c.id, 100}}));

    // Runs the server binary with the test's database options and returns the result of
    // std::system, which is 0 when the command succeeded.
    auto cli = [&](std::vector<std::string> args) {
        auto d = db_.args();
        args.insert(args.end(), d.begin(), d.end());
        std::string cmd = JOVARIN_SERVER_BINARY;
        // The quotes matter for PostgreSQL: its URL contains ? and &, which the shell would
        // otherwise interpret.
        for (auto& x : args) cmd += " '" + x + "'";
        return std::system((cmd + " >/dev/null").c_str());
    };
    EXPECT_EQ(cli({"--hide-run", std::to_string(ra1)}), 0);
    // Hiding the 900 run leaves a with 300, below b's 600. The change comes from another process,
    // so the serving process needs a moment to show it.
    EXPECT_TRUE(eventually([&] { return board(h, "LB_Scores") == V{{b.id, 600}, {a.id, 300}, {c.id, 100}}; }));
    EXPECT_EQ(h.get("/api/v1/runs/" + std::to_string(ra1)).status, 404);
    EXPECT_EQ(cli({"--ban", std::to_string(b.id)}), 0);
    // With b banned, the players below move up: a becomes first and c second.
    EXPECT_TRUE(eventually([&] { return board(h, "LB_Scores") == V{{a.id, 300}, {c.id, 100}}; }));
    EXPECT_EQ(h.post("/api/v1/runs", R"({"link":"x"})", b.token).status, 403);
    // A run that does not exist must give a failing exit status, not a silent success.
    EXPECT_NE(cli({"--hide-run", "999999"}), 0);
}

// The boards from memory against the same boards recomputed from the tables.
TEST_P(ServerTest, BoardsInMemoryEqualTheDatabaseAfterWritesAndARestart) {
    int port = freePort();
    auto s = start({}, port);
    Http h(port);
    std::vector<Account> players;
    for (int i = 0; i < 6; ++i) players.push_back(newPlayer(h));
    const char* diffs[] = {"EASY", "NORMAL", "HARD"};
    std::vector<int64_t> runs;
    // The last end of each player's chain; the next run has to start there or it would be
    // rejected.
    std::map<int64_t, std::string> ends;
    for (int k = 0; k < 18; ++k) {
        // 7 leaves remainder 1 when divided by 6, so the index cycles through the six players and
        // each gets three runs: k = 8 gives 56 % 6 = 2.
        auto& p = players[static_cast<size_t>(k * 7 % 6)];
        std::string start = ends.count(p.id) ? ends[p.id] : "fresh";
        std::string end = "e" + std::to_string(k);
        ends[p.id] = end;
        // The remainders make values rise and fall. Player index 2 scores 8 * 37 = 296 in story
        // for k = 8 but 518 % 500 = 18 for k = 14, so the latest run is not always the best.
        runs.push_back(submit(h, p, fakeLink(k, 100, start, end,
                                             {{"LB_Scores", (k * 37) % 500, "story", diffs[k % 3]},
                                              {"LB_Scores", (k * 53) % 400, "survival", diffs[(k + 1) % 3]}})));
    }
    for (auto r : runs) EXPECT_EQ(settled(h, r)["status"], "verified");

    // Computes a board from the tables alone, through its own connection: each player's best value
    // first, then the earliest time that value was received, then the final order.
    auto recomputed = [&](const std::string& mode, const std::string& diff) {
        auto db = server::openDb(db_.where());
        std::string sql =
            "SELECT v.player, MAX(v.value) FROM run_values v JOIN runs r ON r.id = v.run "
            "WHERE r.status = 'verified' AND r.hidden = 0 AND v.board = 'LB_Scores'";
        std::vector<server::Param> params;
        // "all" adds no condition. Each added placeholder gets its parameter in the same step,
        // which keeps the two in matching order.
        if (mode != "all") sql += " AND v.mode = ?", params.push_back(mode);
        if (diff != "all") sql += " AND v.difficulty = ?", params.push_back(diff);
        sql += " GROUP BY v.player";
        // Values are negated so that a plain ascending sort puts the highest first: -900 comes
        // before -500. Equal values then go by earlier time, and equal times by smaller player id.
        std::vector<std::tuple<int64_t, int64_t, int64_t>> best;  // -value, time reached, player
        for (auto& row : db->query(sql, params)) {
            std::string t = "SELECT MIN(r.received) FROM run_values v JOIN runs r ON r.id = v.run WHERE v.player = ? "
                            "AND v.board = 'LB_Scores' AND v.value = ? AND r.status = 'verified'";
            std::vector<server::Param> tp = {row.num(0), row.num(1)};
            if (mode != "all") t += " AND v.mode = ?", tp.push_back(mode);
            if (diff != "all") t += " AND v.difficulty = ?", tp.push_back(diff);
            best.emplace_back(-row.num(1), db->query(t, tp).at(0).num(0), row.num(0));
        }
        std::sort(best.begin(), best.end());
        std::vector<std::pair<int64_t, int64_t>> out;
        for (auto& [v, t, p] : best) out.emplace_back(p, -v);
        return out;
    };
    // Checks all twelve combinations of mode and difficulty. The limit of 100 is well above six
    // players, so no row is cut off by paging.
    auto compare = [&] {
        for (std::string mode : {"all", "story", "survival"})
            for (std::string diff : {"all", "EASY", "NORMAL", "HARD"})
                EXPECT_EQ(board(h, "LB_Scores?limit=100&mode=" + mode + "&difficulty=" + diff),
                          recomputed(mode, diff))
                    << mode << " " << diff;
    };
    compare();
    // start() runs before the assignment destroys the old handle, so the old process has to be
    // killed first to free the port.
    s->kill();
    s = start({}, port);
    // The new process took part in none of the writes, so its boards have to come from the
    // database.
    compare();
}

// Verifiers on their own, killed mid-work, and the server killed too: every run
// still ends verified, exactly once.
TEST_P(ServerTest, EveryRunIsVerifiedExactlyOnceThroughKills) {
    // The server and the separate verifiers are given the same key file.
    fs::path key = tmp_.path() / "verifier.key";
    std::ofstream(key) << "0123456789abcdef0123456789abcdef\n";
    int port = freePort();
    // With no workers of its own the server depends on the separate verifiers. The short lease
    // lets an abandoned run be handed out again within the test, and 20 attempts leave room for
    // the interruptions.
    std::vector<std::string> opts = {"--workers", "0", "--lease-seconds", "2", "--verifier-key-file", key.string(),
                                     "--max-attempts", "20"};
    auto s = start(opts, port);
    Http h(port);
    // Starts the server binary in its verifier role. The port is the API's, so a verifier can be
    // started before or after a restart without other settings.
    auto verifier = [&] {
        return std::make_unique<ServerProcess>(
            std::vector<std::string>{"--verifier", "--api", "http://127.0.0.1:" + std::to_string(port),
                                     "--verifier-key-file", key.string(), "--verifier-command", verifierBinary()},
            port);
    };
    auto v1 = verifier(), v2 = verifier();
    std::vector<Account> players;
    for (int i = 0; i < 4; ++i) players.push_back(newPlayer(h));
    std::vector<int64_t> runs;
    for (int k = 0; k < 12; ++k) {
        auto& p = players[static_cast<size_t>(k % 4)];
        // Twelve runs make three links for each of four players. For k = 9 the player index is 1
        // and n is 2, so the run starts from that player's end number 1 and ends at number 2.
        int n = k / 4;
        runs.push_back(submit(h, p, fakeLink(n, 100, n ? "p" + std::to_string(p.id) + "_" + std::to_string(n - 1) : "f",
                                             "p" + std::to_string(p.id) + "_" + std::to_string(n),
                                             {{"LB_Scores", 10 * k}}, json::object(), "slow:")));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    v1->kill();  // mid-verification: its lease runs out and the run goes to another
    // Killed before start() is called, because the new server takes the same port. v2 is left
    // running and has to carry on with the restarted server.
    s->kill();
    s = start(opts, port);
    v1 = verifier();
    // This covers runs that were waiting, being verified or already finished at the kills; since
    // each player's runs form a chain, a lost one would also break those after it.
    for (auto r : runs) EXPECT_EQ(settled(h, r)["status"], "verified") << r;
    auto db = server::openDb(db_.where());
    // Reads the count from the table, because the API status would look the same for a run that
    // had been recorded twice.
    for (auto& row : db->query("SELECT id, verifications FROM runs")) EXPECT_EQ(row.num(1), 1) << "run " << row.num(0);
    // Twelve runs come from four players, and a board lists each player once.
    EXPECT_EQ(board(h, "LB_Scores?limit=100").size(), 4u);
}

TEST_P(ServerTest, ServesTheGameAndTheBoardsPageFromOneOrigin) {
    auto s = start();
    Http h(s->port());
    // The has text is searched for in the raw reply, so the error cases must also carry the word
    // error and not only the status.
    struct Case {
        std::string path;
        int status;
        std::string has;
    } cases[] = {
        {"/", 200, "game"},
        {"/", 200, "<head><meta name=\"jovarin-online\""},  // the page served here plays online
        {"/index.html", 200, "game"},
        {"/boards", 200, "boards"},
        {"/boards/", 200, "boards"},
        {"/boards/boards.js", 200, "// js"},
        {"/boards/missing.js", 404, "error"},
        {"/../../etc/passwd", 404, "error"},
        {"/nothing.html", 404, "error"},
    };
    for (const auto& c : cases) {
        auto r = h.get(c.path);
        EXPECT_EQ(r.status, c.status) << c.path;
        EXPECT_NE(r.raw.find(c.has), std::string::npos) << c.path << ": " << r.raw;
    }
}

// Two API nodes on one database: each keeps its own boards in memory and follows
// the other's writes.
TEST_P(ServerTest, TwoApiNodesOnOneDatabaseServeTheSameBoards) {
    // Both servers get the same database options from db_ but each its own free port.
    auto one = start({"--workers", "1"});
    auto two = start({"--workers", "1"});
    Http h1(one->port()), h2(two->port());
    auto a = newPlayer(h1), b = newPlayer(h2);
    int64_t ra = submit(h1, a, fakeLink(1, 100, "z", "a1", {{"LB_Scores", 700}}));
    int64_t rb = submit(h2, b, fakeLink(1, 100, "z", "b1", {{"LB_Scores", 800}}));
    // Each run is asked for at the node that did not receive it, so its state must travel through
    // the database.
    EXPECT_EQ(settled(h2, ra)["status"], "verified");
    EXPECT_EQ(settled(h1, rb)["status"], "verified");
    using V = std::vector<std::pair<int64_t, int64_t>>;
    const V want = {{b.id, 800}, {a.id, 700}};
    // Both nodes have to agree at the same poll. The wait is needed because a node learns of the
    // other's writes only after a delay.
    EXPECT_TRUE(eventually([&] { return board(h1, "LB_Scores") == want && board(h2, "LB_Scores") == want; }));
    // A name set on one node shows on the other.
    ASSERT_EQ(h1.patch("/api/v1/players/me", R"({"name":"ACE"})", a.token).status, 200);
    // Index 1 is a, whose 700 stands below b's 800.
    EXPECT_TRUE(eventually([&] { return h2.get("/api/v1/boards/LB_Scores").body["entries"][1]["name"] == "ACE"; }));
}

// Real bot runs of the game, verified by the game binary itself: the values the
// boards take are the ones `jovarin --verify` reports, and a session counts only
// when it starts from the records the player's last one ended with.
TEST_P(ServerTest, RealBotRunsAreReplayedChainedAndRanked) {
    const std::string game = JOVARIN_GAME_BINARY;
    // One launch of the bot on a saved-data folder; its link.
    auto botRun = [&](int seed, const fs::path& data) {
        return test_support::botRunLink(game, seed, kBotFrames, data,
                                        tmp_.path() / ("run" + std::to_string(seed) + ".txt"));
    };
    fs::path records = tmp_.path() / "records";
    // The initialisers run from left to right, so seed 11 finishes before seed 12 starts from the
    // records it left behind. The third run uses another folder and so belongs to no chain of this
    // player.
    std::string first = botRun(11, records), second = botRun(12, records);
    std::string elsewhere = botRun(13, tmp_.path() / "other-records");
    ASSERT_FALSE(first.empty() || second.empty() || elsewhere.empty()) << "a bot run failed";
    // What the verifier itself says of the first run.
    std::ofstream(tmp_.path() / "first.link") << first;
    // Parsing without exceptions turns empty or broken output into a value that fails the next
    // assertion, which then prints it.
    json direct = json::parse(commandOutput(game + " --verify '" + (tmp_.path() / "first.link").string() + "' 2>/dev/null"),
                              nullptr, false);
    ASSERT_TRUE(direct.is_object() && direct.value("ok", false)) << direct.dump();

    // Replaces the default verifier with the game itself and allows 300 seconds, since these links
    // are replayed in full.
    auto s = start({"--verifier-command", game, "--verify-memory-mb", "0", "--verify-seconds", "300"});
    Http h(s->port());
    auto a = newPlayer(h);
    // The order of upload matters: the second session is valid only after the first, and the third
    // does not continue from the second's end.
    int64_t r1 = submit(h, a, first);
    int64_t r2 = submit(h, a, second);
    int64_t r3 = submit(h, a, elsewhere);
    json v1 = settled(h, r1), v2 = settled(h, r2), v3 = settled(h, r3);
    EXPECT_EQ(v1["status"], "verified") << v1.dump();
    EXPECT_EQ(v2["status"], "verified") << v2.dump();
    EXPECT_EQ(v3["status"], "rejected") << v3.dump();
    EXPECT_NE(v3.value("reason", "").find("does not start from the records"), std::string::npos) << v3.dump();

    // The run's values are the best the replay reported, per board.
    std::map<std::string, int64_t> best;
    // A replay may report one board several times, so the highest value is kept: 200 and then 900
    // leave 900. Lifetime counts are left out here and compared with the final counters below.
    for (const auto& rep : direct["reports"]) {
        std::string board = rep["board"];
        if (board == "LB_Scores" || board == "LB_Survivaled_Scenes" || board == "LB_Max_Combo")
            best[board] = std::max(best[board], rep["value"].get<int64_t>());
    }
    for (const auto& [board, value] : best) EXPECT_EQ(v1["values"][board], value) << board;
    // From fresh records, the lifetime count is everything the chain played: the
    // second session's end.
    std::ofstream(tmp_.path() / "second.link") << second;
    json end2 = json::parse(commandOutput(game + " --verify '" + (tmp_.path() / "second.link").string() + "' 2>/dev/null"),
                            nullptr, false);
    ASSERT_TRUE(end2.is_object());
    auto enemies = board(h, "LB_Beat_Enemies_Count");
    ASSERT_EQ(enemies.size(), 1u);
    EXPECT_EQ(enemies[0].second, end2["end"]["counters"]["beat_enemies"].get<int64_t>());
    // Keeps the comparison above from passing with zero on both sides.
    EXPECT_GT(enemies[0].second, 0);
    // A garbled link is refused by the game with its reason.
    json bad = settled(h, submit(h, a, first.substr(0, first.size() / 2) + "%%%"));
    EXPECT_EQ(bad["status"], "rejected");
    EXPECT_FALSE(bad.value("reason", "").empty());
}

// The last argument names each instance after its backend, so a test appears with /sqlite or
// /postgres at its end and can be filtered by it.
INSTANTIATE_TEST_SUITE_P(Databases, ServerTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
