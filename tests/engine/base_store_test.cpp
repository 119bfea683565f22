#include <dirent.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <thread>

#include "engine/base/clock.h"
#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/base/user_default.h"

using engine::UserDefault;

namespace {

// A file that cannot be opened reads as an empty string, so a match with non-empty content also
// proves that the file exists.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Gives -1 when the file is missing, which keeps that case apart from an empty file, whose size is
// 0.
off_t fileSize(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// Each test gets its own writable directory and a store opened there.
class StoreTest : public ::testing::Test {
protected:
    // Sets only the paths. The store itself opens at the first ud(), so a test can put a damaged
    // or blocked file in place before that.
    void SetUp() override {
        UserDefault::destroyInstance();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name keep parallel runs apart. The trailing slash matters,
        // because file names are appended to dir_ by plain concatenation.
        dir_ = std::string(TEST_BINARY_DIR) +
               engine::format("/store-%d-%s/", static_cast<int>(getpid()), info->name());
        std::system(("rm -rf '" + dir_ + "'").c_str());
        engine::FileUtils::getInstance()->setWritablePath(dir_);
        file_ = dir_ + "UserDefault.sqlite";
    }
    // The store is closed before its directory is deleted. The clock is reset because a time fixed
    // by one test would otherwise carry over into the next.
    void TearDown() override {
        UserDefault::destroyInstance();
        engine::Clock::useSystem();
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    static UserDefault* ud() { return UserDefault::getInstance(); }
    // Closes without flushing, so what the new instance returns comes from the file and not from
    // memory. Callers must go on with the returned pointer, not one they held before.
    static UserDefault* reopen() {
        UserDefault::destroyInstance();
        return UserDefault::getInstance();
    }
    // Runs SQL on the store file through a connection of the test's own.
    void sql(const std::string& statement) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
        // Stays null when the statement succeeds, and sqlite3_free accepts null, so both outcomes
        // share the cleanup below.
        char* err = nullptr;
        EXPECT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close(db);
    }
    // Returns the first column of the result rows, copied by byte count so that embedded zero
    // bytes survive. A query that does not prepare gives an empty list. Being a separate
    // connection, it sees committed data only.
    std::vector<std::string> column(const std::string& query) {
        std::vector<std::string> out;
        sqlite3* db = nullptr;
        sqlite3_open(file_.c_str(), &db);
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, query.c_str(), -1, &s, nullptr) == SQLITE_OK)
            while (sqlite3_step(s) == SQLITE_ROW)
                out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_blob(s, 0)),
                                 static_cast<size_t>(sqlite3_column_bytes(s, 0)));
        sqlite3_finalize(s);
        sqlite3_close(db);
        return out;
    }

    // The names in the store's directory that hold ".corrupt-".
    std::vector<std::string> movedAside() const {
        std::vector<std::string> out;
        if (DIR* d = opendir(dir_.c_str())) {
            while (dirent* e = readdir(d)) {
                if (std::string(e->d_name).find(".corrupt-") != std::string::npos) out.push_back(e->d_name);
            }
            closedir(d);
        }
        return out;
    }

    // Runs `body` in a child process (its own limits and signal handlers).
    // With `unprivileged`, a root child first becomes an ordinary user, for
    // whom a mode bit really stops a write, and owns the store's directory.
    void inChild(bool unprivileged, const std::function<void()>& body) {
        // An SQLite connection must not be carried across a fork, so the store is closed first and
        // the child opens its own.
        UserDefault::destroyInstance();
        // Under /tmp, which any user can reach (the build tree may not be).
        char tmpl[] = "/tmp/store-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        // From here on dir_ and file_ name the temporary directory, and TearDown in the parent
        // will remove that one. The directory from SetUp therefore has to go now.
        std::system(("rm -rf '" + dir_ + "'").c_str());
        dir_ = std::string(tmpl) + "/";
        file_ = dir_ + "UserDefault.sqlite";
        engine::FileUtils::getInstance()->setWritablePath(dir_);
        const uid_t nobody = 65534;
        // Only root needs to change user: mode bits already stop an ordinary user's writes, so
        // such a run goes ahead as it is.
        const bool drop = unprivileged && geteuid() == 0;
        if (drop) {
            // Done while still root, since the child can no longer give files away once it has
            // changed user.
            ASSERT_EQ(chown(dir_.c_str(), nobody, nobody), 0);
        }
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The order matters: setuid gives up the right to change groups, so it comes last.
            // Exit code 77 tells the parent that the change failed, and the parent turns it into a
            // skip.
            if (drop && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(77);
            body();
            // _exit runs no destructors, so the store is closed by hand.
            UserDefault::destroyInstance();
            // The parent's test framework cannot see failures recorded in the child's memory, so
            // they are reduced to exit code 1. _exit also keeps the child from returning into the
            // remaining tests.
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
        if (WEXITSTATUS(status) == 77)
            GTEST_SKIP() << "cannot leave root here, and root writes read-only files";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "see the child's failures above";
    }

    // Saves a game, closes the store cleanly and leaves it to `block`, then
    // checks that the values are read, that 20 flushes of a change log one
    // line, and that once `unblock` has run the next flush writes it.
    void savedGameSurvives(const std::function<void()>& block, const std::function<void()>& unblock) {
        ud()->setStringForKey("current_count", "123456");
        ud()->setIntegerForKey("class01_count", 7);
        ud()->setBoolForKey("tutorial_end", true);
        ud()->flush();
        // Closing before `block` runs means the obstacle is met when the store opens, not in the
        // middle of a session.
        UserDefault::destroyInstance();
        block();

        // Capturing starts after the clean session, so the first line counted below is the one
        // about the blocked open.
        engine::LogCapture capture;
        UserDefault* s = ud();
        EXPECT_EQ(s->getStringForKey("current_count"), "123456") << "the saved game is kept";
        EXPECT_EQ(s->getIntegerForKey("class01_count"), 7);
        EXPECT_TRUE(s->getBoolForKey("tutorial_end"));
        EXPECT_EQ(s->path(), file_);
        EXPECT_TRUE(movedAside().empty()) << "a readable save is never moved aside";
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_TRUE(capture.contains("trying again")) << capture.lines()[0];

        s->setStringForKey("current_count", "123457");
        s->setIntegerForKey("class02_count", 1);
        // These flushes run while the file is still blocked. The line logged at open stands for
        // the whole outage, so the count stays at 1 after 20 more attempts.
        for (int i = 0; i < 20; ++i) s->flush();
        EXPECT_EQ(capture.lines().size(), 1u) << "one line for the failure, not one per flush";
        EXPECT_EQ(s->getStringForKey("current_count"), "123457");

        unblock();
        // No value is set between the failed flushes and this one, so what it writes are changes
        // that stayed pending. It logs the second line, and the flush after it must add none.
        s->flush();
        ASSERT_EQ(capture.lines().size(), 2u);
        EXPECT_TRUE(capture.contains("written again")) << capture.lines()[1];
        s->flush();
        EXPECT_EQ(capture.lines().size(), 2u);

        // Reading through a new instance proves the values reached the file. class01_count was not
        // touched during the outage and must have come through beside the new ones.
        s = reopen();
        EXPECT_EQ(s->getStringForKey("current_count"), "123457") << "the change kept in memory was written";
        EXPECT_EQ(s->getIntegerForKey("class02_count"), 1);
        EXPECT_EQ(s->getIntegerForKey("class01_count"), 7);
        EXPECT_TRUE(s->getBoolForKey("tutorial_end"));
        EXPECT_TRUE(movedAside().empty());
    }

    std::string dir_;
    std::string file_;
};

TEST_F(StoreTest, OpensInTheWritableDirectoryAndReadsDefaults) {
    EXPECT_EQ(ud()->path(), file_);
    // Opening alone creates the file, before any flush; -1 here would mean that it is missing.
    EXPECT_EQ(fileSize(file_) >= 0, true);
    EXPECT_FALSE(ud()->getBoolForKey("tutorial_end"));
    EXPECT_TRUE(ud()->getBoolForKey("sim_bgm_enable", true));
    EXPECT_EQ(ud()->getIntegerForKey("class01_level", 1), 1);
    EXPECT_EQ(ud()->getStringForKey("current_count", "0"), "0");
    EXPECT_EQ(ud()->getStringForKey("current_count"), "");
    EXPECT_FALSE(ud()->hasKey("current_count")) << "a read with a default does not store it";
}

TEST_F(StoreTest, FlushedValuesPersistAcrossReopen) {
    ud()->setBoolForKey("tutorial_end", true);
    ud()->setIntegerForKey("reincarnation", -3);
    ud()->setIntegerForKey("game_start_time", std::numeric_limits<int>::max());
    // Text that looks like a number must keep its trailing zeros; stored as a number it would come
    // back as 1234.5.
    ud()->setStringForKey("fecundity", "1234.500000");
    ud()->flush();

    UserDefault* s = reopen();
    EXPECT_TRUE(s->getBoolForKey("tutorial_end"));
    EXPECT_EQ(s->getIntegerForKey("reincarnation"), -3);
    EXPECT_EQ(s->getIntegerForKey("game_start_time"), std::numeric_limits<int>::max());
    EXPECT_EQ(s->getStringForKey("fecundity"), "1234.500000");
    UserDefault::Kind kind;
    ASSERT_TRUE(s->getKind("tutorial_end", &kind));
    EXPECT_EQ(kind, UserDefault::Kind::Bool) << "the kind is stored with the value";
    ASSERT_TRUE(s->getKind("fecundity", &kind));
    EXPECT_EQ(kind, UserDefault::Kind::Text);
}

TEST_F(StoreTest, OnlyFlushedValuesPersist) {
    ud()->setIntegerForKey("raid_count", 1);
    ud()->flush();
    // Three kinds of change follow without a flush: an overwrite, a new key and a delete. After
    // the reopen raid_count must be 1 again and raid_now must be absent.
    ud()->setIntegerForKey("raid_count", 2);
    ud()->setBoolForKey("raid_now", true);
    ud()->deleteValueForKey("raid_count");
    EXPECT_FALSE(ud()->hasKey("raid_count"));

    UserDefault* s = reopen();  // closes without a flush, like a crash
    EXPECT_EQ(s->getIntegerForKey("raid_count"), 1);
    EXPECT_FALSE(s->hasKey("raid_now"));

    s->deleteValueForKey("raid_count");
    s->flush();
    EXPECT_FALSE(reopen()->hasKey("raid_count")) << "a flushed delete persists";
}

TEST_F(StoreTest, AnyTextKeyAndValueRoundTrips) {
    // Keys with quotes, SQL fragments, parameter marks and printf codes must be treated as plain
    // data. The explicit length 10 counts the zero byte (3 + 1 + 6); without it that key would end
    // at "nul".
    const std::vector<std::string> keys = {
        "class01_count",
        "25",
        "0",
        "kakin-IAP-category_id-point",
        "raid_datetime_01",
        "it's",
        "\"quoted\"",
        "'); DROP TABLE kv; --",
        "?1",
        "%s%d%n",
        "key with spaces",
        "日本語のキー",
        std::string("nul\0inside", 10),
        "",
    };
    int i = 0;
    for (const auto& k : keys) {
        ud()->setStringForKey(k, k + "'\"; --" + std::to_string(i));
        ud()->setIntegerForKey(k + "#int", i);
        ++i;
    }
    ud()->flush();

    UserDefault* s = reopen();
    i = 0;
    for (const auto& k : keys) {
        SCOPED_TRACE(k);
        EXPECT_EQ(s->getStringForKey(k), k + "'\"; --" + std::to_string(i));
        // The default -1 tells a missing key from the first one, whose stored number is 0.
        EXPECT_EQ(s->getIntegerForKey(k + "#int", -1), i);
        ++i;
    }
    const std::vector<std::string> stored = s->keys();
    // Each of the 14 keys also has its "#int" twin, so 28 are expected. Fewer would mean that two
    // keys were merged, for instance by cutting one at its zero byte.
    EXPECT_EQ(stored.size(), keys.size() * 2);
    EXPECT_TRUE(std::is_sorted(stored.begin(), stored.end()));
}

TEST_F(StoreTest, GettersOfAnotherKindConvert) {
    ud()->setStringForKey("amount", "1234.500000");
    ud()->setStringForKey("huge", "99999999999");
    ud()->setStringForKey("words", "abc");
    ud()->setStringForKey("empty", "");
    ud()->setStringForKey("zero", "0");
    ud()->setStringForKey("yes", "true");
    ud()->setIntegerForKey("two", 2);
    ud()->setBoolForKey("on", true);
    ud()->setBoolForKey("off", false);

    // Text turns into an int by its leading digits, so "1234.500000" gives 1234, a number too
    // large stops at the int maximum and "abc" gives 0. As a bool, "true" and non-zero numbers
    // count as true. A stored bool reads as "true" or "false" in text but as 1 or 0 in an int,
    // while the text "true" reads as 0.
    struct {
        const char* key;
        int asInt;
        bool asBool;
        const char* asText;
    } cases[] = {
        {"amount", 1234, true, "1234.500000"},
        {"huge", std::numeric_limits<int>::max(), true, "99999999999"},
        {"words", 0, false, "abc"},
        {"empty", 0, false, ""},
        {"zero", 0, false, "0"},
        {"yes", 0, true, "true"},
        {"two", 2, true, "2"},
        {"on", 1, true, "true"},
        {"off", 0, false, "false"},
    };
    // The first pass reads values just set in memory, the second reads them after they were loaded
    // from the file.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.key);
            // The defaults differ from the expected results on purpose, so a getter that fell back
            // to its default instead of converting would fail here.
            EXPECT_EQ(ud()->getIntegerForKey(c.key, -9), c.asInt);
            EXPECT_EQ(ud()->getBoolForKey(c.key, !c.asBool), c.asBool);
            EXPECT_EQ(ud()->getStringForKey(c.key, "default"), c.asText);
        }
        ud()->flush();
        reopen();  // the same after a round trip through the file
    }
    auto all = ud()->allValues();
    EXPECT_EQ(all.size(), 9u);
    EXPECT_EQ(all["on"], "true");
    EXPECT_EQ(all["two"], "2");
    EXPECT_EQ(all.begin()->first, "amount");
}

TEST_F(StoreTest, FlushWritesOnlyChangedKeys) {
    for (int i = 0; i < 50; ++i) ud()->setIntegerForKey(engine::format("k%02d", i), i);
    // All 50 keys are stored before the triggers exist, so the table records later writes only.
    // Triggers belong to the database schema, which is why they also fire for the store's own
    // connection.
    ud()->flush();
    // Record every row SQLite writes from here on.
    sql("CREATE TABLE written(key TEXT);"
        "CREATE TRIGGER w AFTER INSERT ON kv BEGIN INSERT INTO written VALUES(NEW.key); END;"
        "CREATE TRIGGER d AFTER DELETE ON kv BEGIN INSERT INTO written VALUES('-' || OLD.key); END;");

    ud()->setIntegerForKey("k07", 700);
    ud()->setIntegerForKey("k08", 8);  // unchanged value: nothing to write
    ud()->setIntegerForKey("k09", 900);
    ud()->setIntegerForKey("k09", 901);
    ud()->setStringForKey("k10", "10");  // same digits, another kind: a change
    ud()->flush();
    ud()->flush();  // nothing changed since
    std::vector<std::string> rows = column("SELECT key FROM written ORDER BY key");
    // INSERT OR REPLACE reports the replaced row as a delete.
    std::vector<std::string> inserted;
    // The delete trigger puts '-' before the key, so dropping those rows leaves the inserted keys.
    // k09 was set twice but must appear once, with k08 absent.
    for (const auto& r : rows)
        if (r[0] != '-') inserted.push_back(r);
    EXPECT_EQ(inserted, (std::vector<std::string>{"k07", "k09", "k10"}));
    // One flush before the triggers and two after them make 3; the last had nothing to write and
    // still counts.
    EXPECT_EQ(ud()->flushCount(), 3) << "every flush() is counted";
}

TEST_F(StoreTest, AFlushIsOneTransaction) {
    // The names sort on either side of "boom", so a flush that goes in key order has one write
    // before the failure and one after it.
    ud()->setIntegerForKey("a", 1);
    ud()->setIntegerForKey("boom", 1);
    ud()->setIntegerForKey("z", 1);
    ud()->flush();
    // The write of "boom" fails in the middle of the next flush.
    sql("CREATE TRIGGER fail BEFORE INSERT ON kv WHEN NEW.key = 'boom' "
        "BEGIN SELECT RAISE(ABORT, 'injected failure'); END;");

    ud()->setIntegerForKey("a", 2);
    ud()->setIntegerForKey("boom", 2);
    ud()->setIntegerForKey("z", 2);
    {
        engine::LogCapture capture;
        ud()->flush();
        EXPECT_TRUE(capture.contains("flush failed")) << "a failed flush says so";
    }
    EXPECT_EQ(ud()->getIntegerForKey("a"), 2) << "memory keeps the new values";
    // The separate connection shows what was committed: the old 1 for all three keys, while memory
    // already holds 2.
    EXPECT_EQ(column("SELECT value FROM kv ORDER BY key"), (std::vector<std::string>{"1", "1", "1"}))
        << "keys written before the failure were rolled back with it";

    // The changes stay pending and the next flush writes them all.
    sql("DROP TRIGGER fail");
    // Nothing is set again before this flush, so the 2s read back below can only come from changes
    // kept after the failure.
    ud()->flush();
    UserDefault* s = reopen();
    EXPECT_EQ(s->getIntegerForKey("a"), 2);
    EXPECT_EQ(s->getIntegerForKey("boom"), 2);
    EXPECT_EQ(s->getIntegerForKey("z"), 2);
}

TEST_F(StoreTest, KilledMidFlushLeavesOldOrNewState) {
    // Closed before the fork so that parent and child do not share an SQLite connection.
    UserDefault::destroyInstance();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        UserDefault* s = UserDefault::getInstance();
        // The loop has no exit: the child runs until it is killed and cannot continue into the
        // parent's checks. Each generation gives all 20 keys the same number, so a half-written
        // flush would show as mixed numbers.
        for (int gen = 1;; ++gen) {
            for (int k = 0; k < 20; ++k) s->setIntegerForKey(engine::format("key%02d", k), gen);
            s->flush();
        }
    }
    // Let it write for a while, then kill it wherever it is. The wait is
    // bounded by progress, not time: a loaded machine (sanitizers, parallel
    // tests) can take over a second before the child's first flush.
    for (int i = 0; i < 4000 && fileSize(file_ + "-wal") < 64 * 1024; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The loop above ends once the log reaches 64 KiB, or after 4000 waits of 5 ms, about 20
    // seconds. The extra pause lets the kill land at an arbitrary point of a flush.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // SIGKILL cannot be caught, so the child neither finishes its transaction nor closes the
    // database, and the next open has to recover from the log.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);

    engine::LogCapture capture;
    UserDefault* s = UserDefault::getInstance();
    int gen = s->getIntegerForKey("key00");
    EXPECT_GT(gen, 0);
    // The other 19 keys must match key00. With 57 in one and 58 in another, part of a flush would
    // have become visible.
    for (int k = 1; k < 20; ++k) EXPECT_EQ(s->getIntegerForKey(engine::format("key%02d", k)), gen);
    EXPECT_FALSE(capture.contains("corrupt"));
}

TEST_F(StoreTest, CorruptFileIsMovedAsideAndAFreshStoreStarts) {
    // No store has been opened yet, so the directory has to be made before files can be placed in
    // it.
    engine::FileUtils::getInstance()->createDirectory(dir_);
    const std::string garbage = "this is not a database, just some bytes of garbage\n";
    {
        std::ofstream(file_, std::ios::binary) << garbage;
        // A log belongs to its database file. Left behind, it would lie beside the fresh database
        // under the name SQLite looks for, so it must move along.
        std::ofstream(file_ + "-wal", std::ios::binary) << "stale log";
    }
    // The name of the moved file ends in the time, so a fixed clock makes it predictable.
    engine::Clock::setFixed(1700000000);
    engine::LogCapture capture;
    UserDefault* s = ud();
    const std::string aside = file_ + ".corrupt-1700000000";
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_TRUE(capture.contains("is corrupt")) << capture.lines()[0];
    EXPECT_TRUE(capture.contains(aside)) << "the line says where the file went";
    EXPECT_EQ(slurp(aside), garbage) << "the old file is kept, not deleted";
    EXPECT_EQ(slurp(aside + "-wal"), "stale log");

    EXPECT_EQ(s->path(), file_);
    EXPECT_TRUE(s->keys().empty());
    s->setStringForKey("current_count", "5");
    s->flush();
    EXPECT_EQ(reopen()->getStringForKey("current_count"), "5");

    // A second corruption in the same second does not overwrite the first.
    UserDefault::destroyInstance();
    { std::ofstream(file_, std::ios::binary | std::ios::trunc) << garbage; }
    ud();
    // The clock still stands at the same second, so the plain name is taken and the second file
    // gets "-1" added.
    EXPECT_EQ(slurp(aside + "-1"), garbage);
    EXPECT_EQ(slurp(aside), garbage);
}

TEST_F(StoreTest, TruncatedDatabaseIsMovedAside) {
    for (int i = 0; i < 400; ++i) ud()->setStringForKey(engine::format("key%03d", i), std::string(100, 'v'));
    ud()->flush();
    // Moves the logged pages into the main file, so that cutting that file really removes stored
    // values.
    ud()->checkpoint();
    UserDefault::destroyInstance();
    off_t size = fileSize(file_);
    // The values alone take 400 x 100 = 40000 bytes, so a smaller file would mean the checkpoint
    // had not moved them and the cut below would prove little.
    ASSERT_GT(size, 20000);
    // Unlike the garbage file, this one keeps its valid SQLite header; the damage lies in the
    // missing second half.
    ASSERT_EQ(truncate(file_.c_str(), size / 2), 0);

    engine::LogCapture capture;
    EXPECT_TRUE(ud()->keys().empty());
    EXPECT_TRUE(capture.contains("is corrupt"));
    ud()->setBoolForKey("fresh", true);
    ud()->flush();
    EXPECT_TRUE(reopen()->getBoolForKey("fresh"));
}

TEST_F(StoreTest, UncreatableFileKeepsValuesInMemoryUntilItCanBeMade) {
    // The writable path lies below a regular file: nothing can be created.
    engine::FileUtils::getInstance()->createDirectory(dir_);
    // A path below a regular file cannot be created even by root, so this case needs no
    // unprivileged child.
    std::ofstream(dir_ + "plain-file") << "x";
    engine::FileUtils::getInstance()->setWritablePath(dir_ + "plain-file/save/");
    file_ = dir_ + "plain-file/save/UserDefault.sqlite";
    engine::LogCapture capture;
    UserDefault* s = ud();
    EXPECT_EQ(s->path(), file_);
    EXPECT_TRUE(capture.contains("in memory"));
    // Keeps the count after opening; the two flushes below must not add to it.
    const size_t logged = capture.lines().size();
    s->setIntegerForKey("n", 3);
    s->flush();
    s->flush();
    EXPECT_EQ(s->getIntegerForKey("n"), 3);
    EXPECT_EQ(s->flushCount(), 2);
    EXPECT_EQ(capture.lines().size(), logged);

    // Once the folder can be made, the next flush writes what memory holds.
    std::remove((dir_ + "plain-file").c_str());
    // With the obstacle gone, a single flush has to open the store and write both n, set during
    // the outage, and m, set after it.
    engine::FileUtils::getInstance()->createDirectory(dir_ + "plain-file/save/");
    s->setIntegerForKey("m", 4);
    s->flush();
    EXPECT_TRUE(capture.contains("written again"));
    s = reopen();
    EXPECT_EQ(s->getIntegerForKey("n"), 3);
    EXPECT_EQ(s->getIntegerForKey("m"), 4);
}

TEST_F(StoreTest, AStoreAnotherConnectionIsWritingOpensWithItsValues) {
    ud()->setIntegerForKey("n", 1);
    ud()->flush();
    UserDefault::destroyInstance();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once and holds it until COMMIT. The store must open
    // and read its values while it cannot write.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        engine::LogCapture capture;
        EXPECT_EQ(ud()->getIntegerForKey("n"), 1);
        // A lock held by someone else is no damage and no failed save, so nothing is logged.
        EXPECT_TRUE(capture.lines().empty());
    }
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ud()->setIntegerForKey("n", 2);
    ud()->flush();
    EXPECT_EQ(reopen()->getIntegerForKey("n"), 2);
}

// A save that cannot be written now is not damaged: its values are played on
// and written once the file can be written again. Each case puts the file
// system into that state for real.
TEST_F(StoreTest, ReadOnlyFileIsKeptAndWrittenOnceWritable) {
    // Runs unprivileged, because root writes to a file whatever its mode says.
    inChild(true, [&] {
        savedGameSurvives([&] { ASSERT_EQ(chmod(file_.c_str(), 0444), 0); },
                          [&] { ASSERT_EQ(chmod(file_.c_str(), 0644), 0); });
    });
}

TEST_F(StoreTest, ReadOnlyDirectoryIsKeptAndWrittenOnceWritable) {
    inChild(true, [&] {
        // The database file itself stays writable here. What the directory's mode prevents is
        // creating the -wal and -shm files that SQLite needs beside it.
        savedGameSurvives([&] { ASSERT_EQ(chmod(dir_.c_str(), 0555), 0); },
                          [&] { ASSERT_EQ(chmod(dir_.c_str(), 0755), 0); });
    });
}

// A corrupt file that cannot be moved yet: memory goes on, the move and the
// fresh store follow once the folder is writable, and nothing repeats in the
// log meanwhile.
TEST_F(StoreTest, CorruptFileInAReadOnlyDirectoryIsMovedAsideOnceItCanBe) {
    inChild(true, [&] {
        std::ofstream(file_, std::ios::binary) << "not a database at all, only garbage bytes";
        // Renaming a file needs write permission on its directory, not on the file, so this is
        // what holds up the move.
        ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
        engine::LogCapture capture;
        UserDefault* s = ud();
        EXPECT_TRUE(capture.contains("corrupt"));
        const size_t logged = capture.lines().size();
        s->setIntegerForKey("n", 5);
        for (int i = 0; i < 20; ++i) s->flush();
        EXPECT_EQ(capture.lines().size(), logged);
        EXPECT_TRUE(movedAside().empty());

        ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
        // This one flush moves the corrupt file, starts the fresh store and writes n, which had
        // lived in memory through 20 failed flushes.
        s->flush();
        EXPECT_EQ(movedAside().size(), 1u);
        EXPECT_TRUE(capture.contains("written again"));
        EXPECT_EQ(reopen()->getIntegerForKey("n"), 5);
    });
}

// A full disk: the file-size limit makes every write past it fail as on a
// full file system (EFBIG instead of ENOSPC, the same SQLite I/O error path).
// It binds root too.
class FullDisk {
public:
    FullDisk() {
        // SIGXFSZ ends the process by default. Ignored, it lets the write return an error that
        // SQLite can report.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
    }
    // Lowers the soft limit and leaves the hard one as it was, so that free() can raise it again
    // without privileges.
    void fill(rlim_t bytes) {
        rlimit r = saved_;
        r.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &r), 0);
    }
    void free() { EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &saved_), 0); }

private:
    rlimit saved_;
};

TEST_F(StoreTest, FullDiskAtOpenKeepsTheSaveAndWritesOnceThereIsSpace) {
    // The limit holds for root too, so no change of user is needed; the child is there to keep the
    // limit out of the test process.
    inChild(false, [&] {
        FullDisk disk;
        // No -wal or -shm beside the file: opening needs to write them.
        savedGameSurvives([&] { disk.fill(512); }, [&] { disk.free(); });
    });
}

TEST_F(StoreTest, FullDiskWhilePlayingKeepsChangesAndWritesOnceThereIsSpace) {
    inChild(false, [&] {
        FullDisk disk;
        UserDefault* s = ud();
        for (int i = 0; i < 20; ++i) s->setIntegerForKey(engine::format("key%02d", i), i);
        // This flush has to succeed before the limit is set, so that the log has a size to be held
        // at. A size of 0 or -1 is raised to 1 first, because rlim_t is unsigned and -1 would
        // become a huge limit.
        s->flush();
        // The log cannot grow past its size now.
        disk.fill(static_cast<rlim_t>(std::max<off_t>(fileSize(file_ + "-wal"), 1)));
        engine::LogCapture capture;
        for (int tick = 0; tick < 20; ++tick) {
            // Failed changes stay pending, so each round asks for more than the last, up to 20 x
            // 2000 = 40000 bytes of new text.
            s->setStringForKey(engine::format("big%02d", tick), std::string(2000, 'x'));
            s->flush();
        }
        ASSERT_EQ(capture.lines().size(), 1u) << "one line for the failure, not one per flush";
        EXPECT_TRUE(capture.contains("flush failed")) << capture.lines()[0];
        EXPECT_EQ(s->getStringForKey("big19"), std::string(2000, 'x'));

        disk.free();
        s->flush();
        ASSERT_EQ(capture.lines().size(), 2u);
        EXPECT_TRUE(capture.contains("written again")) << capture.lines()[1];
        s = reopen();
        for (int tick = 0; tick < 20; ++tick) EXPECT_TRUE(s->hasKey(engine::format("big%02d", tick)));
        // key19 was stored before the disk filled up and must be unharmed by the failed flushes.
        EXPECT_EQ(s->getIntegerForKey("key19"), 19);
        EXPECT_TRUE(movedAside().empty());
    });
}

TEST_F(StoreTest, CheckpointFoldsTheLogIntoTheDatabase) {
    for (int i = 0; i < 200; ++i) {
        ud()->setIntegerForKey("tick", i);
        ud()->flush();
    }
    EXPECT_GT(fileSize(file_ + "-wal"), 0);
    ud()->checkpoint();
    // The log must be cut to 0 bytes, not merely marked for reuse, and must still exist, since a
    // missing file would give -1.
    EXPECT_EQ(fileSize(file_ + "-wal"), 0);
    // A write after the checkpoint shows that the store goes on working with the emptied log.
    ud()->setIntegerForKey("tick", 1000);
    ud()->flush();
    EXPECT_EQ(reopen()->getIntegerForKey("tick"), 1000);
}

TEST_F(StoreTest, CheckpointTruncatesTheLogWhileTheWorkerIsFoldingIt) {
    // Each round grows the log past the worker's threshold, so its passive
    // pass is starting or running when the app's checkpoint comes.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        for (int i = 0; i < 1200; ++i) {
            ud()->setIntegerForKey("tick", round * 10000 + i);
            ud()->flush();
        }
        engine::LogCapture capture;
        ud()->checkpoint();
        EXPECT_EQ(fileSize(file_ + "-wal"), 0);
        EXPECT_FALSE(capture.contains("checkpoint failed"));
    }
    EXPECT_EQ(reopen()->getIntegerForKey("tick"), 19 * 10000 + 1199);
}

TEST_F(StoreTest, BackToBackFlushesKeepTheLogBounded) {
    // Without a working checkpoint the log would reach about 50 MB here.
    off_t largest = 0;
    for (int i = 0; i < 25000; ++i) {
        ud()->setIntegerForKey("a", i);
        ud()->setIntegerForKey("m", i);
        ud()->setIntegerForKey("z", i);
        // The padding is written in the first round only. It puts 300 rows between "m" and "z", so
        // the three changing keys do not all sit next to each other in key order.
        for (int k = 0; k < 300 && i == 0; ++k)
            ud()->setStringForKey(engine::format("pad%03d", k), std::string(30, 'p'));
        ud()->flush();
        // Looks at the log once in 500 flushes, 50 samples in all, instead of calling stat 25000
        // times.
        if (i % 500 == 0) largest = std::max(largest, fileSize(file_ + "-wal"));
    }
    // 40 << 20 is 40 MiB, about 42 million bytes, which leaves room for normal growth yet lies
    // below the 50 MB of an unchecked log.
    EXPECT_LT(largest, 40 << 20);
    EXPECT_EQ(reopen()->getIntegerForKey("m"), 24999);
}

}  // namespace
