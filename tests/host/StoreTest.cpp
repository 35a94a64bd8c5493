/*
 * Checks a key-value store kept in an SQLite file, mostly by writing through one instance and
 * reading through another on the same folder, so that a value counts only once it is in the file.
 * The fixture supplies a temporary folder and a log, whose lines show whether the store stayed
 * silent or reported a problem. Saves are ended in three ways, by commit, by destroying the store
 * and by killing the process, and only the commit may change what a later open reads. The last
 * test needs no file: it puts a wrapper around an in-memory store and watches its dirty flag.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "TempDir.h"
#include "host/MemoryStore.h"
#include "host/common/SqliteStore.h"
#include "host/web/FlushingStore.h"

namespace fs = std::filesystem;
using host::SqliteStore;

namespace {

using Log = test_support::LogSystem;

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test_support::makeTempDir("jv-store");
        ASSERT_FALSE(dir.empty());
    }
    // Runs after the test body has ended, so the stores declared there are already closed.
    void TearDown() override { fs::remove_all(dir); }
    std::string dir;
    Log log;
};

TEST_F(StoreTest, ValuesKeepTheirTypeAcrossReopen) {
    // The zero byte is added as a char, because inside the literal it would end the text early.
    // Together with the accented and Japanese characters it shows that strings are kept by length
    // and byte for byte.
    const std::string text = std::string("caf\xC3\xA9 \xE3\x81\x82,:/") + '\0' + "tail";
    {
        SqliteStore s(dir, &log);
        ASSERT_TRUE(s.persistent());
        // The smallest int, written as a subtraction because 2147483648 does not fit an int before
        // the minus is applied.
        s.setInt("int", -2147483647 - 1);
        // 0.1 has no exact binary form, so the exact comparison after the reopen would expose any
        // rounding on the way.
        s.setFloat("float", 0.1f);
        s.setString("text", text);
        s.setString("empty", "");
        s.setInt("gone", 5);
        s.deleteKey("gone");
    }
    SqliteStore s(dir, &log);
    // The defaults here differ from the stored values, so a lost record cannot pass for a kept
    // one.
    EXPECT_EQ(s.getInt("int", 7), -2147483647 - 1);
    EXPECT_EQ(s.getFloat("float", 0), 0.1f);
    EXPECT_EQ(s.getString("text", "?"), text);
    EXPECT_TRUE(s.hasKey("empty"));
    EXPECT_EQ(s.getString("empty", "?"), "");
    EXPECT_FALSE(s.hasKey("gone"));
    // Missing keys and keys of another type give the default.
    EXPECT_EQ(s.getInt("missing", 42), 42);
    EXPECT_EQ(s.getInt("text", 3), 3);
    EXPECT_EQ(s.getInt("float", 3), 3);
    EXPECT_EQ(s.getFloat("int", 1.5f), 1.5f);
    EXPECT_EQ(s.getString("int", "def"), "def");
    s.deleteAll();
    SqliteStore again(dir, &log);
    EXPECT_FALSE(again.hasKey("int"));
    // Missing keys and keys of another type are ordinary answers and leave no line in the log.
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(StoreTest, SetsLandAtOnceAndASaveOnlyAtCommit) {
    SqliteStore writer(dir, &log);
    writer.setInt("now", 1);
    // The temporary store opens its own connection and closes it again at the end of the
    // statement.
    EXPECT_EQ(SqliteStore(dir).getInt("now", 0), 1);  // another connection sees it while the writer lives

    writer.beginSave();
    writer.setInt("now", 2);
    writer.setString("record", "x");
    EXPECT_EQ(writer.getInt("now", 0), 2);  // the writer reads its own save
    {
        SqliteStore reader(dir);
        // Until the commit a second connection still gets the last landed value, 1, and the new
        // key does not exist for it.
        EXPECT_EQ(reader.getInt("now", 0), 1);
        EXPECT_FALSE(reader.hasKey("record"));
    }
    writer.commitSave();
    SqliteStore reader(dir);
    EXPECT_EQ(reader.getInt("now", 0), 2);
    EXPECT_EQ(reader.getString("record", ""), "x");
}

TEST_F(StoreTest, AnAbandonedSaveLeavesTheOldValues) {
    {
        SqliteStore s(dir);
        s.beginSave();
        s.setInt("hiscore0", 100);
        s.setString("achievements", "AC_A:AC_A/100");
        s.commitSave();
        // The second save overwrites a number, empties a text and adds a key, so the checks below
        // cover each kind of change being undone.
        s.beginSave();
        s.setInt("hiscore0", 999);
        s.setString("achievements", "");
        s.setInt("new", 1);
    }  // destroyed before the commit
    SqliteStore s(dir);
    EXPECT_EQ(s.getInt("hiscore0", 0), 100);
    EXPECT_EQ(s.getString("achievements", ""), "AC_A:AC_A/100");
    EXPECT_FALSE(s.hasKey("new"));
}

TEST_F(StoreTest, AProcessKilledMidSaveLeavesTheOldValues) {
    {
        SqliteStore s(dir);
        s.setInt("version", 3);
        s.setString("k0", "old");
    }
    // The store above is closed before the fork, because an SQLite connection must not be carried
    // into a child process.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Enough data that SQLite spills the save into the file itself; then
        // die without unwinding, as a crash or a kill would.
        auto* s = new SqliteStore(dir);
        s->beginSave();
        s->setInt("version", 4);
        // About 3 MB of values. k0 replaces an existing record and the others are new, so after
        // recovery k0 must read "old" again and k1 must be absent.
        for (int i = 0; i < 30000; ++i) s->setString("k" + std::to_string(i), std::string(100, 'n'));
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_TRUE(fs::exists(dir + "/save.db-journal"));  // the save reached the file: recovery has work to do
    SqliteStore s(dir, &log);
    EXPECT_TRUE(s.persistent());
    // Rolling back an interrupted save is normal recovery, so the file stays where it is and is
    // not treated as damaged.
    EXPECT_TRUE(s.movedAside().empty());
    EXPECT_EQ(s.getInt("version", 0), 3);
    EXPECT_EQ(s.getString("k0", ""), "old");
    EXPECT_FALSE(s.hasKey("k1"));
}

TEST_F(StoreTest, ADamagedFileIsMovedAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* name;
        void (*damage)(const std::string& path);
    };
    const Case cases[] = {
        {"not a database", [](const std::string& path) { std::ofstream(path) << std::string(5000, 'x'); }},
        {"pages overwritten",
         [](const std::string& path) {
             {
                 SqliteStore s(fs::path(path).parent_path().string());
                 s.beginSave();
                 for (int i = 0; i < 500; ++i) s.setString("key" + std::to_string(i), std::string(50, 'v'));
                 s.commitSave();
             }
             // Opened for reading and writing, because opening for writing alone would empty the
             // file first.
             std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
             // The intact 100-byte header still looks like SQLite, so the damage shows only when
             // pages are read. The junk covers bytes 100 to 20099; the 500 values alone take
             // 25000, so it stays inside the file.
             f.seekp(100);  // past the header: the schema page and beyond
             std::string junk(20000, '\xA5');
             f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::string path = dir + "/save.db";
        c.damage(path);
        // A new log for each case, so that exactly one line can be expected.
        Log lg;
        {
            SqliteStore s(dir, &lg);
            EXPECT_TRUE(s.persistent());
            ASSERT_FALSE(s.movedAside().empty());
            EXPECT_TRUE(fs::exists(s.movedAside()));
            EXPECT_NE(s.movedAside().find("save.db.corrupt-"), std::string::npos);
            EXPECT_FALSE(s.hasKey("key0"));
            ASSERT_EQ(lg.lines.size(), 1u);
            EXPECT_NE(lg.lines[0].find("moved aside"), std::string::npos);
            s.setInt("fresh", 1);
        }
        SqliteStore s(dir, &lg);
        EXPECT_EQ(s.getInt("fresh", 0), 1);
        EXPECT_TRUE(s.movedAside().empty());
    }
}

TEST_F(StoreTest, WithoutAUsableFolderValuesLiveInMemory) {
    // A regular file as the parent makes creating the folder impossible even for root, which
    // missing permissions would not.
    std::string blocker = dir + "/file";
    std::ofstream(blocker) << "a file where the folder should be";
    SqliteStore s(blocker + "/sub", &log);
    EXPECT_FALSE(s.persistent());
    s.beginSave();
    s.setInt("a", 1);
    s.commitSave();
    s.setString("b", "x");
    EXPECT_EQ(s.getInt("a", 0), 1);
    EXPECT_EQ(s.getString("b", ""), "x");
    // The one line comes from the failed open; the sets and the save in memory add none.
    EXPECT_EQ(log.lines.size(), 1u);
}

// The browser's wrapper answers for the store it wraps, down to whether the
// values can be kept ("CANNOT SAVE RECORDS" on the title), and notes a write
// that landed: any set outside a save, a save once committed.
TEST(FlushingStore, AnswersForTheWrappedStoreAndNotesLandedWrites) {
    // Values are really kept by MemoryStore; only the state and the error text are set by hand, so
    // each failure can be staged without a broken disk.
    struct Jammed : host::MemoryStore {
        host::StoreState state() const override { return now; }
        std::string lastError() const override { return error; }
        host::StoreState now = host::StoreState::Ok;
        std::string error;
    };
    auto inner = std::make_unique<Jammed>();
    // Taken before the store is moved into the wrapper, which then owns it; the pointer is good
    // for as long as s lives.
    Jammed* jam = inner.get();
    host::FlushingStore s(std::move(inner));
    EXPECT_FALSE(s.unwritable());
    for (auto state : {host::StoreState::Unwritable, host::StoreState::ReadOnly}) {
        jam->now = state;
        jam->error = "disk full";
        EXPECT_EQ(s.state(), state);
        EXPECT_TRUE(s.unwritable());
        EXPECT_EQ(s.lastError(), "disk full");
    }

    s.setInt("i", 3);
    EXPECT_TRUE(s.dirty);
    // Cleared by hand, so the next check sees only what the following calls do.
    s.dirty = false;
    s.beginSave();
    s.setFloat("f", 0.5f);
    s.setString("t", "x");
    EXPECT_FALSE(s.dirty) << "not before the save commits";
    s.commitSave();
    EXPECT_TRUE(s.dirty);
    // Read from the inner store, which shows the wrapper passed the value on.
    EXPECT_EQ(jam->getInt("i", 0), 3);
    EXPECT_TRUE(s.hasKey("f"));
    EXPECT_FLOAT_EQ(s.getFloat("f", 0), 0.5f);
    EXPECT_EQ(s.getString("t", ""), "x");
    EXPECT_EQ(s.getInt("i", 0), 3);
    // The plus turns each lambda into a plain function pointer, giving both the one type the list
    // needs. Both deletions run outside a save, so each must set the flag at once.
    for (auto change : {+[](host::KeyValueStore& k) { k.deleteKey("i"); },
                        +[](host::KeyValueStore& k) { k.deleteAll(); }}) {
        s.dirty = false;
        change(s);
        EXPECT_TRUE(s.dirty);
    }
    EXPECT_FALSE(jam->hasKey("i"));
    EXPECT_FALSE(jam->hasKey("t"));
}

}  // namespace
