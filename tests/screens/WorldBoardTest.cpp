// The world boards inside the game: the score board's button, the board
// screen with a stub server's answers, its filters and name entry, the totals'
// rank line; and none of it moves the game's random draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "ScreensFixture.h"
#include "StubHttpServer.h"
#include "game/JV.h"
#include "host/common/CurlHttp.h"
#include "records/Online.h"
#include "records/jvGameCenter.h"
#include "screens/AchievementsLayer.h"
#include "screens/ScoreBoardScene.h"
#include "screens/WorldBoardScene.h"
#include "screens/WorldRankLine.h"

using namespace Scene2D;
using test_support::StubAnswer;
using test_support::StubHttpServer;
using test_support::StubRequest;

namespace screens_test {
namespace {

// Drives the score board, world board and achievements screens in a headless host, with a stub
// HTTP server or none at all, and checks the texts they show and the requests they send. Boards
// plays the server: it answers by path and keeps the body of the last rename, with a mutex
// guarding that name between the handler and the test's own read. While a test waits for the
// server it turns pumpFrames, which lets the online client work before each frame. The draw tests
// build the same scene three times under a counting random source and compare the last two counts.
// The client is reached through free functions, so the fixture stops it after each test.
struct Boards {
    std::mutex m;
    std::string name;
    StubAnswer operator()(const StubRequest& r) {
        std::lock_guard<std::mutex> l(m);
        if (r.path == "/api/v1/players") return {201, R"({"player":7,"token":"t","name":"PLAYER-0007"})"};
        if (r.path == "/api/v1/players/me") {
            name = r.body;
            return {200, "{}"};
        }
        // Tested before the boards prefix below, since a path that holds both would otherwise get
        // the top list instead of the lines around player 7.
        if (r.path.find("/around/7") != std::string::npos)
            return {200, R"({"entries":[{"rank":14,"player":7,"name":"PLAYER-0007","value":4200,"run":3}],"total":20})"};
        if (r.path.rfind("/api/v1/boards/", 0) == 0)
            return {200, R"({"entries":[{"rank":1,"player":2,"name":"ACE","value":90000,"run":1}],"total":20})"};
        return {404, R"({"error":"no"})"};
    }
};

class WorldBoardTest : public ScreensTest {
protected:
    // This body runs before the members are destroyed, so the client is stopped while the http
    // object it was given by address still exists.
    ~WorldBoardTest() override {
        online::stop();
    }
    // Network work comes first in each turn, so the frame is drawn with whatever has arrived by
    // then.
    void pumpFrames(int n) {
        for (int i = 0; i < n; ++i) {
            online::pump();
            http.drain(0.02);
            frames(1);
        }
    }
    // The whole string must match, padding included; for one piece of a padded board line use
    // sideContains.
    static bool sideShown(const std::string& text) {
        for (const auto& t : jvFont::sideTexts())
            if (t.text == text) return true;
        return false;
    }
    static bool sideContains(const std::string& piece) {
        for (const auto& t : jvFont::sideTexts())
            if (t.text.find(piece) != std::string::npos) return true;
        return false;
    }
    // Counts the draws of the host's identity stream, which the game's
    // objects take their identities (and hash orders) from.
    struct CountingRandom : host::Random {
        host::Random* inner = nullptr;
        int draws = 0;
        // Seeding passes through uncounted. The draws below add one and return the inner value
        // unchanged, so the game sees the same stream with or without the counter.
        void seed(uint64_t s) override { inner->seed(s); }
        float value01() override { return ++draws, inner->value01(); }
        int range(int lo, int hi) override { return ++draws, inner->range(lo, hi); }
        float rangeF(float lo, float hi) override { return ++draws, inner->rangeF(lo, hi); }
    };
    // The draws made while build() runs; a scene of the same kind runs before,
    // so every count starts from the same state.
    int drawsOf(const std::function<void()>& build) {
        CountingRandom counting;
        counting.inner = h.host().identity;
        h.host().identity = &counting;
        build();
        // The counter lives in this call's stack frame, so the host must have its own source back
        // before the return.
        h.host().identity = counting.inner;
        return counting.draws;
    }
    host::CurlHttp http;
};

TEST_F(WorldBoardTest, TheButtonComesWithTheBoardsAndLeavesTheDrawsAsTheyWere) {
    std::vector<int> draws;
    // The first pass only warms up and its count is never compared. The second is the baseline
    // without the button, the third has the button.
    for (int offered : {0, 0, 1}) {
        online::setBoardsOffered(offered == 1);
        draws.push_back(drawsOf([&] {
            start(ScoreBoardScene::scene());
            frames(2);
        }));
        ScoreBoardScene* board = running<ScoreBoardScene>();
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->leaderBoardButton() != nullptr, offered == 1);
    }
    // Without this, two counts of zero would pass as equal even if the counter were never asked.
    EXPECT_GT(draws[1], 0);
    EXPECT_EQ(draws[1], draws[2]) << "the button moved the game's identities";
    // The last pass offered the boards, so the scene still running is the one with the button.
    ScoreBoardScene* board = running<ScoreBoardScene>();
    tap(board->leaderBoardButton()->position());
    ASSERT_NE(waitFor<WorldBoardScene>(), nullptr);
    EXPECT_TRUE(textShown("WORLD BOARD") || sideShown("WORLD BOARD"));
    EXPECT_TRUE(sideShown("OFFLINE")) << "no server was ever configured";
}

TEST_F(WorldBoardTest, ShowsTheServersLinesTheFiltersAndTheNameEntryWithoutMovingTheDraws) {
    // Declared before the server, whose handler refers to it, so it is destroyed after the server.
    Boards boards;
    StubHttpServer server([&](const StubRequest& r) { return boards(r); });
    ASSERT_TRUE(server.ok());
    std::vector<int> draws;
    for (int up : {0, 0, 1}) {
        // Each pass starts a new client, so no answer from an earlier pass counts. In the passes
        // with up at 0 the address is a free port where nothing listens, which must end in
        // OFFLINE.
        online::stop();
        online::start(up ? server.url() : "http://127.0.0.1:" + std::to_string(StubHttpServer::freePort()), &http,
                      [] { return std::string(); });
        draws.push_back(drawsOf([&] {
            start(WorldBoardScene::scene());
            pumpFrames(40);
        }));
        ASSERT_NE(running<WorldBoardScene>(), nullptr);
        EXPECT_TRUE(up ? sideContains("ACE") : sideShown("OFFLINE"));
    }
    EXPECT_EQ(draws[1], draws[2]) << "what the server answered moved the game's identities";

    ASSERT_TRUE(sideContains("ACE"));
    // The rank is padded to four columns, so rank 1 has three spaces before it. The next line's
    // name arrived as PLAYER-0007 and is shown with a space for the dash.
    EXPECT_TRUE(sideContains("   1 ACE"));
    EXPECT_TRUE(sideContains("  14 PLAYER 0007")) << "the lines around her below the top";
    // Built from the entry around player 7, the number the stub gave this account: rank 14, value
    // 4200.
    EXPECT_TRUE(sideShown("YOU 14. 4200"));

    WorldBoardScene* screen = running<WorldBoardScene>();
    tap(WorldBoardScene::filterPoint(0));
    frames(2);
    EXPECT_EQ(screen->query().board, "LB_Survivaled_Scenes");
    // The mode filter was not tapped; survival has to follow from the tap on the board filter
    // alone.
    EXPECT_EQ(screen->query().mode, "survival");
    tap(WorldBoardScene::filterPoint(2));
    frames(2);
    EXPECT_EQ(screen->query().difficulty, "EASY");
    tap(WorldBoardScene::filterPoint(3));
    frames(2);
    EXPECT_EQ(screen->query().period, "week");

    tap(WorldBoardScene::filterPoint(4));
    frames(2);
    ASSERT_TRUE(screen->naming());
    const std::string letters = WorldBoardScene::kLetters;
    for (char c : std::string("JOVARINJOVARIN")) {  // 14 letters: the name keeps 12
        // Each character must be in kLetters: a failed find would turn into -1, which is the
        // delete key used below.
        tap(WorldBoardScene::letterPoint(int(letters.find(c))));
        frames(2);
    }
    EXPECT_EQ(screen->nameDraft(), "JOVARINJOVAR");
    // Point -1 deletes the last letter, taking the draft from 12 to 11. Point -2 below accepts it
    // and closes the entry.
    tap(WorldBoardScene::letterPoint(-1));
    frames(2);
    EXPECT_EQ(screen->nameDraft(), "JOVARINJOVA");
    tap(WorldBoardScene::letterPoint(-2));
    frames(2);
    EXPECT_FALSE(screen->naming());
    // The rename needs a round trip to the server, so up to 40 turns are allowed for the account
    // to take the new name.
    for (int i = 0; i < 40 && online::account().name != "JOVARINJOVA"; ++i) pumpFrames(1);
    EXPECT_EQ(online::account().name, "JOVARINJOVA");
    std::lock_guard<std::mutex> l(boards.m);
    EXPECT_EQ(boards.name, R"({"name":"JOVARINJOVA"})");
}

// Once the server has said, the achievements list shows the progress it
// verified; until then (or offline) the local progress, as without a server.
TEST_F(WorldBoardTest, TheAchievementsListShowsTheVerifiedProgressOnceOnline) {
    jvGameCenter::isGameCenterAvailable = true;
    jvGameCenter::isAuthenticated_ = true;
    jvGameCenter::loadAchievements();
    // The local 50 differs from the server's 75, so the label tells which source the list used.
    jvGameCenter::getAchivementForIdentifer("AC_A")->percentComplete = 50;
    StubHttpServer server([](const StubRequest& r) -> StubAnswer {
        if (r.path.find("/achievements") != std::string::npos)
            return {200, R"({"achievements":[{"id":"AC_A","percent":75}]})"};
        // A request for a new account would end here too, hence the saved account below.
        return {404, R"({"error":"no"})"};
    });
    ASSERT_TRUE(server.ok());
    // An install that made its account on an earlier launch.
    h.host().store->setString("online.player", "7");
    h.host().store->setString("online.token", "t");
    // Down comes first, so the verified progress of the up pass cannot be left over when the local
    // one is expected.
    for (bool up : {false, true}) {
        SCOPED_TRACE(up);
        online::stop();
        online::start(up ? server.url() : "http://127.0.0.1:" + std::to_string(StubHttpServer::freePort()), &http,
                      [] { return std::string(); });
        for (int i = 0; i < 100 && !online::everAnswered(); ++i) pumpFrames(1);
        EXPECT_EQ(online::achievementsKnown(), up);
        start(ScoreBoardScene::scene());
        ScoreBoardScene* board = running<ScoreBoardScene>();
        ASSERT_NE(board, nullptr);
        ASSERT_NE(board->achievementButton(), nullptr);
        tap(board->achievementButton()->position());
        ASSERT_NE(waitFor<AchievementsLayer>(), nullptr);
        frames(1);
        std::vector<std::string> labels;
        // Read from the draw list because the labels are counted: one of the two percentages must
        // appear exactly once and the other not at all.
        for (const auto& o : h.draw().all())
            if (o->active && !o->text.text.empty()) labels.push_back(o->text.text);
        EXPECT_EQ(std::count(labels.begin(), labels.end(), "75.00%"), up ? 1 : 0);
        EXPECT_EQ(std::count(labels.begin(), labels.end(), "50.00%"), up ? 0 : 1);
    }
}

TEST_F(WorldBoardTest, LinesForEachStateOfTheRun) {
    online::stop();
    EXPECT_EQ(WorldRankLine::text("LB_Scores", 0), "");
    online::BoardView v;
    // Even a view marked Ready must read OFFLINE while no client is running.
    v.state = online::BoardView::State::Ready;
    EXPECT_EQ(WorldBoardScene::statusLine(v), "OFFLINE") << "without a server";
    online::BoardQuery q;
    v.top = {{1, "2", "ace-of.spades!", "1", "", 90000}};
    // The entry with rank 1 is already in the top list and must not be repeated. Only rank 11 is
    // added, after an empty line, which makes three lines.
    v.around = {{1, "2", "ACE", "1", "", 90000}, {11, "7", "ME", "3", "", 10}};
    auto lines = WorldBoardScene::boardLines(q, v);
    ASSERT_EQ(lines.size(), 3u);
    // Letters become capitals, the dash a space, the dot stays, and the cut after 12 characters
    // drops the rest.
    EXPECT_EQ(lines[0], "   1 ACE OF.SPADE       90000") << "names as the font draws them, at most 12";
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "  11 ME                    10");
}

}  // namespace
}  // namespace screens_test
