// The key-value store for save data: bool, 32-bit int and text values under
// any text key (digits, hyphens, quotes, anything).
//
// Reads come from an in-memory map loaded at open; setters change the map and
// mark the key; flush() writes only the keys changed since the last flush, in
// one SQLite transaction (WAL), so a crash leaves the old or the new state.
// Keys and values reach SQLite only as bound parameters.
// The WAL checkpoint never runs inside a flush: a worker thread on its own
// connection checkpoints passively once the log grows, and checkpoint() lets
// the app fold and truncate it at background and at quit (it waits for a
// pass of the worker that is running). Only flushes that come back to
// back (headless runs) can outpace the worker; then one flush in a few
// thousand waits briefly for it so that the log stays bounded.
//
// Only a corrupt store is moved aside: when SQLite finds the file damaged or
// not a database at all (or its integrity check fails), the file goes to
// "UserDefault.sqlite.corrupt-<epoch>" with a log line and a fresh store
// starts. A store that cannot be written now (a read-only file or folder, a
// full disk, another process holding it) is never given up: its values are
// read and played on, every change stays marked in memory, and each flush
// tries again and then writes every key still unsaved. The first failure
// and the recovery are logged once each, not once per flush.
// Each value keeps its kind; a getter of another kind converts (text to int by
// the integer prefix, saturating) and never fails.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class UserDefault {
public:
    enum class Kind { Bool, Int, Text };

    // Opens "<writable path>UserDefault.sqlite" on first use.
    static UserDefault* getInstance();
    // Closes without flushing (unflushed changes are lost, as in a crash);
    // the next getInstance() opens the store again.
    static void destroyInstance();

    bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    std::string getStringForKey(const std::string& key,
                                const std::string& defaultValue = std::string()) const;

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setStringForKey(const std::string& key, const std::string& value);
    void deleteValueForKey(const std::string& key);

    bool hasKey(const std::string& key) const;
    // False for a missing key; otherwise sets *kind.
    bool getKind(const std::string& key, Kind* kind) const;

    // Writes the changed keys in one transaction (opening the file first if
    // it could not be written before). A failed write keeps its keys changed,
    // so the next flush tries again.
    void flush();
    // Number of flush() calls since the store was opened.
    int64_t flushCount() const;

    // For the host's save command: sorted keys, and values as text
    // (bools "true"/"false", ints in decimal, texts as stored).
    std::vector<std::string> keys() const;
    std::map<std::string, std::string> allValues() const;

    // Folds the WAL into the database and truncates it (call at background
    // and at quit; may take ms).
    void checkpoint();

    // The database file (also while it cannot be written).
    std::string path() const;

    ~UserDefault();
    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

    struct Impl;

private:
    explicit UserDefault(const std::string& path);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
