// The online boards' client against a stub server on loopback: the account,
// the persistent upload queue across restarts and outages, the answers it
// retries, drops or follows, the verified result and the boards.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <chrono>
#include <mutex>
#include <thread>

#include "StubHttpServer.h"
#include "host/MemoryStore.h"
#include "host/common/CurlHttp.h"
#include "records/MiniJson.h"
#include "records/Online.h"

namespace {

using test_support::StubAnswer;
using test_support::StubHttpServer;
using test_support::StubRequest;

// A server that keeps players and runs the way the real one answers them;
// a run is verified the second time it is asked about.
struct FakeServer {
    std::mutex m;
    int players = 0, runs = 0;
    std::map<std::string, int> asked;
    std::vector<std::string> links;   // in the order they arrived
    std::string lastName;
    int failNext = 0;                 // answer this status to the next upload, once
    std::string failHeaders;

    StubAnswer operator()(const StubRequest& r) {
        std::lock_guard<std::mutex> l(m);
        if (failNext && r.path == "/api/v1/runs") {
            StubAnswer a{failNext, "{\"error\":\"planned\"}", failHeaders};
            failNext = 0;
            return a;
        }
        if (r.method == "POST" && r.path == "/api/v1/players") {
            ++players;
            return {201, "{\"player\":" + std::to_string(players) + ",\"token\":\"tok" + std::to_string(players) +
                             "\",\"name\":\"PLAYER-000" + std::to_string(players) + "\"}"};
        }
        if (r.method == "POST" && r.path == "/api/v1/runs") {
            if (r.bearer.empty()) return {401, "{\"error\":\"no token\"}"};
            auto j = records::JsonValue::parse(r.body);
            links.push_back(j ? (*j)["link"].text() : "?");
            return {202, "{\"run\":" + std::to_string(++runs) + ",\"status\":\"queued\"}"};
        }
        if (r.method == "GET" && r.path.rfind("/api/v1/runs/", 0) == 0) {
            if (++asked[r.path] < 2) return {200, "{\"status\":\"queued\"}"};
            return {200,
                    "{\"status\":\"verified\",\"values\":{\"LB_Scores\":130000},\"ranks\":{\"LB_Scores\":{\"rank\":"
                    "3,\"mode\":\"story\",\"difficulty\":\"NORMAL\"}}}"};
        }
        if (r.method == "PATCH" && r.path == "/api/v1/players/me") {
            auto j = records::JsonValue::parse(r.body);
            lastName = j ? (*j)["name"].text() : "";
            return {200, "{}"};
        }
        if (r.path.rfind("/api/v1/boards/LB_Scores/around/", 0) == 0)
            return {200, "{\"entries\":[{\"rank\":12,\"player\":1,\"name\":\"ME\",\"value\":500,\"run\":4,"
                         "\"at\":\"2026-12-30\"}],\"total\":40}"};
        if (r.path.rfind("/api/v1/boards/LB_Scores?", 0) == 0)
            return {200, "{\"entries\":[{\"rank\":1,\"player\":9,\"name\":\"ACE\",\"value\":90000,\"run\":2,"
                         "\"at\":\"2026-12-29\"}],\"total\":40}"};
        if (r.path.rfind("/api/v1/players/", 0) == 0 && r.path.find("/achievements") != std::string::npos)
            return {200, "{\"achievements\":[{\"id\":\"AC_Biologist\",\"percent\":62.5}]}"};
        return {404, "{\"error\":\"no such thing\"}"};
    }
};

class OnlineClient : public ::testing::Test {
protected:
    void SetUp() override {
        h.store = &store;
        host::install(&h);
        online::setClock([this] { return clock; });
    }
    void TearDown() override {
        online::stop();
        online::setClock(nullptr);
        host::install(nullptr);
    }
    void startClient(const std::string& url) {
        if (!http) http = std::make_unique<host::CurlHttp>();
        online::start(url, http.get(), [this] { return link; });
    }
    // A client of its own: nothing the last one still had queued reaches the next server.
    void freshHttp() {
        online::stop();
        http.reset();
    }
    // Pumps until done() holds, letting the fake clock run past any backoff;
    // false after a bounded number of rounds.
    bool pumpUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 200; ++i) {
            online::pump();
            if (done()) return true;
            http->drain(0.05);
            clock += 0.5;
        }
        return done();
    }

    host::Host h;
    host::MemoryStore store;
    std::unique_ptr<host::CurlHttp> http;
    double clock = 1000;
    std::string link = "http://x/#v=1&input=A";
};

TEST_F(OnlineClient, QueuedRecordingsSurviveAnOutageAndARestartAndArriveInOrder) {
    const int port = StubHttpServer::freePort();
    const std::string url = "http://127.0.0.1:" + std::to_string(port);
    startClient(url);
    online::playEnded();
    link = "http://x/#v=1&input=AB";  // the same session, one play further
    online::playEnded();
    ASSERT_TRUE(pumpUntil([] { return online::everAnswered() && !online::reachable(); }));
    ASSERT_EQ(online::queue().size(), 1u) << "a later link of one session replaces the earlier";
    EXPECT_EQ(online::queue()[0].link, "http://x/#v=1&input=AB");

    // A crash: nothing is said at the end, the next launch finds the queue.
    online::stop();
    link = "http://x/#v=1&input=C";
    startClient(url);
    online::playEnded();
    ASSERT_EQ(online::queue().size(), 2u) << "another launch is another run";

    FakeServer fake;
    StubHttpServer server([&](const StubRequest& r) { return fake(r); }, port);
    ASSERT_TRUE(server.ok());
    ASSERT_TRUE(pumpUntil([] { return online::queue().empty(); }));
    EXPECT_EQ(fake.players, 1);
    EXPECT_EQ(fake.links, (std::vector<std::string>{"http://x/#v=1&input=AB", "http://x/#v=1&input=C"}));
    EXPECT_EQ(store.getString("online.token", ""), "tok1");
    EXPECT_EQ(store.getString("online.queue", "x"), "");

    // The account is kept: a later launch does not make another.
    online::stop();
    startClient(url);
    online::playEnded();
    ASSERT_TRUE(pumpUntil([] { return online::queue().empty(); }));
    EXPECT_EQ(fake.players, 1);
    for (const auto& r : server.requests())
        if (r.path == "/api/v1/runs") { EXPECT_EQ(r.bearer, "tok1"); }
}

TEST_F(OnlineClient, ARunIsFollowedUntilVerifiedAndItsRankKept) {
    FakeServer fake;
    StubHttpServer server([&](const StubRequest& r) { return fake(r); });
    startClient(server.url());
    online::playEnded();
    EXPECT_EQ(online::lastRun().status, online::RunResult::Status::Waiting);
    ASSERT_TRUE(pumpUntil([] { return online::lastRun().status == online::RunResult::Status::Verified; }));
    EXPECT_EQ(online::lastRun().ranks.at("LB_Scores").rank, 3);
    EXPECT_EQ(online::lastRun().values.at("LB_Scores"), 130000);
    ASSERT_TRUE(pumpUntil([] { return online::achievementsKnown(); }));
    EXPECT_DOUBLE_EQ(online::verifiedAchievements().at("AC_Biologist"), 62.5);
}

TEST_F(OnlineClient, AnswersThatAreRetriedDroppedOrMakeANewAccount) {
    struct Case {
        int status;
        std::string headers;
        bool delivered;     // the link reaches the server in the end
        int players;        // accounts made
    };
    const Case cases[] = {
        {503, "", true, 1},                   // the server is busy: tried again
        {429, "Retry-After: 30\r\n", true, 1}, // slowed down: tried again later
        {401, "", true, 2},                   // the account is gone: a new one
        {400, "", false, 1},                  // refused for good: dropped, the queue moves on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        freshHttp();
        store.deleteAll();
        FakeServer fake;
        StubHttpServer server([&](const StubRequest& r) { return fake(r); });
        // The failure is planted for the first upload, whenever it comes.
        {
            std::lock_guard<std::mutex> l(fake.m);
            fake.failNext = c.status;
            fake.failHeaders = c.headers;
        }
        startClient(server.url());
        const double before = clock;
        online::playEnded();
        ASSERT_TRUE(pumpUntil([] { return online::queue().empty(); }));
        std::lock_guard<std::mutex> l(fake.m);
        EXPECT_EQ(fake.links.size(), c.delivered ? 1u : 0u);
        EXPECT_EQ(fake.players, c.players);
        if (c.status == 429) { EXPECT_GE(clock - before, 30); }
        online::stop();
    }
}

// The page's last words: it may run no frame after being hidden, so the
// link so far goes at once, past the backoff, and stays queued until answered.
TEST_F(OnlineClient, LeavingSendsTheRunSoFarAtOnceAndKeepsItUntilAnswered) {
    FakeServer fake;
    StubHttpServer server([&](const StubRequest& r) { return fake(r); });
    startClient(server.url());
    online::playEnded();
    ASSERT_TRUE(pumpUntil([] { return online::queue().empty(); }));
    // The next upload fails, which puts the queue off for a while.
    {
        std::lock_guard<std::mutex> l(fake.m);
        fake.failNext = 503;
    }
    link = "http://x/#v=1&input=AB";
    online::playEnded();
    // The clock stands still, so the backoff never runs out here.
    auto failed = [&] {
        std::lock_guard<std::mutex> l(fake.m);
        return fake.failNext == 0;
    };
    for (int i = 0; i < 100 && !(failed() && http->outstanding() == 0); ++i) {
        online::pump();
        http->drain(0.05);
    }
    ASSERT_TRUE(failed());
    ASSERT_EQ(online::queue().size(), 1u);
    const size_t asked = server.requests().size();

    link = "http://x/#v=1&input=ABC";  // played on after the totals
    online::leaving();
    ASSERT_EQ(online::queue().size(), 1u);
    EXPECT_EQ(online::queue()[0].link, "http://x/#v=1&input=ABC");
    EXPECT_NE(store.getString("online.queue", ""), "") << "kept until the answer is taken in";
    for (int i = 0; i < 100 && server.requests().size() == asked; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(server.requests().size(), asked + 1) << "sent without a pump, backoff or not";
    EXPECT_EQ(server.requests().back().path, "/api/v1/runs");
    online::leaving();  // hidden, then left: nothing new to send
    http->drain(1);
    EXPECT_TRUE(online::queue().empty());
    EXPECT_EQ(store.getString("online.queue", "x"), "");
    std::lock_guard<std::mutex> l(fake.m);
    EXPECT_EQ(fake.links.back(), "http://x/#v=1&input=ABC");
    EXPECT_EQ(server.requests().size(), asked + 1);
}

TEST_F(OnlineClient, BoardsShowTheTopAndThePlayersOwnLineOrOffline) {
    FakeServer fake;
    StubHttpServer server([&](const StubRequest& r) { return fake(r); });
    startClient(server.url());
    online::BoardQuery q;
    ASSERT_TRUE(pumpUntil([&] { return online::board(q).state == online::BoardView::State::Ready; }));
    const online::BoardView& v = online::board(q);
    ASSERT_EQ(v.top.size(), 1u);
    EXPECT_EQ(v.top[0].name, "ACE");
    EXPECT_EQ(v.total, 40);
    ASSERT_TRUE(v.mine.has_value());
    EXPECT_EQ(v.mine->rank, 12);

    online::setName("JOVA");
    ASSERT_TRUE(pumpUntil([&] { return !fake.lastName.empty(); }));
    EXPECT_EQ(fake.lastName, "JOVA");

    online::stop();
    startClient("http://127.0.0.1:" + std::to_string(StubHttpServer::freePort()));
    ASSERT_TRUE(pumpUntil([&] { return online::board(q).state == online::BoardView::State::Offline; }));
    EXPECT_FALSE(online::reachable());
}

TEST(MiniJson, ReadsWhatTheServerSendsAndRefusesTheRest) {
    auto v = records::JsonValue::parse(
        R"({"a":[1,2.5,-3e2],"s":"x\"\u00e9\ud83d\ude00","t":true,"n":null,"o":{"k":"v"}})");
    ASSERT_TRUE(v);
    EXPECT_EQ((*v)["a"].size(), 3u);
    EXPECT_DOUBLE_EQ((*v)["a"].at(2).number(), -300);
    EXPECT_EQ((*v)["s"].text(), "x\"\xc3\xa9\xf0\x9f\x98\x80");
    EXPECT_TRUE((*v)["t"].boolean());
    EXPECT_TRUE((*v)["n"].isNull());
    EXPECT_EQ((*v)["o"]["k"].text(), "v");
    EXPECT_EQ((*v)["a"].at(0).text(), "1");
    EXPECT_TRUE((*v)["missing"]["deeper"].isNull());
    for (const char* bad : {"", "{", "{\"a\":}", "[1,]", "{\"a\":1} x", "\"\\q\"", "nul", "[\"\x01\"]"})
        EXPECT_FALSE(records::JsonValue::parse(bad)) << bad;
    EXPECT_FALSE(records::JsonValue::parse(std::string(100, '[') + std::string(100, ']')))
        << "nesting is bounded";
    EXPECT_EQ(records::jsonQuote("a\"b\\c\n"), "\"a\\\"b\\\\c\\u000a\"");
}

}  // namespace
