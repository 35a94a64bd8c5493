// The game with --server: the same play, byte for byte, whether the server
// answers, answers slowly, fails or is not there; and what a launch could not
// deliver reaches the server at the next launch.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <regex>

#include "RunBinary.h"
#include "StubHttpServer.h"
#include "TempDir.h"

namespace {

using test_support::StubAnswer;
using test_support::StubHttpServer;
using test_support::StubRequest;

// A play that reaches the totals early: the last stage on the hardest level.
const std::string kRun =
    "--headless --autoplay --seed 1 --start-stage 49 --difficulty PHANTASM --frames 4000 --state-every 25";

// The dumps without what the server's answers put on screen.
std::string gameOnly(std::string dumps) {
    return std::regex_replace(dumps, std::regex(",\"online_texts\":\\[[^\\]]*\\]"), "");
}

struct Server {
    std::mutex m;
    std::vector<std::string> links;
    int status = 0;     // answer every request with this when set
    int delayMs = 0;

    StubAnswer operator()(const StubRequest& r) {
        std::lock_guard<std::mutex> l(m);
        if (status) return {status, "{\"error\":\"down for maintenance\"}"};
        if (r.path == "/api/v1/players") return {201, "{\"player\":1,\"token\":\"t\",\"name\":\"PLAYER-0001\"}", "", delayMs};
        if (r.path == "/api/v1/runs") {
            links.push_back(r.body);
            return {202, "{\"run\":" + std::to_string(links.size()) + ",\"status\":\"queued\"}", "", delayMs};
        }
        if (r.path.rfind("/api/v1/runs/", 0) == 0)
            return {200, "{\"status\":\"verified\",\"values\":{\"LB_Scores\":100},\"ranks\":{\"LB_Scores\":{\"rank\":1}}}",
                    "", delayMs};
        return {200, "{\"entries\":[],\"total\":0,\"achievements\":[]}", "", delayMs};
    }
};

TEST(OnlineRun, PlaysTheSameWithTheServerUpSlowFailingOrGone) {
    const std::string plain = run_binary::tempPath("plain.json");
    ASSERT_EQ(run_binary::jovarin(kRun + " --state-json " + plain).code, 0);
    const std::string expected = run_binary::slurp(plain);
    ASSERT_NE(expected.find("TotalResultScene"), std::string::npos) << "the run must reach the totals";

    struct Case {
        const char* name;
        int status, delayMs;
        bool up;
    };
    for (const Case c : {Case{"slow", 0, 150, true}, Case{"failing", 500, 0, true}, Case{"gone", 0, 0, false}}) {
        SCOPED_TRACE(c.name);
        Server s;
        s.status = c.status;
        s.delayMs = c.delayMs;
        StubHttpServer stub([&](const StubRequest& r) { return s(r); });
        ASSERT_TRUE(stub.ok());
        const std::string url =
            c.up ? stub.url() : "http://127.0.0.1:" + std::to_string(StubHttpServer::freePort());
        const std::string out = run_binary::tempPath(std::string(c.name) + ".json");
        ASSERT_EQ(run_binary::jovarin(kRun + " --server " + url + " --state-json " + out).code, 0);
        const std::string dumps = run_binary::slurp(out);
        EXPECT_EQ(gameOnly(dumps), expected);
        if (c.up && !c.status) {
            std::lock_guard<std::mutex> l(s.m);
            EXPECT_FALSE(s.links.empty()) << "the play's link was uploaded";
            EXPECT_NE(dumps.find("online_texts"), std::string::npos) << "the totals showed the upload's state";
        }
    }
}

TEST(OnlineRun, WhatALaunchCouldNotDeliverArrivesAtTheNext) {
    const std::string data = test_support::makeTempDir("jovarin-online");
    ASSERT_FALSE(data.empty());
    const int port = StubHttpServer::freePort();
    const std::string url = "http://127.0.0.1:" + std::to_string(port);
    ASSERT_EQ(run_binary::jovarin(kRun + " --data " + data + " --server " + url + " --state-json /dev/null").code,
              0);

    Server s;
    StubHttpServer stub([&](const StubRequest& r) { return s(r); }, port);
    ASSERT_TRUE(stub.ok());
    ASSERT_EQ(run_binary::jovarin("--headless --frames 60 --data " + data + " --server " + url).code, 0);
    std::lock_guard<std::mutex> l(s.m);
    ASSERT_GE(s.links.size(), 1u);
    // The first delivered is the earlier launch's play: the bot's story on the
    // last stage, with the input it played.
    EXPECT_NE(s.links[0].find("&st=49&dif=PHANTASM&bot=story"), std::string::npos) << s.links[0];
    EXPECT_NE(s.links[0].find("&in="), std::string::npos);
    EXPECT_GT(s.links[0].size(), 500u) << "the recording holds the play's input";
}

}  // namespace
