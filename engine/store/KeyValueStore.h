#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <sys/types.h>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class WalCheckpointer;

// String values under string keys, held in memory and written to one SQLite file on Flush. Reads
// and writes are served from memory and seen at once; Flush writes every change since the last
// flush in one transaction, so the file always holds one whole flush or the one before it.
class KeyValueStore {
public:
    // Opens or creates the database at `filePath`, creating its parent folders, and reads every
    // row into memory. A file that cannot be used (not a database, damaged, a folder, a `prefs`
    // table of another shape) gets one error line and a store that works in memory only and
    // never writes to it. A file that passes its checks but cannot be written (a read-only
    // folder) is loaded read-only, with one warning: everything works and Flush returns false.
    static std::unique_ptr<KeyValueStore> Open(const std::string& filePath);
    // A store with no file: everything works, and Flush succeeds without writing anything.
    static std::unique_ptr<KeyValueStore> InMemory();

    // Waits for a background checkpoint, copies the log into the file and closes it. Changes
    // not flushed are dropped, as after a crash.
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // True when `key` has a value (set or loaded, and not deleted since).
    bool HasKey(std::string_view key) const;
    // The value under `key`, or `defaultValue` when there is none.
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    // Sets the value under `key`; it reaches the file at the next Flush.
    void SetString(std::string_view key, std::string_view value);
    // The same, taking over `value` instead of copying it (a whole save need not be held twice
    // while it is handed over).
    void SetMovedString(std::string_view key, std::string&& value);
    // Removes `key`; the row leaves the file at the next Flush.
    void DeleteKey(std::string_view key);
    // Removes every key; the rows leave the file at the next Flush.
    void DeleteAll();
    // Writes the changes since the last flush in one transaction. False (with an error logged)
    // when they could not be written; they then stay pending for the next Flush. A store that
    // lost its file at open always returns false; an in-memory store always returns true.
    bool Flush();
    // Copies flushed data from the write-ahead log into the database file and waits until that
    // is on disk (the store does this by itself after each flush, in the background). For a
    // moment where the process may be killed without notice, such as the app being suspended.
    bool Checkpoint();

    // True when flushes reach a file.
    bool IsPersistent() const;
    // The path given to Open; empty for an in-memory store.
    const std::string& FilePath() const;
    // True when some change has not been flushed yet.
    bool HasPendingChanges() const;
    // A number that changes whenever the value under `key` changes (set to another value,
    // deleted, every key removed) and is never reused, in any store of the process; 0 for a
    // key without a value. A caller that remembers it after a write knows, while it is
    // unchanged, that the store still holds what it wrote, without reading the value back.
    std::uint64_t ValueStamp(std::string_view key) const;
    // Bytes of values held in memory. A store with a file keeps a large value only in the file
    // once it is flushed (or loaded) and reads it back when asked for it.
    std::size_t ResidentValueBytes() const;

    // Pages of this size keep a 2 MB value to 32 pages, and one save to a few hundred log
    // writes; only a new file takes it (SQLite cannot change it in WAL mode).
    static constexpr int PageSizeBytes = 65536;
    // SQLite's page cache limit while a flush runs. Holding the whole save lets an update free
    // the old value's pages without reading them back from disk; past it a flush still works,
    // only slower. After a flush the cache is emptied, so between saves it holds nothing.
    static constexpr int PageCacheKiB = 64 * 1024;
    // How long a write waits for another process that holds the file's write lock.
    static constexpr int BusyTimeoutMs = 100;
    // Values longer than this stay in the file alone once they are there: the leaf-world
    // records of a large yard would otherwise be held twice, by the game and by the store.
    static constexpr std::size_t ResidentValueLimitBytes = 4096;

private:
    enum class Backing { Memory, Database, Unusable, ReadOnly };

    KeyValueStore(Backing backing, std::string filePath);
    // Empty when the file is open and loaded; otherwise why it cannot be used.
    std::string OpenDatabase();
    std::string ReadRows();
    // Reads every row of a file that cannot be opened for writing; false when it cannot be read.
    bool LoadReadOnly();
    std::string PrepareStatements();
    // True when the rows of an older file's table were moved into a rowid table.
    bool MoveRowsToRowidTable();
    std::string WritePending();
    bool FileIsStillOurs(std::string& reason) const;
    void CloseDatabase();

    using Map = std::map<std::string, std::string, std::less<>>;
    using KeySet = std::set<std::string, std::less<>>;

    // The value of a key kept in the file alone; false (with an error logged) when unreadable.
    bool ReadValueFromFile(std::string_view key, std::string& value) const;
    // Drops the memory copy of the flushed values that are long enough to be read back.
    void EvictFlushedValues(const KeySet& flushed);
    void Restamp(std::string_view key);
    bool HoldsAlready(std::string_view key, std::string_view value, std::optional<std::uint64_t>& valueHash) const;
    void SetChanged(std::string_view key, std::string&& value, std::optional<std::uint64_t> valueHash);

    Backing _backing;
    std::string _filePath;
    Map _values;                 // the truth; the file follows it at each flush
    KeySet _dirty;               // keys set or deleted since the last flush
    bool _clearPending = false;  // DeleteAll since the last flush: empty the table first
    sqlite3* _db = nullptr;
    sqlite3_stmt* _updateRow = nullptr;
    sqlite3_stmt* _insertRow = nullptr;
    sqlite3_stmt* _deleteRow = nullptr;
    sqlite3_stmt* _deleteAllRows = nullptr;
    dev_t _fileDevice = 0;  // identity of the file at open, to notice it being removed
    ino_t _fileInode = 0;
    std::unique_ptr<WalCheckpointer> _checkpointer;
    // A value held by the file alone (empty in `_values`): its length and hash, so setting it
    // again to something else is told without reading it back.
    struct InFileValue {
        std::size_t bytes = 0;
        std::uint64_t hash = 0;
    };
    std::map<std::string, InFileValue, std::less<>> _inFileOnly;
    // The hash of a long value still in memory, when setting it took one already (it was
    // compared with the value in the file), so leaving memory need not take it again.
    std::map<std::string, std::uint64_t, std::less<>> _heldValueHashes;
    mutable sqlite3_stmt* _selectValue = nullptr;
    std::map<std::string, std::uint64_t, std::less<>> _stamps;
};

}  // namespace engine
