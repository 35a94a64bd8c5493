// The store facing damaged, foreign and unwritable files: whatever the file
// held, the store opens on a sound file (moving the bad one aside and carrying
// over what still reads), or says it cannot write and keeps the values until
// a later save can.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "TempDir.h"
#include "host/common/SqliteStore.h"

namespace fs = std::filesystem;
using host::SqliteStore;

namespace {

// Binary mode keeps the bytes exactly as they lie on disk. A file that cannot be opened reads as
// an empty string, so a later search in it finds nothing and a line count gives 0.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before the caller opens a store on it.
void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The records a real save writes, with a long text so the file spans pages.
void writeRecords(const std::string& dir) {
    // The store is a local and closes when the function returns, so callers may change or copy the
    // file at once.
    SqliteStore s(dir);
    s.beginSave();
    s.setInt("version", 3);
    // Gives 5000, 4900, 4800, 4700 and 4600; the tests below look for these exact numbers.
    for (int i = 0; i < 5; ++i) s.setInt("hiscore" + std::to_string(i), 5000 - i * 100);
    s.setInt("maxCombo", 41);
    s.setInt("rescuedCount", 12);
    for (int i = 0; i < 8; ++i) s.setInt("beatEnemies" + std::to_string(i), 100 + i);
    std::string achievements;
    // Ten entries of 26 characters and fifty of 28 make a text of 1660 characters.
    for (int i = 0; i < 60; ++i)
        achievements += "AC_Entry_" + std::to_string(i) + ":AC_Entry_" + std::to_string(i) + "/100,";
    s.setString("achievements", achievements);
    s.commitSave();
}

// SQLite's own full check of the file as it lies on disk.
std::string integrity(const std::string& path) {
    // Opened read-only, so the check cannot create a missing file: that comes back as "cannot
    // open". A sound file gives the single row "ok"; a file too damaged to query gives SQLite's
    // error text instead.
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        else
            result = sqlite3_errmsg(db);
        // The column text belongs to the statement, so it has to be copied into result before this
        // call. Finalizing a null statement does nothing, which covers a failed prepare.
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return result;
}

class StoreDamageTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test_support::makeTempDir("jv-damage");
        ASSERT_FALSE(dir.empty());
        path = dir + "/save.db";
    }
    void TearDown() override {
        // A test that stops early can leave the folder read-only, and then its contents could not
        // be deleted; the owner's rights are put back first.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
        fs::remove(errFile());
    }
    // Empties the folder between the cases of one test, so files set aside by one case are not
    // there for the next.
    void fresh() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // Runs f in a child process as a user without root's licence to write
    // anywhere; the child's stderr goes to errFile. Returns its exit status.
    int inChild(const std::function<int()>& f, bool unprivileged) {
        // Written out before the fork, so the child does not inherit buffered output that it could
        // write a second time.
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            // Redirected before the rights are dropped, because the unprivileged user might not be
            // allowed to create this file.
            std::freopen(errFile().c_str(), "w", stderr);
            // The group goes first: once the process has given up root it may no longer change its
            // group. Status 90 keeps a failed switch apart from the small numbers f returns. A run
            // that is not root already lacks the licence and skips this.
            if (unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
            int result = f();
            std::fflush(stderr);
            // Leaves without unwinding or exit handlers, so the child does not tear down the
            // fixture it shares with the parent. That also skips flushing, hence the explicit
            // flush of stderr.
            _exit(result);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // A child killed by a signal gives 100 plus the signal number, for example 109 for signal
        // 9, so a crash never looks like success.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
    }
    // Lies beside the folder and not in it, so it survives fresh() and does not count among the
    // store's files.
    std::string errFile() const { return dir + ".stderr"; }
    std::string dir, path;
};

TEST_F(StoreDamageTest, AByteChangedInsideAKeyMovesTheFileAsideAndKeepsTheRest) {
    writeRecords(dir);
    std::string bytes = readAll(path);
    // Finds the key's text in the raw page bytes. Only one letter is replaced, so the record keeps
    // its length and the page layout stays as it was.
    size_t at = bytes.find("maxCombo");
    ASSERT_NE(at, std::string::npos);
    bytes[at] = 'z';  // maxCombo -> zaxCombo: a key out of order, which only the full check sees
    writeAll(path, bytes);
    {
        SqliteStore s(dir);
        ASSERT_FALSE(s.movedAside().empty());
        EXPECT_TRUE(s.persistent());
        EXPECT_FALSE(s.unwritable());
        // Every other record came over; at most the damaged key is lost.
        EXPECT_EQ(s.getInt("version", 0), 3);
        EXPECT_EQ(s.getInt("hiscore0", 0), 5000);
        EXPECT_EQ(s.getInt("hiscore4", 0), 4600);
        EXPECT_EQ(s.getInt("rescuedCount", 0), 12);
        EXPECT_EQ(s.getInt("beatEnemies7", 0), 107);
        // AC_Entry_59 is the last entry of the long text, so finding it shows the text came over
        // to its end.
        EXPECT_NE(s.getString("achievements", "").find("AC_Entry_59"), std::string::npos);
        s.beginSave();
        s.setInt("maxCombo", 7);
        s.setInt("hiscore0", 6000);
        s.commitSave();
    }
    EXPECT_EQ(integrity(path), "ok");
    SqliteStore again(dir);
    EXPECT_TRUE(again.movedAside().empty());
    EXPECT_EQ(again.getInt("maxCombo", 0), 7);
    EXPECT_EQ(again.getInt("hiscore0", 0), 6000);
    // hiscore1 was not set again after the salvage, so reading 4900 here proves the salvage wrote
    // it to the new file and did not just hold it in memory.
    EXPECT_EQ(again.getInt("hiscore1", 0), 4900);
}

TEST_F(StoreDamageTest, NoTruncationOrFlippedByteLeavesTheStoreCorrupt) {
    writeRecords(dir);
    const std::string good = readAll(path);
    // Makes sure the cut to 4096 bytes really removes something.
    ASSERT_GT(good.size(), 4096u);
    struct Case {
        std::string name;
        std::string bytes;
    };
    std::vector<Case> cases;
    // Cuts to nothing, to one byte, to just the 100-byte SQLite header, to the first 4096 bytes,
    // to half, and to one byte short of whole.
    for (size_t n : {size_t(0), size_t(1), size_t(100), size_t(4096), good.size() / 2, good.size() - 1})
        cases.push_back({"cut to " + std::to_string(n), good.substr(0, n)});
    // 61 shares no factor with 4096, so the flips fall at other offsets in each 4096-byte stretch:
    // the first stretch is hit at 0, 61 and so on up to 4087, the next begins with 4148, which is
    // offset 52.
    for (size_t at = 0; at < good.size(); at += 61) {
        std::string b = good;
        // XOR with one set bit changes the byte whatever it held; 'm' (0x6D) would become 0x7D.
        b[at] = static_cast<char>(b[at] ^ 0x10);
        cases.push_back({"bit flipped at " + std::to_string(at), b});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        writeAll(path, c.bytes);
        {
            SqliteStore s(dir);
            ASSERT_TRUE(s.persistent());
            EXPECT_FALSE(s.unwritable());
            // Whatever was kept must be what was written.
            EXPECT_EQ(s.getInt("hiscore1", 4900), 4900);
            s.beginSave();
            s.setInt("after", 1);
            s.commitSave();
        }
        EXPECT_EQ(integrity(path), "ok");
        SqliteStore again(dir);
        // The first open must have left a sound file behind, so a second open finds nothing more
        // to move.
        EXPECT_TRUE(again.movedAside().empty());
        EXPECT_EQ(again.getInt("after", 0), 1);
    }
}

TEST_F(StoreDamageTest, AFileThatIsNotTheGamesStoreIsMovedAside) {
    // Builds a file with plain SQLite, bypassing the store, and closes it so that the store meets
    // a finished file.
    auto sql = [](const std::string& p, const char* statements) {
        sqlite3* db = nullptr;
        sqlite3_open(p.c_str(), &db);
        sqlite3_exec(db, statements, nullptr, nullptr, nullptr);
        sqlite3_close(db);
    };
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    // The first three are valid SQLite databases whose schema is not the store's, so a check of
    // the pages alone would accept them. The last two are not regular files; the link's target
    // folder does not exist, so a file could not be created through it either.
    const Case cases[] = {
        {"kv with other columns",
         [&](const std::string& p) { sql(p, "CREATE TABLE kv(k TEXT PRIMARY KEY, v, extra NOT NULL)"); }},
        {"a view named kv",
         [&](const std::string& p) { sql(p, "CREATE VIEW kv AS SELECT 'a' AS k, 1 AS v"); }},
        {"another table beside kv",
         [&](const std::string& p) {
             sql(p, "CREATE TABLE kv(k TEXT PRIMARY KEY NOT NULL, v) WITHOUT ROWID; CREATE TABLE other(x)");
         }},
        {"a link to nothing", [](const std::string& p) { fs::create_symlink(p + ".gone/save.db", p); }},
        {"a folder", [](const std::string& p) { fs::create_directories(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        c.make(path);
        {
            SqliteStore s(dir);
            EXPECT_FALSE(s.movedAside().empty());
            EXPECT_TRUE(s.persistent());
            EXPECT_FALSE(s.unwritable());
            // Set outside a save, so it has to reach the file by itself; the reopen below reads it
            // back.
            s.setInt("kept", 5);
        }
        SqliteStore again(dir);
        EXPECT_TRUE(again.movedAside().empty());
        EXPECT_EQ(again.getInt("kept", 0), 5);
    }
}

TEST_F(StoreDamageTest, AReadOnlyFileOrFolderIsSaidOnceAndTheValuesStayInMemory) {
    struct Case {
        const char* name;
        fs::perms dirPerms, filePerms;
    };
    // Each case leaves exactly one obstacle. The other permission is open to everybody because the
    // child may run as a different user than the owner. In the second case the file itself is
    // writable, but SQLite cannot create its journal beside it.
    const Case cases[] = {
        {"read-only file", fs::perms(0777), fs::perms(0444)},
        {"read-only folder", fs::perms(0555), fs::perms(0666)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        // The records are written while the folder still has its rights; the restrictions follow.
        writeRecords(dir);
        fs::permissions(path, c.filePerms);
        fs::permissions(dir, c.dirPerms);
        int status = inChild(
            [&] {
                SqliteStore s(dir);
                // Test assertions made in the child would not reach the parent, so each failed
                // check returns its own number and the parent sees it as the exit status.
                if (s.state() != host::StoreState::Unwritable) return 1;
                if (s.lastError().find("cannot save") == std::string::npos) return 4;
                if (s.getInt("hiscore0", 0) != 5000) return 2;  // what the file holds still reads
                // The three saves set 7000, 7001 and 7002. None can reach the file, so memory must
                // answer with the last one, and the repeated failures must not repeat the message.
                for (int save = 0; save < 3; ++save) {
                    s.beginSave();
                    s.setInt("hiscore0", 7000 + save);
                    s.commitSave();
                }
                if (s.getInt("hiscore0", 0) != 7002 || !s.unwritable()) return 3;
                return 0;
            },
            true);
        // Given back before the parent opens the store below and before the next case empties the
        // folder.
        fs::permissions(dir, fs::perms(0755));
        EXPECT_EQ(status, 0);
        std::string err = readAll(errFile());
        // One newline stands for one message over the open and all three failed saves.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("cannot save"), std::string::npos) << err;
        EXPECT_NE(err.find(path), std::string::npos) << err;
        EXPECT_EQ(SqliteStore(dir).getInt("hiscore0", 0), 5000);  // the file was never touched
    }
}

TEST_F(StoreDamageTest, AFullDiskFailsASaveAndTheNextSaveBringsEverything) {
    writeRecords(dir);
    int status = inChild(
        [&] {
            SqliteStore s(dir);
            if (s.unwritable()) return 1;
            // From here on no file may grow: the disk is full.
            std::signal(SIGXFSZ, SIG_IGN);
            // Only the soft limit drops to the file's present size; the hard limit stays
            // unlimited, so it can be raised again later. A write past the limit normally kills
            // the process with SIGXFSZ, but with the signal ignored the write just fails. The
            // limit binds root as well, so this child needs no change of user.
            rlimit full{static_cast<rlim_t>(fs::file_size(path)), RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &full);
            s.beginSave();
            s.setInt("hiscore0", 9000);
            // 20000 bytes need almost five pages of 4096, so the file has to grow. The changed
            // score alone might fit into the existing pages and not fail.
            s.setString("big", std::string(20000, 'b'));
            s.commitSave();
            if (!s.unwritable() || s.getInt("hiscore0", 0) != 9000) return 2;
            s.setInt("inGame_isInPlay", 0);  // a set outside a save waits too
            // Space again: the next save writes what memory holds.
            rlimit room{RLIM_INFINITY, RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &room);
            s.beginSave();
            // The only new value in this save. The parent also looks for hiscore0, big and
            // inGame_isInPlay, so the save must bring along what waited since the failed one.
            s.setInt("hiscore1", 8000);
            s.commitSave();
            return s.unwritable() ? 3 : 0;
        },
        false);
    EXPECT_EQ(status, 0);
    std::string err = readAll(errFile());
    // The failed save is reported once; the waiting set and the save that succeeds add no line.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(integrity(path), "ok");
    SqliteStore s(dir);
    EXPECT_EQ(s.getInt("hiscore0", 0), 9000);
    EXPECT_EQ(s.getInt("hiscore1", 0), 8000);
    EXPECT_EQ(s.getString("big", "").size(), 20000u);
    EXPECT_TRUE(s.hasKey("inGame_isInPlay"));
    EXPECT_EQ(s.getInt("rescuedCount", 0), 12);
}

TEST_F(StoreDamageTest, AFileCutShortGivesWhatItsWholePagesStillHold) {
    writeRecords(dir);
    {
        SqliteStore s(dir);  // a second long text: the file spans four pages, as a played store does
        s.setString("unreportedAchievements", std::string(1500, 'u'));
    }
    const std::string good = readAll(path);
    // Four pages of 4096 bytes. The exact size is pinned so that the cut at 9000 leaves two whole
    // pages (8192 bytes) and 808 bytes of the third.
    ASSERT_EQ(good.size(), 16384u);
    writeAll(path, good.substr(0, 9000));
    SqliteStore s(dir);
    ASSERT_FALSE(s.movedAside().empty());
    // The short records number 16: the version, five scores, maxCombo, rescuedCount and eight
    // beatEnemies. The two long texts may be lost.
    EXPECT_GE(s.salvaged(), 16u);
    // The short records live whole on the intact pages; what comes back is what was written.
    EXPECT_EQ(s.getInt("version", 0), 3);
    EXPECT_EQ(s.getInt("hiscore0", 0), 5000);
    EXPECT_EQ(s.getInt("hiscore4", 0), 4600);
    EXPECT_EQ(s.getInt("maxCombo", 0), 41);
    EXPECT_EQ(s.getInt("rescuedCount", 0), 12);
    EXPECT_EQ(s.getInt("beatEnemies7", 0), 107);
    // They were written with 1660 and 1500 characters, so a long text is either absent or comes
    // back longer than 1000, not as a short fragment.
    for (const char* longKey : {"achievements", "unreportedAchievements"})
        if (s.hasKey(longKey)) {
            EXPECT_GT(s.getString(longKey, "").size(), 1000u) << longKey;
        }
    EXPECT_EQ(integrity(path), "ok");
}

// Files another program or another time left beside the store: none of them
// is played into it, and each is set aside under a name that says so.
TEST_F(StoreDamageTest, NoFileBesideTheStoreIsPlayedIntoIt) {
    // Returns the connection still open, and the caller has to close it.
    auto sql = [](const std::string& p, const std::string& statements) {
        sqlite3* db = nullptr;
        sqlite3_open(p.c_str(), &db);
        sqlite3_exec(db, statements.c_str(), nullptr, nullptr, nullptr);
        return db;
    };
    // The WAL of a database in WAL mode, copied while its writer still holds it.
    auto walOf = [&](const std::string& db, const std::string& statements, const std::string& to) {
        // Automatic checkpoints are turned off so the changes stay in the WAL. The copy must come
        // before the close, since closing the last connection folds the WAL into the database and
        // deletes it.
        sqlite3* h = sql(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; " + statements);
        fs::copy_file(db + "-wal", to, fs::copy_options::overwrite_existing);
        // Dropping the last four characters removes "-wal", so the shared-memory file lands beside
        // the same database name.
        if (fs::exists(db + "-shm")) fs::copy_file(db + "-shm", to.substr(0, to.size() - 4) + "-shm",
                                                   fs::copy_options::overwrite_existing);
        sqlite3_close(h);
    };
    // Outside dir, so fresh() does not clear it; the cases that use it empty it themselves.
    const std::string other = dir + ".other";
    struct Case {
        const char* name;
        std::function<void()> plant;  // after the records are written
        std::vector<const char*> planted;
    };
    const Case cases[] = {
        {"another database's WAL",
         [&] {
             fs::remove_all(other);
             fs::create_directories(other);
             walOf(other + "/x.db", "CREATE TABLE notes(a, b); INSERT INTO notes VALUES(1, zeroblob(9000));",
                   path + "-wal");
         },
         {"-wal", "-shm"}},
        {"a WAL of a copy of the store itself",
         [&] {
             fs::remove_all(other);
             fs::create_directories(other);
             // A copy has the same pages as the store, so its WAL would fit. Played in, it would
             // turn hiscore0 into 1 and delete maxCombo, which the checks for 5000 and 41 below
             // would catch.
             fs::copy_file(path, other + "/save.db");
             walOf(other + "/save.db", "UPDATE kv SET v = 1 WHERE k = 'hiscore0'; DELETE FROM kv WHERE k = 'maxCombo';",
                   path + "-wal");
         },
         {"-wal", "-shm"}},
        {"a shared-memory file alone", [&] { writeAll(path + "-shm", std::string(32768, '\x7f')); }, {"-shm"}},
        {"the journal of a newer copy's unfinished save, beside the older copy restored",
         [&] {
             // The newer copy saved twice more, then was killed in a third save.
             fs::remove_all(other);
             fs::copy(dir, other);
             fs::remove(other + "/save.db.lock");
             ASSERT_EQ(inChild(
                           [&] {
                               {
                                   SqliteStore newer(other);
                                   for (int save = 0; save < 2; ++save) {
                                       newer.beginSave();
                                       // Ends at 8001, so the journal of the third save belongs to
                                       // a later state than the restored file, which still says
                                       // 5000.
                                       newer.setInt("hiscore0", 8000 + save);
                                       newer.commitSave();
                                   }
                               }
                               // Neither deleted nor committed: _exit runs no destructor, so
                               // nothing rolls the save back and its journal stays on disk.
                               auto* newer = new SqliteStore(other);
                               newer->beginSave();
                               for (int i = 0; i < 30000; ++i)
                                   newer->setString("n" + std::to_string(i), std::string(100, 'n'));
                               _exit(0);
                               // Not reached, but it gives the lambda the int result that inChild
                               // asks for.
                               return 0;
                           },
                           false),
                       0);
             // Without a journal left by the killed child this case would test nothing.
             ASSERT_TRUE(fs::exists(other + "/save.db-journal"));
             for (const char* f : {"/save.db-journal", "/save.db.saving"})
                 fs::copy_file(other + f, dir + f, fs::copy_options::overwrite_existing);
         },
         {"-journal"}},
        {"a journal with no unfinished save of this store",
         [&] { writeAll(path + "-journal", std::string(512, '\xd9') + std::string(4096, 'j')); },
         {"-journal"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        writeRecords(dir);
        // Planted after the records are written, because some cases start from a copy of the
        // finished store.
        c.plant();
        {
            SqliteStore s(dir);
            // The store's own file is sound and stays in place; only the files beside it are set
            // aside, and those are listed separately.
            EXPECT_TRUE(s.movedAside().empty());
            EXPECT_FALSE(s.unwritable());
            EXPECT_EQ(s.getInt("hiscore0", 0), 5000);
            EXPECT_EQ(s.getInt("maxCombo", 0), 41);
            // n1 exists only in the newer copy's unfinished save, so finding it would mean the
            // journal's state leaked in.
            EXPECT_FALSE(s.hasKey("n1"));
            EXPECT_EQ(s.foreignSetAside().size(), c.planted.size());
            for (const char* suffix : c.planted) EXPECT_FALSE(fs::exists(path + suffix)) << suffix;
            for (const std::string& aside : s.foreignSetAside()) EXPECT_NE(aside.find(".foreign-"), std::string::npos);
            s.beginSave();
            s.setInt("after", 1);
            s.commitSave();
        }
        EXPECT_EQ(integrity(path), "ok");
        SqliteStore again(dir);
        EXPECT_EQ(again.getInt("after", 0), 1);
        EXPECT_EQ(again.getInt("hiscore0", 0), 5000);
        // What was set aside under its new name must not be picked up again at the next open.
        EXPECT_TRUE(again.foreignSetAside().empty());
    }
    fs::remove_all(other);
}

}  // namespace
