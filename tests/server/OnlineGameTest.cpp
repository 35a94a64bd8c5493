// The game against a real jovarin-server on loopback, verifying with the real
// game: a bot's play is uploaded, verified and ranked, and the game's client
// reads it back (the board with her line, the play's world rank); a play made
// while the server was down arrives at the next launch; two installs on one
// server see each other's entries.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "ServerFixture.h"
#include "TempDir.h"
#include "host/MemoryStore.h"
#include "host/common/CurlHttp.h"
#include "host/common/SqliteStore.h"
#include "records/Online.h"
#include "screens/WorldRankLine.h"

namespace servertest {
namespace {

// A play that reaches the totals soon: the last stage on the hardest level
// (seeds 1 and 4 reach them within these frames, the house video watched to
// continue included).
const std::string kPlay = " --headless --autoplay --start-stage 49 --difficulty PHANTASM --frames 1600";

int game(const std::string& args) {
    const std::string cmd = std::string(JOVARIN_GAME_BINARY) + args + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class OnlineGame : public ::testing::Test {
protected:
    void SetUp() override {
        folder = test_support::makeTempDir("jovarin-online-game");
        ASSERT_FALSE(folder.empty());
        port = freePort();
        url = "http://127.0.0.1:" + std::to_string(port);
    }
    void TearDown() override {
        online::stop();
        host::install(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::unique_ptr<ServerProcess> startServer() {
        std::filesystem::create_directories(folder + "/db");
        return std::make_unique<ServerProcess>(
            std::vector<std::string>{"--port", std::to_string(port), "--data", folder + "/db", "--workers", "1",
                                     "--verifier-command", JOVARIN_GAME_BINARY, "--web", folder, "--rate-address",
                                     "0", "--verify-seconds", "240",
                                     // the sanitizer build reserves far more address space than a cap allows
                                     "--verify-memory-mb", "0"},
            port);
    }
    // The story board over all difficulties once it holds n entries.
    json storyBoard(size_t n) {
        Http http(port);
        json board;
        eventually(
            [&] {
                Reply r = http.get("/api/v1/boards/LB_Scores?mode=story&difficulty=all&limit=10");
                board = r.body;
                return r.status == 200 && board["entries"].size() >= n;
            },
            1200, 250);
        return board;
    }
    std::string folder, url;
    int port = 0;
};

TEST_F(OnlineGame, ABotsPlayIsUploadedVerifiedRankedAndReadBack) {
    auto server = startServer();
    ASSERT_EQ(game(kPlay + " --seed 1 --data " + folder + "/one --server " + url), 0);
    json board = storyBoard(1);
    ASSERT_EQ(board["entries"].size(), 1u) << board.dump();
    const json entry = board["entries"][0];
    EXPECT_EQ(entry["rank"], 1);
    EXPECT_GT(entry["value"].get<int64_t>(), 0);

    // The game's client, with the install's account, reads the same.
    host::SqliteStore saved(folder + "/one");
    ASSERT_FALSE(saved.getString("online.token", "").empty()) << "the account is kept in the saved data";
    EXPECT_EQ(saved.getString("online.queue", "x"), "") << "nothing is left to send";
    host::Host h;
    h.store = &saved;
    host::install(&h);
    host::CurlHttp http;
    Http api(port);
    const std::string link = api.get("/api/v1/runs/" + entry["run"].dump() + "/link").body["link"];
    ASSERT_FALSE(link.empty());
    online::start(url, &http, [&] { return link; });
    EXPECT_EQ(online::account().player, entry["player"].dump());
    auto pumpUntil = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 600 && !done(); ++i) {
            online::pump();
            http.drain(0.1);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return done();
    };
    online::BoardQuery q;
    ASSERT_TRUE(pumpUntil([&] { return online::board(q).state == online::BoardView::State::Ready; }));
    ASSERT_TRUE(online::board(q).mine.has_value());
    EXPECT_EQ(online::board(q).mine->rank, 1);
    EXPECT_EQ(online::board(q).mine->value, entry["value"].get<int64_t>());

    // The same play sent again names the run it made, now verified: the totals' line.
    online::playEnded();
    ASSERT_TRUE(pumpUntil([] { return online::lastRun().status == online::RunResult::Status::Verified; }));
    EXPECT_EQ(WorldRankLine::text("LB_Scores", online::playsEnded()), "WORLD RANK 1");
}

TEST_F(OnlineGame, APlayMadeWhileTheServerWasDownArrivesAtTheNextLaunch) {
    ASSERT_EQ(game(kPlay + " --seed 4 --data " + folder + "/one --server " + url), 0);
    {
        host::SqliteStore saved(folder + "/one");
        EXPECT_NE(saved.getString("online.queue", ""), "") << "the play waits in the saved data";
    }
    // The next launch, once without the server on a copy of the records, then
    // delivering the queue: the game's states are the same.
    std::filesystem::copy(folder + "/one", folder + "/copy", std::filesystem::copy_options::recursive);
    const std::string next = " --headless --frames 150 --state-every 10 --state-json ";
    ASSERT_EQ(game(next + folder + "/alone.json --data " + folder + "/copy"), 0);
    auto server = startServer();
    ASSERT_EQ(game(next + folder + "/online.json --data " + folder + "/one --server " + url), 0);
    json board = storyBoard(1);
    ASSERT_EQ(board["entries"].size(), 1u) << "the queued play was delivered and verified";
    auto gameOnly = [](const std::string& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return std::regex_replace(text.str(), std::regex(",\"online_texts\":\\[[^\\]]*\\]"), "");
    };
    const std::string alone = gameOnly(folder + "/alone.json");
    EXPECT_GT(alone.size(), 1000u);
    EXPECT_EQ(gameOnly(folder + "/online.json"), alone) << "delivering the queue changed the game";
}

TEST_F(OnlineGame, TwoInstallsOnOneServerSeeEachOthersEntries) {
    auto server = startServer();
    ASSERT_EQ(game(kPlay + " --seed 1 --data " + folder + "/one --server " + url), 0);
    ASSERT_EQ(game(kPlay + " --seed 4 --data " + folder + "/two --server " + url), 0);
    json board = storyBoard(2);
    ASSERT_EQ(board["entries"].size(), 2u) << board.dump();
    EXPECT_NE(board["entries"][0]["player"], board["entries"][1]["player"]);

    host::SqliteStore two(folder + "/two");
    host::Host h;
    h.store = &two;
    host::install(&h);
    host::CurlHttp http;
    online::start(url, &http, [] { return std::string(); });
    online::BoardQuery q;
    for (int i = 0; i < 600 && online::board(q).state != online::BoardView::State::Ready; ++i) {
        online::pump();
        http.drain(0.1);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const auto& v = online::board(q);
    ASSERT_EQ(v.top.size(), 2u);
    int others = 0;
    for (const auto& e : v.top) others += e.player != online::account().player;
    EXPECT_EQ(others, 1) << "the other install's entry is on her board";
}

}  // namespace
}  // namespace servertest
