// The store under whole runs of the game: a kill at any write of a salvage
// loses no record, and a second game on the same store never overwrites the
// first one's records.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "host/common/SqliteStore.h"

namespace fs = std::filesystem;

namespace {

using Rows = std::map<std::string, std::string>;

// Every row of a store file, each value with its type.
Rows rowsOf(const std::string& path) {
    Rows rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT k, typeof(v) || ':' || CAST(v AS TEXT) FROM kv", -1, &st, nullptr) ==
            SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                rows[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
                    reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return rows;
}

// The exit status of a shell command; 128 + N for a death by signal N.
int shell(const std::string& cmd) {
    int status = std::system(cmd.c_str());
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string game(const std::string& args, const std::string& err = "/dev/null") {
    return std::string(JOVARIN_BINARY) + " --headless " + args + " > /dev/null 2> " + err;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void copyFolder(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive);
}

class StoreRuns : public ::testing::Test {
protected:
    void SetUp() override {
        base = fs::path(::testing::TempDir()) /
               (std::string("jv_store_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base);
        fs::create_directories(base);
        // A played store.
        ASSERT_EQ(shell(game("--autoplay --seed 5 --frames 1500 --data " + (base / "played").string())), 0);
        played = rowsOf((base / "played/save.db").string());
        ASSERT_GT(played.size(), 20u);
    }
    void TearDown() override { fs::remove_all(base); }
    fs::path base;
    Rows played;
};

// A start on a store that must be salvaged, and one on a sound store (whose
// saves mark each write so the journal of a killed one is played back).
TEST_F(StoreRuns, AKillAtAnyWriteOfASalvageOrASaveLosesNoRecord) {
    if (shell("strace -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
    const fs::path damaged = base / "damaged", work = base / "work";
    // Another program's table in the file: the next start salvages it.
    copyFolder(base / "played", damaged);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((damaged / "save.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE intruder(x)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    // After a salvage and one frame, each record is as it was or as the
    // clean run made it; after several saves, any save's state may stand,
    // but no record goes backwards.
    struct Case {
        const char* name;
        fs::path fixture;
        const char* run;
        bool exact;
    } cases[] = {
        {"salvage", damaged, "--frames 1", true},
        {"saves", base / "played", "--autoplay --seed 2 --frames 1200", false},
    };
    const std::regex record("^(hiscore|maxCombo|rescuedCount|beatEnemies|survivaledScenes|gameOverCount).*");
    auto number = [](const std::string& v) { return std::stoll(v.substr(v.find(':') + 1)); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // What the records are after a run that nothing interrupts.
        copyFolder(c.fixture, work);
        ASSERT_EQ(shell(game(std::string(c.run) + " --data " + work.string())), 0);
        const Rows clean = rowsOf((work / "save.db").string());
        for (const auto& [key, value] : played) ASSERT_TRUE(clean.count(key)) << key;
        int kills = 0;
        for (const char* call : {"pwrite64", "fdatasync", "fsync", "unlink", "rename", "link"}) {
            for (int n = 1; n < 300; ++n) {
                SCOPED_TRACE(std::string("killed at ") + call + " " + std::to_string(n));
                copyFolder(c.fixture, work);
                const std::string strace =
                    std::string("ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o /dev/null -e trace=") + call +
                    " -e inject=" + call + ":signal=SIGKILL:when=" + std::to_string(n) + " ";
                const int code = shell(strace + game(std::string(c.run) + " --data " + work.string()));
                const bool killed = code == 128 + SIGKILL || code == SIGKILL;
                ASSERT_TRUE(killed || code == 0) << code;
                { host::SqliteStore next(work.string()); }  // the next start
                const Rows now = rowsOf((work / "save.db").string());
                for (const auto& [key, value] : played) {
                    auto it = now.find(key);
                    ASSERT_NE(it, now.end()) << key << " lost";
                    if (c.exact) {
                        EXPECT_TRUE(it->second == value || it->second == clean.at(key)) << key << " = " << it->second;
                    } else if (std::regex_match(key, record) && value.rfind("integer:", 0) == 0) {
                        EXPECT_GE(number(it->second), number(value)) << key << " went back";
                    }
                }
                if (!killed) break;
                ++kills;
            }
        }
        EXPECT_GT(kills, 30);
    }
}

TEST_F(StoreRuns, ASecondGameOnTheStoreSaysSoAndNeverOverwritesTheFirstOnesRecords) {
    const std::string dir = (base / "played").string(), err = (base / "err").string();
    {
        host::SqliteStore first(dir);  // the first game, still playing
        // The second plays a whole run that would raise the records.
        ASSERT_EQ(shell(game("--autoplay --seed 9 --frames 3000 --data " + dir, err)), 0);
        const std::string said = slurp(err);
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("another game is using the records in " + dir), std::string::npos) << said;
        EXPECT_EQ(rowsOf(dir + "/save.db"), played);
        first.beginSave();
        first.setInt("maxCombo", 999);
        first.commitSave();
    }
    EXPECT_EQ(rowsOf(dir + "/save.db").at("maxCombo"), "integer:999");
    // With the first game gone the store is the next one's again.
    ASSERT_EQ(shell(game("--frames 2 --data " + dir, err)), 0);
    EXPECT_EQ(slurp(err), "");
}

}  // namespace
