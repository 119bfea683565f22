#include "engine/base/user_default.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <set>
#include <thread>

#include "engine/base/clock.h"
#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/base/value.h"

namespace engine {

namespace {

// The worker folds the WAL back into the database once it holds about this
// much.
const int64_t kCheckpointBytes = 1 << 20;
// SQLite can only restart the WAL from its beginning when a flush finds it
// wholly copied back. At game speed that happens between flushes; a loop
// that flushes back to back (headless runs, benchmarks) never leaves such a
// gap, so once the WAL reaches this size one flush waits for the worker's
// current pass (at most kGateWait) and the WAL restarts.
const int64_t kGateBytes = 8 << 20;
const auto kGateWait = std::chrono::microseconds(1500);
// When the disk is too slow for that (the waits time out), the WAL grows on;
// at four times the gate size a flush waits as long as the pass takes.
const auto kHardGateWait = std::chrono::milliseconds(100);
// No journal_size_limit: truncating the WAL inside the flush that restarts it
// costs milliseconds. checkpoint() truncates it at background instead.
// Small pages: a flush of a few keys writes a few small frames.
const char* kPageSize = "PRAGMA page_size=1024";

const char* kSchema =
    "CREATE TABLE IF NOT EXISTS kv("
    "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID";

bool fileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

struct Entry {
    UserDefault::Kind kind = UserDefault::Kind::Text;
    int32_t number = 0;  // bool (0/1) and int
    std::string text;

    bool operator==(const Entry& o) const { return kind == o.kind && number == o.number && text == o.text; }
};

int32_t clampInt32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

std::string entryText(const Entry& e) {
    switch (e.kind) {
        case UserDefault::Kind::Bool:
            return e.number ? "true" : "false";
        case UserDefault::Kind::Int:
            return std::to_string(e.number);
        case UserDefault::Kind::Text:
            return e.text;
    }
    return e.text;
}

using Entries = std::map<std::string, Entry>;

// Why an open failed. Only a file that SQLite finds damaged (or that is not a
// database at all) is moved aside; a file that cannot be written now (read
// only, a read-only folder, a full disk, another process holding it) keeps
// its values and is tried again later.
enum class OpenFailure { None, Corrupt, Unavailable };

OpenFailure classify(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? OpenFailure::Corrupt
                                                                 : OpenFailure::Unavailable;
}

// quick_check reads every page: cheap at this size, and it finds a damaged
// file now rather than at some later flush. Then every row into *out.
OpenFailure loadRows(sqlite3* db, Entries* out, std::string* why) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &s, nullptr);
    std::string result;
    if (rc == SQLITE_OK) rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    if (rc != SQLITE_ROW) {
        *why = sqlite3_errmsg(db);
        return classify(rc);
    }
    if (result != "ok") {
        *why = "integrity check: " + result;
        return OpenFailure::Corrupt;
    }
    rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM kv", -1, &s, nullptr);
    if (rc != SQLITE_OK) {
        *why = sqlite3_errmsg(db);
        return classify(rc);
    }
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        std::string key(reinterpret_cast<const char*>(sqlite3_column_blob(s, 0)),
                        static_cast<size_t>(sqlite3_column_bytes(s, 0)));
        int kind = sqlite3_column_int(s, 1);
        Entry e;
        if (kind == static_cast<int>(UserDefault::Kind::Bool)) {
            e.kind = UserDefault::Kind::Bool;
            e.number = sqlite3_column_int64(s, 2) != 0 ? 1 : 0;
        } else if (kind == static_cast<int>(UserDefault::Kind::Int) ||
                   (kind != static_cast<int>(UserDefault::Kind::Text) &&
                    sqlite3_column_type(s, 2) == SQLITE_INTEGER)) {
            e.kind = UserDefault::Kind::Int;
            e.number = clampInt32(sqlite3_column_int64(s, 2));
        } else {
            e.kind = UserDefault::Kind::Text;
            const void* b = sqlite3_column_blob(s, 2);
            if (b)
                e.text.assign(static_cast<const char*>(b), static_cast<size_t>(sqlite3_column_bytes(s, 2)));
        }
        (*out)[std::move(key)] = std::move(e);
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) {
        out->clear();
        *why = sqlite3_errmsg(db);
        return classify(rc);
    }
    return OpenFailure::None;
}

// "file:" URI of a path, for the immutable read.
std::string fileUri(const std::string& path) {
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '~')
            uri += static_cast<char>(c);
        else
            uri += format("%%%02X", c);
    }
    return uri;
}

}  // namespace

struct UserDefault::Impl {
    std::string path;
    sqlite3* db = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;

    mutable std::mutex mutex;
    Entries values;
    std::set<std::string> dirty;
    int64_t flushes = 0;
    // Set from the first failed open or flush until a flush succeeds, so
    // that each gives one log line, not one per flush.
    bool failing = false;

    // Checkpoint worker, on its own connection so that a checkpoint and a
    // flush never wait for each other.
    std::thread worker;
    std::mutex workerMutex;
    std::condition_variable workerWake;
    std::condition_variable passDone;
    std::atomic<bool> checkpointWanted{false};
    std::atomic<int> walFrames{0};
    // Held by each checkpoint, the worker's and the app's: SQLite lets one
    // run at a time and refuses a second at once instead of waiting.
    std::mutex checkpointMutex;
    uint64_t passRequested = 0;  // under workerMutex
    uint64_t passCompleted = 0;  // under workerMutex
    int checkpointFrames = 1000;
    int gateFramesStep = 8000;
    int gateFrames = 8000;
    bool stopping = false;

    explicit Impl(const std::string& p) : path(p) {}
    ~Impl() { close(); }

    void open();
    bool connect(std::string* why, OpenFailure* failure);
    OpenFailure tryOpen(Entries* file, std::string* why);
    OpenFailure readOnly(Entries* file, std::string* why);
    void close();
    bool moveAside(std::string* aside);
    bool exec(const char* sql, std::string* why);
    bool stepDone(sqlite3_stmt* s);
    void flush();
    void checkpointNow();
    void startWorker();
    void stopWorker();
    void workerLoop();

    void waitForPass();

    static int walHook(void* arg, sqlite3*, const char*, int frames) {
        auto* self = static_cast<Impl*>(arg);
        self->walFrames.store(frames, std::memory_order_relaxed);
        if (frames >= self->checkpointFrames && !self->checkpointWanted.exchange(true)) {
            std::lock_guard<std::mutex> lock(self->workerMutex);
            self->workerWake.notify_one();
        }
        return SQLITE_OK;
    }
};

bool UserDefault::Impl::exec(const char* sql, std::string* why) {
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        if (why) *why = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        return false;
    }
    return true;
}

bool UserDefault::Impl::stepDone(sqlite3_stmt* s) {
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

// SQLite would try to make sense of a damaged header and may touch the files
// beside it; a file that is plainly not a database is refused before that.
static bool hasDatabaseHeader(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return true;  // let SQLite report why it cannot be opened
    char header[16] = {};
    size_t n = std::fread(header, 1, sizeof header, f);
    std::fclose(f);
    if (n == 0) return true;  // an empty file is an empty database
    return n == sizeof header && std::memcmp(header, "SQLite format 3", 16) == 0;
}

OpenFailure UserDefault::Impl::tryOpen(Entries* file, std::string* why) {
    bool existed = fileExists(path);
    if (existed && !hasDatabaseHeader(path)) {
        *why = "not a SQLite database";
        return OpenFailure::Corrupt;
    }
    int rc = sqlite3_open_v2(path.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    auto fail = [&](int code, const std::string& what) {
        *why = what;
        return classify(code);
    };
    if (rc != SQLITE_OK) return fail(rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    // SQLite opens a write-protected file for reading without saying so.
    if (sqlite3_db_readonly(db, "main") == 1) return fail(SQLITE_READONLY, "the file is read-only");
    sqlite3_extended_result_codes(db, 1);
    // Another process holding the store makes us wait a little, not fail.
    sqlite3_busy_timeout(db, 1000);

    // The page size counts only for a new file.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || st.st_size == 0)
        sqlite3_exec(db, kPageSize, nullptr, nullptr, nullptr);
    // The first statement reads the header: a file that is not a database
    // fails here.
    {
        sqlite3_stmt* s = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &s, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(s);
        std::string mode = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) : "";
        sqlite3_finalize(s);
        if (rc != SQLITE_ROW) return fail(rc, sqlite3_errmsg(db));
        if (mode != "wal") return fail(SQLITE_CANTOPEN, "cannot use a write-ahead log");
    }
    std::string err;
    if (!exec("PRAGMA synchronous=NORMAL", &err) || !exec(kSchema, &err))
        return fail(sqlite3_extended_errcode(db), err);
    // The write lock needs a writable WAL index: an index left read-only
    // beside the file makes every write fail. Another process holding the
    // lock now is no such refusal (the flush waits for it), and the probe
    // does not wait.
    sqlite3_busy_timeout(db, 0);
    if (exec("BEGIN IMMEDIATE", &err)) {
        exec("ROLLBACK", nullptr);
    } else {
        const int primary = sqlite3_extended_errcode(db) & 0xff;
        if (primary != SQLITE_BUSY && primary != SQLITE_LOCKED)
            return fail(sqlite3_extended_errcode(db), err);
    }
    sqlite3_busy_timeout(db, 1000);

    OpenFailure loaded = loadRows(db, file, why);
    if (loaded != OpenFailure::None) return loaded;

    struct {
        sqlite3_stmt** stmt;
        const char* sql;
    } statements[] = {
        {&begin, "BEGIN IMMEDIATE"},
        {&commit, "COMMIT"},
        {&rollback, "ROLLBACK"},
        {&upsert, "INSERT OR REPLACE INTO kv(key, kind, value) VALUES(?1, ?2, ?3)"},
        {&remove, "DELETE FROM kv WHERE key = ?1"},
    };
    for (auto& st : statements) {
        rc = sqlite3_prepare_v3(db, st.sql, -1, SQLITE_PREPARE_PERSISTENT, st.stmt, nullptr);
        if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
    }

    {
        sqlite3_stmt* s = nullptr;
        int64_t pageSize = 4096;
        if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            pageSize = std::max<int64_t>(512, sqlite3_column_int64(s, 0));
        sqlite3_finalize(s);
        const int64_t frameBytes = pageSize + 24;
        checkpointFrames = static_cast<int>(std::max<int64_t>(16, kCheckpointBytes / frameBytes));
        gateFramesStep = static_cast<int>(std::max<int64_t>(64, kGateBytes / frameBytes));
        gateFrames = gateFramesStep;
    }

    // Our own hook replaces SQLite's automatic checkpoint, which would stall
    // a flush for milliseconds.
    sqlite3_wal_hook(db, &Impl::walHook, this);
    return OpenFailure::None;
}

void UserDefault::Impl::close() {
    stopWorker();
    for (sqlite3_stmt** s : {&begin, &commit, &rollback, &upsert, &remove}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (db) {
        sqlite3_wal_hook(db, nullptr, nullptr);
        sqlite3_close_v2(db);
        db = nullptr;
    }
}

bool UserDefault::Impl::moveAside(std::string* aside) {
    std::string base = path + format(".corrupt-%lld", static_cast<long long>(Clock::now()));
    std::string target = base;
    for (int n = 1; fileExists(target) && n < 1000; ++n) target = base + format("-%d", n);
    // Tried again at each flush while it fails: said once.
    if (std::rename(path.c_str(), target.c_str()) != 0) {
        if (!failing) log("UserDefault: cannot move %s aside: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // A log or index left from the old file must not be replayed into the
    // fresh one.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::string from = path + suffix;
        if (fileExists(from) && std::rename(from.c_str(), (target + suffix).c_str()) != 0) {
            if (!failing) log("UserDefault: cannot move %s aside: %s", from.c_str(), std::strerror(errno));
            if (std::remove(from.c_str()) != 0) return false;
        }
    }
    *aside = target;
    return true;
}

// The values of a file that cannot be opened for writing, read without
// leaving a file behind: a WAL index made now would take the file's read-only
// mode and block writing once the file is writable again. Without a log the
// file is complete and is read as immutable; a log is read through its
// index when that exists (else the file alone is read, and the file's values
// win over these at the next open for writing).
OpenFailure UserDefault::Impl::readOnly(Entries* file, std::string* why) {
    if (!fileExists(path)) return OpenFailure::None;  // nothing to read
    if (!hasDatabaseHeader(path)) {
        *why = "not a SQLite database";
        return OpenFailure::Corrupt;
    }
    struct stat wal;
    const bool withLog =
        ::stat((path + "-wal").c_str(), &wal) == 0 && wal.st_size > 0 && fileExists(path + "-shm");
    OpenFailure result = OpenFailure::Unavailable;
    for (bool immutable : {false, true}) {
        if (!immutable && !withLog) continue;
        sqlite3* conn = nullptr;
        const std::string name = immutable ? fileUri(path) + "?immutable=1" : path;
        int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | (immutable ? SQLITE_OPEN_URI : 0);
        int rc = sqlite3_open_v2(name.c_str(), &conn, flags, nullptr);
        if (rc == SQLITE_OK) {
            file->clear();
            result = loadRows(conn, file, why);
        } else {
            *why = conn ? sqlite3_errmsg(conn) : sqlite3_errstr(rc);
            result = classify(rc);
        }
        sqlite3_close_v2(conn);
        if (result != OpenFailure::Unavailable) break;
    }
    return result;
}

// Opens the file for writing and reconciles it with memory: a key changed in
// memory since the last flush keeps its value and is written; any other key
// takes the file's value, and one that the file lacks (a fresh file) is
// written. A corrupt file is moved aside first. False, with the store
// closed, when the file cannot be written.
bool UserDefault::Impl::connect(std::string* why, OpenFailure* failure) {
    Entries file;
    OpenFailure f = tryOpen(&file, why);
    if (f == OpenFailure::Corrupt) {
        close();
        std::string aside;
        if (moveAside(&aside)) {
            log("UserDefault: %s is corrupt (%s); moved it to %s and started a fresh store", path.c_str(),
                why->c_str(), aside.c_str());
            file.clear();
            f = tryOpen(&file, why);
        }
    }
    *failure = f;
    if (f != OpenFailure::None) {
        close();
        return false;
    }
    for (const auto& kv : values)
        if (!file.count(kv.first)) dirty.insert(kv.first);
    for (auto& kv : file)
        if (!dirty.count(kv.first)) values[kv.first] = std::move(kv.second);
    startWorker();
    return true;
}

void UserDefault::Impl::open() {
    std::string why;
    OpenFailure f = OpenFailure::None;
    if (connect(&why, &f)) return;
    failing = true;
    const char* retry = "keeping values in memory and trying again at each flush";
    if (f == OpenFailure::Corrupt) {
        log("UserDefault: %s is corrupt (%s) and cannot be moved aside; %s", path.c_str(), why.c_str(),
            retry);
        return;
    }
    // Not damaged, only not writable now: play on with what it holds.
    std::string readWhy;
    Entries file;
    if (!fileExists(path)) {
        log("UserDefault: cannot create %s (%s); %s", path.c_str(), why.c_str(), retry);
    } else if (readOnly(&file, &readWhy) == OpenFailure::None) {
        values = std::move(file);
        log("UserDefault: cannot write %s (%s); read its %zu values, %s", path.c_str(), why.c_str(),
            values.size(), retry);
    } else {
        log("UserDefault: cannot open %s (%s; %s); %s", path.c_str(), why.c_str(), readWhy.c_str(), retry);
    }
}

void UserDefault::Impl::flush() {
    ++flushes;
    if (dirty.empty()) return;
    if (!db) {
        std::string why;
        OpenFailure f = OpenFailure::None;
        if (!connect(&why, &f)) {
            if (!failing)
                log("UserDefault: cannot open %s (%s); %zu changed keys kept in memory, trying again",
                    path.c_str(), why.c_str(), dirty.size());
            failing = true;
            return;
        }
    }
    bool ok = stepDone(begin);
    for (auto it = dirty.begin(); ok && it != dirty.end(); ++it) {
        const std::string& key = *it;
        auto found = values.find(key);
        sqlite3_stmt* s = found == values.end() ? remove : upsert;
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (found != values.end()) {
            const Entry& e = found->second;
            sqlite3_bind_int(s, 2, static_cast<int>(e.kind));
            if (e.kind == Kind::Text)
                sqlite3_bind_text(s, 3, e.text.data(), static_cast<int>(e.text.size()), SQLITE_STATIC);
            else
                sqlite3_bind_int(s, 3, e.number);
        }
        ok = stepDone(s);
    }
    if (ok) ok = stepDone(commit);
    if (!ok) {
        std::string err = sqlite3_errmsg(db);
        const int primary = sqlite3_extended_errcode(db) & 0xff;
        if (!sqlite3_get_autocommit(db)) stepDone(rollback);
        if (!failing)
            log("UserDefault: flush failed (%s); %zu changed keys kept in memory, trying again at each flush",
                err.c_str(), dirty.size());
        failing = true;
        // A connection that has lost its right to write (the file was made
        // read-only or moved) is opened afresh at the next flush.
        if (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN) close();
        return;
    }
    if (failing) {
        log("UserDefault: %s is written again; %zu kept keys saved", path.c_str(), dirty.size());
        failing = false;
    }
    dirty.clear();
    const int frames = walFrames.load(std::memory_order_relaxed);
    if (frames < gateFramesStep)
        gateFrames = gateFramesStep;  // the WAL has restarted
    else if (frames >= gateFrames && worker.joinable())
        waitForPass();
}

void UserDefault::Impl::waitForPass() {
    std::unique_lock<std::mutex> lock(workerMutex);
    uint64_t ticket = ++passRequested;
    workerWake.notify_one();
    const bool hard = walFrames.load(std::memory_order_relaxed) >= 4 * gateFramesStep;
    const auto limit = hard ? std::chrono::microseconds(kHardGateWait) : kGateWait;
    passDone.wait_for(lock, limit, [&] { return passCompleted >= ticket; });
    // Normally the next flush restarts the WAL. If it does not (a slow disk,
    // or a reader elsewhere holding an old snapshot), wait again only after
    // the WAL has grown a little more.
    gateFrames = walFrames.load(std::memory_order_relaxed) + gateFramesStep / 8;
}

void UserDefault::Impl::checkpointNow() {
    if (!db) return;
    std::lock_guard<std::mutex> lock(checkpointMutex);
    int logFrames = 0, done = 0;
    int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &done);
    if (rc == SQLITE_BUSY)
        rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &done);
    if (rc != SQLITE_OK) log("UserDefault: checkpoint failed (%s)", sqlite3_errmsg(db));
}

void UserDefault::Impl::startWorker() {
    stopping = false;
    checkpointWanted = false;
    passRequested = passCompleted = 0;
    worker = std::thread([this] { workerLoop(); });
}

void UserDefault::Impl::stopWorker() {
    if (!worker.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(workerMutex);
        stopping = true;
    }
    workerWake.notify_one();
    worker.join();
}

void UserDefault::Impl::workerLoop() {
    sqlite3* conn = nullptr;
    for (;;) {
        uint64_t pass;
        {
            std::unique_lock<std::mutex> lock(workerMutex);
            workerWake.wait(lock, [this] {
                return stopping || checkpointWanted.load() || passRequested > passCompleted;
            });
            if (stopping) break;
            pass = passRequested;
        }
        checkpointWanted = false;
        if (!conn) {
            // The connection learns that the file is in WAL mode only on its
            // first read; until then a checkpoint would do nothing.
            if (sqlite3_open_v2(path.c_str(), &conn, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
                    SQLITE_OK ||
                sqlite3_exec(conn, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
                log("UserDefault: checkpoint connection failed (%s)",
                    conn ? sqlite3_errmsg(conn) : "out of memory");
                sqlite3_close_v2(conn);
                conn = nullptr;
            }
        }
        if (conn) {
            // Passive: copies what it can and never blocks the writer.
            std::lock_guard<std::mutex> lock(checkpointMutex);
            int rc = sqlite3_wal_checkpoint_v2(conn, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            if (rc != SQLITE_OK && rc != SQLITE_BUSY)
                logOnce(format("UserDefault: background checkpoint failed (%s)", sqlite3_errmsg(conn)));
        }
        {
            std::lock_guard<std::mutex> lock(workerMutex);
            passCompleted = pass;
        }
        passDone.notify_all();
    }
    sqlite3_close_v2(conn);
}

// ---------------------------------------------------------------------------

namespace {
std::mutex g_instanceMutex;
UserDefault* g_instance = nullptr;
}  // namespace

UserDefault* UserDefault::getInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance) {
        FileUtils* fu = FileUtils::getInstance();
        std::string dir = fu->getWritablePath();
        if (!fu->isDirectoryExist(dir)) fu->createDirectory(dir);
        g_instance = new UserDefault(dir + "UserDefault.sqlite");
    }
    return g_instance;
}

void UserDefault::destroyInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    delete g_instance;
    g_instance = nullptr;
}

UserDefault::UserDefault(const std::string& path) : impl_(new Impl(path)) { impl_->open(); }

UserDefault::~UserDefault() = default;

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return defaultValue;
    const Entry& e = it->second;
    if (e.kind == Kind::Text) return Value(e.text).asBool();
    return e.number != 0;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return defaultValue;
    const Entry& e = it->second;
    if (e.kind == Kind::Text) return clampInt32(parseIntegerPrefix(e.text));
    return e.number;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return defaultValue;
    return entryText(it->second);
}

namespace {
void store(UserDefault::Impl& impl, const std::string& key, Entry e) {
    std::lock_guard<std::mutex> lock(impl.mutex);
    auto it = impl.values.find(key);
    if (it != impl.values.end()) {
        if (it->second == e) return;  // unchanged: nothing to write
        it->second = std::move(e);
    } else {
        impl.values.emplace(key, std::move(e));
    }
    impl.dirty.insert(key);
}
}  // namespace

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    Entry e;
    e.kind = Kind::Bool;
    e.number = value ? 1 : 0;
    store(*impl_, key, std::move(e));
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    Entry e;
    e.kind = Kind::Int;
    e.number = value;
    store(*impl_, key, std::move(e));
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    Entry e;
    e.kind = Kind::Text;
    e.text = value;
    store(*impl_, key, std::move(e));
}

void UserDefault::deleteValueForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->values.erase(key)) impl_->dirty.insert(key);
}

bool UserDefault::hasKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->values.count(key) != 0;
}

bool UserDefault::getKind(const std::string& key, Kind* kind) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return false;
    if (kind) *kind = it->second.kind;
    return true;
}

void UserDefault::flush() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->flush();
}

int64_t UserDefault::flushCount() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->flushes;
}

std::vector<std::string> UserDefault::keys() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    std::vector<std::string> out;
    out.reserve(impl_->values.size());
    for (const auto& kv : impl_->values) out.push_back(kv.first);
    return out;
}

std::map<std::string, std::string> UserDefault::allValues() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    std::map<std::string, std::string> out;
    for (const auto& kv : impl_->values) out.emplace_hint(out.end(), kv.first, entryText(kv.second));
    return out;
}

void UserDefault::checkpoint() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->checkpointNow();
}

std::string UserDefault::path() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->path;
}

}  // namespace engine
